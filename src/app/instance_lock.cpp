#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace {

int lockedOrClosed(int fd) {
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A note is a line or two; more is not a note of this program's.
constexpr size_t noteRoom = 4096;

std::string noteIn(int fd) {
    std::string text(noteRoom, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

}  // namespace

InstanceLock::InstanceLock(const std::filesystem::path& workingDir) : file_(workingDir / lockFileName) {
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        fd_ = lockedOrClosed(fd);
        if (fd_ >= 0) {
            ownsFile_ = true;
            leftBehind_ = noteIn(fd_);
            if (::ftruncate(fd_, 0) != 0) {
                // An unwritable but lockable file still keeps others out.
            }
        }
        return;
    }
    // Another user's file: a copy of theirs may hold it, and a lock needs no
    // write access.
    const int readOnly = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (readOnly >= 0 || errno != ENOENT) {
        fd_ = lockedOrClosed(readOnly);
        return;
    }
    const int dirFd = ::open(workingDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fd_ = lockedOrClosed(dirFd);
}

InstanceLock::~InstanceLock() {
    if (fd_ < 0) return;
    // Unlink while still holding the lock, so no other copy can lock the old file.
    if (ownsFile_) ::unlink(file_.c_str());
    ::close(fd_);
}

void InstanceLock::note(const std::string& text) {
    if (!ownsFile_ || fd_ < 0) return;
    // A note that cannot be written leaves only the next start less informed.
    if (::ftruncate(fd_, 0) == 0 && !text.empty()) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, text.data(), text.size(), 0);
    }
}
