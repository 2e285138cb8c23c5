#pragma once

#include "transmit/rig_control.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A rig for tests. It answers from what it is told, remembers every call, and
// can be made to fail, to be lost, or to hang in its calls until released.
// The rig thread calls it while the test looks at it, so all goes under a lock.
class FakeRigControl : public RigControl {
    // Runs `f` under the lock; declared first, as every member below uses it.
    template <typename F>
    auto with(F f) const {
        std::lock_guard<std::mutex> hold(lock_);
        return f();
    }

public:
    struct Call {
        enum Kind { Open, Close, Ptt, Read } kind;
        bool on = false;   // Ptt
        RigConfig config;  // Open
    };

    FakeRigControl() {
        models_ = {{1, "Hamlib", "Dummy", RigPortKind::Other},
                   {netRigctlModel, "Hamlib", "NET rigctl", RigPortKind::Network},
                   {1035, "Yaesu", "FT-991", RigPortKind::Serial},
                   {3073, "Icom", "IC-7300", RigPortKind::Serial},
                   {3081, "Icom", "IC-9700", RigPortKind::Serial},
                   {2014, "Kenwood", "TS-2000", RigPortKind::Serial}};
    }
    ~FakeRigControl() override { release(); }

    // What the rig does from now on.
    void failOpen(const std::string& reason) { with([&] { openFailure_ = reason; }); }
    void failPtt(const std::string& reason) { with([&] { pttFailure_ = reason; }); }
    void tune(double hz, const std::string& mode) {
        with([&] {
            hz_ = hz;
            mode_ = mode;
        });
    }
    // Every call fails as a rig that is gone; `back` undoes it.
    void lose(const std::string& reason) { with([&] { lostReason_ = reason; }); }
    void back() { with([&] { lostReason_.clear(); }); }
    // Calls block until release().
    void hang() { with([&] { hung_ = true; }); }
    // Notified under the lock: once the rig thread goes on, it may end and
    // take this object with it.
    void release() {
        with([&] {
            hung_ = false;
            released_.notify_all();
        });
    }
    // Sees every call as it is made, also after the rig thread has taken
    // this object away; set before handing it over.
    std::function<void(const Call&)> onCall;

    bool keyed() const { return with([&] { return keyed_; }); }
    bool openNow() const { return with([&] { return open_; }); }
    std::vector<Call> calls() const { return with([&] { return calls_; }); }
    int count(Call::Kind kind) const {
        return with([&] {
            int n = 0;
            for (const Call& c : calls_) n += c.kind == kind;
            return n;
        });
    }
    std::vector<bool> pttCalls() const {
        return with([&] {
            std::vector<bool> out;
            for (const Call& c : calls_)
                if (c.kind == Call::Ptt) out.push_back(c.on);
            return out;
        });
    }

    RigAnswer open(const RigConfig& config) override {
        const auto hold = enter({Call::Open, false, config});
        if (!openFailure_.empty()) return {false, openFailure_};
        if (!lostReason_.empty()) return {false, lostReason_};
        open_ = true;
        return {true, {}};
    }
    void close() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (!open_) return;
        record({Call::Close, false, {}});
        open_ = false;
    }
    bool isOpen() const override { return openNow(); }
    RigAnswer setPtt(bool on) override {
        const auto hold = enter({Call::Ptt, on, {}});
        if (!lostReason_.empty()) return {false, lostReason_};
        if (!pttFailure_.empty()) return {false, pttFailure_};
        keyed_ = on;
        return {true, {}};
    }
    RigReading read() override {
        const auto hold = enter({Call::Read, false, {}});
        if (!lostReason_.empty()) return {false, 0, {}, lostReason_, true};
        return {true, hz_, mode_, {}, false};
    }
    const std::vector<RigModelEntry>& models() const override { return models_; }

private:
    void record(const Call& c) {
        calls_.push_back(c);
        if (onCall) onCall(c);
    }
    // A call begins: noted, then held while the rig hangs; the lock stays taken.
    std::unique_lock<std::mutex> enter(const Call& c) {
        std::unique_lock<std::mutex> hold(lock_);
        record(c);
        released_.wait(hold, [this] { return !hung_; });
        return hold;
    }

    mutable std::mutex lock_;
    std::condition_variable released_;
    std::vector<RigModelEntry> models_;
    std::vector<Call> calls_;
    std::string openFailure_, pttFailure_, lostReason_;
    double hz_ = 144360000;
    std::string mode_ = "USB";
    bool hung_ = false;
    bool keyed_ = false;
    bool open_ = false;
};
