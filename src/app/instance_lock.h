#pragma once

#include <filesystem>
#include <string>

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

    // A run notes in "lock.bin" what it must put right at its end; a run that
    // ends without its shutdown (killed, crashed) leaves the note behind for
    // the next start. Nothing is noted where the file is not this run's own.
    void note(const std::string& text);
    // The note a run that ended without its shutdown left; empty otherwise.
    const std::string& noteLeftBehind() const { return leftBehind_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool ownsFile_ = false;
    std::string leftBehind_;
};
