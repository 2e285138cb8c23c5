#pragma once

#include <filesystem>

inline constexpr const char* lockFileName = "lock.bin";
inline constexpr const char* oneInstanceMessage = "Only one instance of Pingvale allowed !";

// Keeps a second copy of the program out of the same working directory. The
// lock is an OS lock on "lock.bin", so one left behind by a crashed run does
// not block. A "lock.bin" that cannot be written is locked read-only. Only
// where the file neither exists nor can be made does the lock fall back to
// the directory itself, so the program still starts there.
class InstanceLock {
public:
    explicit InstanceLock(const std::filesystem::path& workingDir);
    ~InstanceLock();  // closes and deletes "lock.bin"
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool acquired() const { return fd_ >= 0; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool ownsFile_ = false;
};
