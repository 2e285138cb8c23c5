#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

enum class FileRead { Read, CannotOpen, CannotRead, NotRegular };

// The whole file into `content`. A folder counts as a file that cannot be
// opened; nothing here throws for a stream error.
FileRead readFileBytes(const std::filesystem::path& path, std::string& content);

// Opens `path` for reading into `fd` when it is a regular file of `size`
// bytes; `fd` is closed again (and -1) otherwise. A FIFO would block and a device may never
// end, so only regular files open, and opening never waits.
FileRead openRegularFile(const std::filesystem::path& path, int& fd, uint64_t& size);

// A regular file read in pieces, up to a limit the reader sets as it learns
// what it needs. A FIFO would block and a device may never end, so only
// regular files open, and opening never waits.
class BoundedFileReader {
public:
    BoundedFileReader() = default;
    ~BoundedFileReader();
    BoundedFileReader(const BoundedFileReader&) = delete;
    BoundedFileReader& operator=(const BoundedFileReader&) = delete;

    FileRead open(const std::filesystem::path& path);
    // Bytes of the file not yet read (from its size when opened).
    uint64_t remaining() const { return size_ > position_ ? size_ - position_ : 0; }
    // At most `bytes` more are read from here on.
    void limitTo(uint64_t bytes) { limit_ = position_ + bytes; }
    // Fills `out` with up to `n` bytes; fewer at the end of the file, at the
    // limit, or on an error.
    size_t read(uint8_t* out, size_t n);
    bool failed() const { return failed_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    uint64_t limit_ = UINT64_MAX;
    bool failed_ = false;
};
