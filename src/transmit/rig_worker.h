#pragma once

#include "transmit/rig_control.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The rig thread: every Hamlib call runs here, one at a time, so a rig that
// is slow or gone never holds up the window or the sound. Commands go into a
// small mailbox in which a newer command of a kind replaces an older one that
// has not begun: a new configuration first, then PTT, then a reading.
//
// The thread's state is shared with it, so that a thread stuck in a rig call
// at the end of the program can be left to finish on its own.
class RigWorker {
public:
    using Listener = std::function<void(const RigReading&)>;

    // `listener` gets every reading, on the rig thread.
    RigWorker(std::unique_ptr<RigControl> control, Listener listener);
    // Unkeys if keyed, closes the rig, and waits a short while for the
    // thread; one that is still inside a rig call is left to end by itself.
    ~RigWorker();
    RigWorker(const RigWorker&) = delete;
    RigWorker& operator=(const RigWorker&) = delete;

    // Opens the rig anew with `config` (model 0 closes it), unless it is
    // open with that already.
    void configure(const RigConfig& config);
    // Keys or unkeys and waits up to `wait` for the answer. A key that found
    // no answer in time is taken back, so it cannot come through later; an
    // unkey that failed is tried again when the rig is opened again.
    RigAnswer setPtt(bool on, std::chrono::milliseconds wait);
    // The same without waiting: the number to ask pttAnswer for.
    uint64_t postPtt(bool on);
    // The answer to the command `number` once the rig thread has carried it
    // (or a later one) out.
    std::optional<RigAnswer> pttAnswer(uint64_t number) const;
    // Asks for a reading, unless one is waiting already.
    void requestReading();

    const std::vector<RigModelEntry>& models() const;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> shared_;
};

// The longest the window waits for the rig to key or unkey.
inline constexpr std::chrono::milliseconds rigPttWait{1000};

// The rig's answer to a key or unkey that never came.
inline constexpr const char* rigSilentReason = "The rig does not answer";
