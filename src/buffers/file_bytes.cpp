/*
 * Reads files two ways. `readFileBytes` reads a whole file through stdio. `openRegularFile` and
 * `BoundedFileReader` use a non-blocking POSIX descriptor that refuses anything but a regular
 * file, and read it in pieces up to a limit that can be raised or lowered between reads.
 */
#include "buffers/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

FileRead readFileBytes(const std::filesystem::path& path, std::string& content) {
    std::error_code ec;
    // A folder is checked before `fopen`, so it reports CannotOpen rather than a read error.
    if (std::filesystem::is_directory(path, ec)) return FileRead::CannotOpen;
    // The deleter runs `fclose` on every return path.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return FileRead::CannotOpen;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, n);
    // The loop ends on end of file or on an error; `ferror` tells the two apart.
    return std::ferror(file.get()) ? FileRead::CannotRead : FileRead::Read;
}

BoundedFileReader::~BoundedFileReader() {
    if (fd_ >= 0) close(fd_);
}

FileRead openRegularFile(const std::filesystem::path& path, int& fd, uint64_t& size) {
    // Non-blocking, so that a FIFO without a writer does not hold the caller
    // before it can be seen for what it is.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FileRead::CannotOpen;
    struct stat st {};
    FileRead result = FileRead::Read;
    // A folder counts as CannotOpen, as it does in readFileBytes; FIFOs, devices and sockets give
    // NotRegular.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        result = FileRead::CannotOpen;
    } else if (!S_ISREG(st.st_mode)) {
        result = FileRead::NotRegular;
    }
    if (result != FileRead::Read) {
        close(fd);
        fd = -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return result;
}

FileRead BoundedFileReader::open(const std::filesystem::path& path) {
    return openRegularFile(path, fd_, size_);
}

size_t BoundedFileReader::read(uint8_t* out, size_t n) {
    // Once a read has failed, every later read returns 0.
    if (fd_ < 0 || failed_) return 0;
    size_t done = 0;
    while (done < n && position_ < limit_) {
        // The chunk is the smaller of what is still wanted and what the limit still allows.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(n - done, limit_ - position_));
        const ssize_t got = ::read(fd_, out + done, wanted);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        // Zero bytes means end of file; `failed_` stays false.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        position_ += static_cast<uint64_t>(got);
    }
    return done;
}
