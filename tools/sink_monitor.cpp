/*
 * Records what a PulseAudio sink plays by running parec as a child process with its stdout on a
 * pipe. A reader thread appends the interleaved 16-bit stereo samples and, for each read, the
 * frame total reached and the moment it arrived. Every query takes the same mutex and maps a frame
 * to the arrival of the first read whose end lies past it. stop, also run by the destructor, ends
 * parec and joins the reader; the samples stay readable after it.
 */
#include "sink_monitor.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

SinkMonitor::SinkMonitor(const std::string& device, int32_t rate) {
    int pipeEnds[2];
    // O_CLOEXEC keeps the pipe out of the child's descriptors; the dup2 onto stdout gives parec a
    // copy without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure_ = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    std::vector<std::string> args = {"parec",          "--raw",
                                     "--format=s16le", "--rate=" + std::to_string(rate),
                                     "--channels=2",   "--latency-msec=20",
                                     "--device=" + device};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const int spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once, so that when parec exits, listen reads end of file
    // instead of blocking.
    close(pipeEnds[1]);
    // posix_spawnp returns its error number instead of setting errno.
    if (spawned != 0) {
        pid_ = -1;
        close(pipeEnds[0]);
        failure_ = std::string("parec did not start: ") + std::strerror(spawned);
        return;
    }
    // Started only on success, so a failed pipe or spawn leaves reader_ unjoinable and failure_
    // set.
    reader_ = std::thread([this, fd = pipeEnds[0]] { listen(fd); });
}

SinkMonitor::~SinkMonitor() { stop(); }

// SIGTERM ends parec, which closes the pipe, so listen sees end of file and the join returns.
// Resetting pid_ makes a second call, such as the destructor's after an explicit stop, skip the
// kill.
void SinkMonitor::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
}

void SinkMonitor::listen(int fd) {
    std::array<char, 8192> buffer;
    size_t carried = 0;  // bytes of a frame split between two reads
    for (;;) {
        // A frame is 4 bytes (two channels of 2 bytes). For example, with nothing carried and n =
        // 1026, whole is 1024, which is 256 frames, and 2 bytes move to the front for the next
        // read.
        const ssize_t n = read(fd, buffer.data() + carried, buffer.size() - carried);
        // The time is taken right after read returns, before waiting for the lock.
        const Clock::time_point at = Clock::now();
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const size_t bytes = carried + static_cast<size_t>(n);
        const size_t whole = bytes / 4 * 4;
        {
            const std::lock_guard held(lock_);
            const auto* first = reinterpret_cast<const int16_t*>(buffer.data());
            samples_.insert(samples_.end(), first, first + whole / 2);
            // Reads that complete no frame add no entry, so endFrame strictly increases, as the
            // binary searches need.
            if (whole > 0) reads_.push_back({samples_.size() / 2, at});
        }
        carried = bytes - whole;
        std::memmove(buffer.data(), buffer.data() + whole, carried);
    }
    close(fd);
    const std::lock_guard held(lock_);
    // Set on end of file or a read error, and after stop as well, unless a message is already
    // there.
    if (failure_.empty()) failure_ = "parec ended";
}

std::string SinkMonitor::failure() const {
    const std::lock_guard held(lock_);
    return failure_;
}

size_t SinkMonitor::frames() const {
    const std::lock_guard held(lock_);
    return samples_.size() / 2;
}

// The caller holds lock_. upper_bound finds the first read whose endFrame exceeds `frame`, the
// read that delivered it. With reads ending at 256 and 512, frame 255 maps to the first, 256 to
// the second, and 512 to max.
SinkMonitor::Clock::time_point SinkMonitor::timeOfLocked(size_t frame) const {
    const auto read = std::upper_bound(reads_.begin(), reads_.end(), frame,
                                       [](size_t f, const Read& r) { return f < r.endFrame; });
    return read == reads_.end() ? Clock::time_point::max() : read->at;
}

std::optional<SinkMonitor::Clock::time_point> SinkMonitor::timeOf(size_t frame) const {
    const std::lock_guard held(lock_);
    const Clock::time_point t = timeOfLocked(frame);
    if (t == Clock::time_point::max()) return std::nullopt;
    return t;
}

std::optional<size_t> SinkMonitor::firstSound(int channel, Clock::time_point from, Clock::time_point until) const {
    const std::lock_guard held(lock_);
    const size_t count = samples_.size() / 2;
    // Reads arrive in order: skip those that ended before `from`.
    const auto firstRead = std::lower_bound(reads_.begin(), reads_.end(), from,
                                            [](const Read& r, Clock::time_point t) { return r.at < t; });
    // Frames before the end of the last read that arrived before `from` were all heard earlier, so
    // the scan starts after them.
    size_t frame = firstRead == reads_.begin() ? 0 : std::prev(firstRead)->endFrame;
    for (; frame < count; ++frame) {
        if (samples_[2 * frame + static_cast<size_t>(channel)] == 0) continue;
        const Clock::time_point t = timeOfLocked(frame);
        // Arrival times grow with the frame, so once one reaches `until`, no later frame can fall
        // in the range.
        if (t >= until) return std::nullopt;
        if (t >= from) return frame;
    }
    return std::nullopt;
}

bool SinkMonitor::soundFrom(int channel, size_t frame) const {
    const std::lock_guard held(lock_);
    // Steps by 2 through the interleaved samples, starting at `frame` on `channel`.
    for (size_t i = 2 * frame + static_cast<size_t>(channel); i < samples_.size(); i += 2) {
        if (samples_[i] != 0) return true;
    }
    return false;
}

std::vector<int16_t> SinkMonitor::channel(int c) const {
    const std::lock_guard held(lock_);
    std::vector<int16_t> out;
    out.reserve(samples_.size() / 2);
    for (size_t i = static_cast<size_t>(c); i < samples_.size(); i += 2) out.push_back(samples_[i]);
    return out;
}

// Polls every 5 ms and does not look at failure(), so if parec stops early the call waits out the
// whole limit.
bool SinkMonitor::waitForFrames(size_t frames, std::chrono::milliseconds limit) const {
    const auto end = Clock::now() + limit;
    while (this->frames() < frames) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
