// The rig's words and addresses, the CM108 GPIO report on a stand-in device
// file, and the rig thread against a fake rig that answers, fails or hangs.
#include "support/hidraw_stand_in.h"
#include "support/temp_dir.h"
#include "transmit/cm108_ptt.h"
#include "transmit/fake_rig_control.h"
#include "transmit/rig_control.h"
#include "transmit/rig_worker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string hex(const std::string& content) {
    std::string out;
    for (unsigned char c : content) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", c);
        out += hex;
    }
    return out;
}

std::string bytes(const std::array<uint8_t, 5>& report) { return hex(std::string(report.begin(), report.end())); }


}  // namespace

// The cases show rounding to the nearest hertz (144360000.6 gives 144.360.001), dots between
// groups of three from the right, a leading group that grows past three digits (10368), a leading
// "0." below one megahertz, and an empty text for a negative frequency.
TEST(RigText, DialFrequencyIsWholeHertzInGroupsOfThree) {
    struct Case {
        double hz;
        const char* text;
    };
    for (const Case c : {Case{144360000, "144.360.000"}, Case{7010000, "7.010.000"}, Case{50200000, "50.200.000"},
                         Case{136000, "0.136.000"}, Case{10368100000.0, "10368.100.000"},
                         Case{144360000.6, "144.360.001"}, Case{0, "0.000.000"}, Case{-5, ""}}) {
        EXPECT_EQ(dialFrequencyText(c.hz), c.text) << c.hz;
    }
}

// A reading that was answered gives the frequency, then a space and the mode. An empty mode leaves
// no trailing space. A reading that was not answered gives an empty text even though it carries a
// frequency and a mode.
TEST(RigText, TheTitleTakesTheModeAfterTheFrequencyAndNothingWithoutAnAnswer) {
    EXPECT_EQ(dialText({true, 144360000, "USB", {}, false}), "144.360.000 USB");
    EXPECT_EQ(dialText({true, 3560000, "", {}, false}), "3.560.000");
    EXPECT_EQ(dialText({false, 144360000, "USB", "IO error", true}), "");
}

// The port may be left out but must lie in 1 to 65535 when given. An IPv6 host must be bracketed
// and nothing may follow the bracket but a port. An empty host or an empty port after the colon is
// refused, and so are a path, a space, a semicolon and a leading dash.
TEST(RigText, ANetworkRigIsNamedByHostAndPortOnly) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case c : {Case{"localhost:4532", true}, Case{"127.0.0.1:4532", true}, Case{"rig-pc.local:1", true},
                         Case{"localhost", true}, Case{"[::1]:4532", true}, Case{"[::1]", true},
                         Case{"localhost:65535", true}, Case{"localhost:65536", false}, Case{"localhost:0", false},
                         Case{"localhost:", false}, Case{":4532", false}, Case{"", false},
                         Case{"/tmp/socket", false}, Case{"host;rm -rf:1", false}, Case{"-oProxy:1", false},
                         Case{"a b:1", false}, Case{"[::1", false}, Case{"[::1]x", false}}) {
        EXPECT_EQ(isHostAndPort(c.text), c.ok) << c.text;
    }
}

// With no pin given, the report equals the one for the pin the comment names. The keyed and
// released reports for one pin differ only in the third byte; the fourth byte stays the same.
TEST(Cm108, TheReportSetsThePinAsAnOutputHighOrLow) {
    EXPECT_EQ(bytes(cm108Report(true)), "00 00 04 04 00 ");  // GPIO3
    EXPECT_EQ(bytes(cm108Report(false)), "00 00 00 04 00 ");
    EXPECT_EQ(bytes(cm108Report(true, 1)), "00 00 01 01 00 ");
    EXPECT_EQ(bytes(cm108Report(false, 4)), "00 00 00 08 00 ");
}

// A bare name, or one under /dev/, comes back as the bare name. Any other folder and any ".." give
// an empty name, which is the same result as an unset setting.
TEST(Cm108, DeviceNamesStayInsideTheDeviceFolder) {
    struct Case {
        const char* setting;
        const char* name;
    };
    for (const Case c : {Case{"hidraw0", "hidraw0"}, Case{"/dev/hidraw3", "hidraw3"}, Case{"", ""},
                         Case{"../hidraw0", ""}, Case{"/dev/../etc/passwd", ""}, Case{"usb/hidraw0", ""},
                         Case{"/etc/passwd", ""}, Case{"..", ""}}) {
        EXPECT_EQ(hidrawDeviceName(c.setting), c.name) << c.setting;
    }
}

// A pseudo-terminal listed as a hidraw device stands in for /dev/hidraw0 and
// hands back every byte written.
TEST(Cm108, KeyingWritesTheHighReportAndReleaseTheLowOne) {
    TempDir dir;
    HidrawStandIn device(dir / "hidraw");
    ASSERT_TRUE(device.ready());
    // The device folder and the class root both point into the temporary folder, so the checks
    // never look at the real /dev.
    Cm108Ptt ptt(device.folder, dir / "hidraw");
    ASSERT_TRUE(ptt.key(device.name));
    EXPECT_TRUE(ptt.held());
    // written() hands back only what arrived since the previous call; that is why the second
    // release below can be checked against an empty string.
    EXPECT_EQ(hex(device.written()), "00 00 04 04 00 ");
    EXPECT_TRUE(ptt.release());
    EXPECT_FALSE(ptt.held());
    EXPECT_EQ(hex(device.written()), "00 00 00 04 00 ");
    EXPECT_TRUE(ptt.release());  // nothing held: nothing written
    EXPECT_EQ(device.written(), "");

    // Unlike release, unkeyAtStart writes the low report even though nothing is held.
    EXPECT_TRUE(ptt.unkeyAtStart(device.name));
    EXPECT_EQ(hex(device.written()), "00 00 00 04 00 ");
}

TEST(Cm108, ADeviceThatCannotBeKeyedSaysWhy) {
    TempDir dir;
    HidrawStandIn device(dir / "hidraw");
    ASSERT_TRUE(device.ready());
    writeFile(dir / "hidraw1", "");
    std::filesystem::create_directory(dir / "hidraw2");
    std::filesystem::create_symlink(device.folder / device.name, dir / "hidraw3");
    std::filesystem::create_directories(dir / "other" / "hidraw0");
    struct Case {
        std::filesystem::path folder;
        std::filesystem::path classRoot;
        std::string device;
        std::string reason;
        bool refusedAtStart;  // there, but no hidraw device
    };
    const std::string ptyNumber = readFile(dir / "hidraw" / "hidraw0" / "dev");
    for (const Case& c : std::initializer_list<Case>{
             {dir.path(), dir / "hidraw", "hidraw7", "No such file or directory", false},
             {dir.path(), dir / "hidraw", "", "No CM108 device is chosen", false},
             {dir.path(), dir / "hidraw", "../hidraw0", "Not the name of a hidraw device", false},
             // A file in /dev would take the reports and keep them.
             {dir.path(), dir / "hidraw", "hidraw1", "Not a hidraw device but a file", true},
             {dir.path(), dir / "hidraw", "hidraw2", "Not a hidraw device but a folder", true},
             {dir.path(), dir / "hidraw", "hidraw3", "Not a hidraw device but a link", true},
             // A character device of another class (a serial port, a terminal).
             {device.folder, dir / "other", device.name,
              "Not a hidraw device: character device " + ptyNumber.substr(0, ptyNumber.size() - 1) +
                  " is not in " + (dir / "other").string(),
              true},
         }) {
        SCOPED_TRACE(c.device);
        Cm108Ptt ptt(c.folder, c.classRoot);
        const RaiseResult r = ptt.key(c.device);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_FALSE(ptt.held());
        // At the start, a missing, unset or malformed name passes silently with an empty reason.
        // Something that is present but is not a hidraw device is refused with the same reason
        // that key gave.
        const RaiseResult atStart = ptt.unkeyAtStart(c.device);
        EXPECT_EQ(bool(atStart), !c.refusedAtStart);
        EXPECT_EQ(atStart.reason, c.refusedAtStart ? c.reason : "");
    }
    EXPECT_EQ(readFile(dir / "hidraw1"), "");
    EXPECT_EQ(device.written(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "hidraw7"));
}

TEST(Cm108, ADeviceWithoutWriteAccessSaysWhy) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
    TempDir dir;
    HidrawStandIn device(dir / "hidraw");
    ASSERT_TRUE(device.ready());
    // A read-only mode on the pseudo-terminal makes the open for writing fail, and the errno text
    // becomes the reason.
    chmod(device.terminal.path.c_str(), 0400);
    Cm108Ptt ptt(device.folder, dir / "hidraw");
    EXPECT_EQ(ptt.key(device.name).reason, "Permission denied");
}

namespace {

// The rig thread with a fake rig, and what its listener heard.
struct WorkerRig {
    // The raw pointer is taken before ownership moves into the worker. The listener runs on the
    // rig thread, so it appends under the lock and wakes any waitForReadings.
    WorkerRig() {
        auto control = std::make_unique<FakeRigControl>();
        rig = control.get();
        worker = std::make_unique<RigWorker>(std::move(control), [this](const RigReading& r) {
            std::lock_guard<std::mutex> hold(lock);
            readings.push_back(r);
            heard.notify_all();
        });
    }
    // This runs before the members are destroyed, so a fake left hanging lets the rig thread move
    // on before the worker goes.
    ~WorkerRig() { rig->release(); }

    bool waitForReadings(size_t n) {
        std::unique_lock<std::mutex> hold(lock);
        // The wait is bounded at 10 s and returns false on timeout, so a lost reading fails the
        // test instead of stalling it.
        return heard.wait_for(hold, 10s, [&] { return readings.size() >= n; });
    }
    RigReading reading(size_t i) {
        std::lock_guard<std::mutex> hold(lock);
        // at() throws if fewer readings arrived than the index asks for.
        return readings.at(i);
    }
    // Until the fake has seen `n` calls of `kind`.
    bool waitForCalls(FakeRigControl::Call::Kind kind, int n) {
        // 2000 polls of 5 ms each bound the wait at about 10 s.
        for (int i = 0; i < 2000; ++i) {
            if (rig->count(kind) >= n) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    FakeRigControl* rig = nullptr;  // owned by the worker
    std::unique_ptr<RigWorker> worker;
    std::mutex lock;
    std::condition_variable heard;
    std::vector<RigReading> readings;
};

const RigConfig networkRig{netRigctlModel, "localhost:4532", 0};

}  // namespace

TEST(RigWorker, OpensTheConfiguredRigAndReadsItsDial) {
    WorkerRig w;
    w.worker->configure(networkRig);
    // The request is asynchronous; the reading arrives through the listener.
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(1));
    EXPECT_EQ(dialText(w.reading(0)), "144.360.000 USB");
    const auto calls = w.rig->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, FakeRigControl::Call::Open);
    // The first thing the worker did was open the fake with exactly the configuration given.
    EXPECT_TRUE(calls[0].config == networkRig);

    // The same configuration again does not open it anew.
    w.worker->configure(networkRig);
    w.rig->tune(7010000, "CW");
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(2));
    EXPECT_EQ(dialText(w.reading(1)), "7.010.000 CW");
    // The second configure with an equal configuration left the one Open as it was.
    EXPECT_EQ(w.rig->count(FakeRigControl::Call::Open), 1);
}

TEST(RigWorker, WithoutARigOrWithOneThatWillNotOpenTheReadingSaysWhy) {
    WorkerRig w;
    // With no configure call, the reading carries "No rig is chosen" as its reason.
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(1));
    EXPECT_FALSE(w.reading(0).answered);
    EXPECT_EQ(w.reading(0).reason, "No rig is chosen");

    // failOpen is set before configure, so the first open fails. Both the reading and the key then
    // carry the open's error, and the rig is never keyed.
    w.rig->failOpen("IO error");
    w.worker->configure(networkRig);
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(2));
    EXPECT_EQ(w.reading(1).reason, "IO error");
    EXPECT_EQ(w.worker->setPtt(true, 2s).reason, "IO error");
    EXPECT_FALSE(w.rig->keyed());
}

TEST(RigWorker, KeysAndUnkeysWithTheRigsAnswer) {
    WorkerRig w;
    w.worker->configure(networkRig);
    // A RigAnswer tests true when the rig accepted the command.
    EXPECT_TRUE(w.worker->setPtt(true, 2s));
    EXPECT_TRUE(w.rig->keyed());
    EXPECT_TRUE(w.worker->setPtt(false, 2s));
    EXPECT_FALSE(w.rig->keyed());

    w.rig->failPtt("Feature not available");
    const RigAnswer a = w.worker->setPtt(true, 2s);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.reason, "Feature not available");
}

// A rig that hangs inside a call: the window's wait ends, and the key it
// gave up on never reaches the rig afterwards.
TEST(RigWorker, AKeyThatFoundNoAnswerInTimeIsTakenBack) {
    // In the first case the fake hangs inside the key itself. In the second, a reading is hung
    // first, so the key waits behind it and never reaches the rig in time.
    for (const bool hungInKey : {true, false}) {
        SCOPED_TRACE(hungInKey ? "hung in the key itself" : "hung in a reading before it");
        WorkerRig w;
        w.worker->configure(networkRig);
        // Waiting for the Open first keeps the hang from catching the open instead.
        ASSERT_TRUE(w.waitForCalls(FakeRigControl::Call::Open, 1));
        w.rig->hang();
        if (!hungInKey) {
            w.worker->requestReading();
            ASSERT_TRUE(w.waitForCalls(FakeRigControl::Call::Read, 1));
        }
        // The 200 ms limit runs out while the rig thread is stuck, and the answer carries
        // rigSilentReason.
        const RigAnswer a = w.worker->setPtt(true, 200ms);
        EXPECT_FALSE(a);
        EXPECT_EQ(a.reason, rigSilentReason);
        w.rig->release();
        // This unkey is queued behind everything before it, so its answer arriving means those
        // calls are done.
        ASSERT_TRUE(w.worker->setPtt(false, 5s));  // everything before it is done
        EXPECT_FALSE(w.rig->keyed());
        // The key only ever reached the rig while it was hung in it; unkeys
        // may come once or twice, as the take-back and the last call meet.
        const std::vector<bool> calls = w.rig->pttCalls();
        ASSERT_FALSE(calls.empty());
        // The first PTT call is the key only when the fake hung in it. At most one key ever
        // reaches the rig, and the last call is always an unkey.
        EXPECT_EQ(calls.front(), hungInKey);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), true), hungInKey ? 1 : 0);
        EXPECT_FALSE(calls.back());
    }
}

TEST(RigWorker, ARigThatIsLostIsClosedAndOpenedAgainWhenBack) {
    WorkerRig w;
    w.worker->configure(networkRig);
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(1));
    // lose makes the next reading report the rig as lost. After that the worker has closed it,
    // which openNow shows.
    w.rig->lose("IO error");
    w.worker->requestReading();
    ASSERT_TRUE(w.waitForReadings(2));
    EXPECT_TRUE(w.reading(1).lost);
    EXPECT_FALSE(w.rig->openNow());
    w.rig->back();
    // A key tries to open it at once.
    EXPECT_TRUE(w.worker->setPtt(true, 2s));
    EXPECT_TRUE(w.rig->keyed());
    EXPECT_EQ(w.rig->count(FakeRigControl::Call::Open), 2);
}

// What the rig went through, seen from outside: the worker owns the rig.
struct CallLog {
    std::mutex lock;
    std::vector<FakeRigControl::Call> calls;
    std::vector<FakeRigControl::Call::Kind> kinds() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<FakeRigControl::Call::Kind> out;
        for (const auto& c : calls) out.push_back(c.kind);
        return out;
    }
};

// The hook captures log by reference, so the log must outlive the worker. rig is set before
// ownership moves. Readings go to a listener that drops them.
std::unique_ptr<RigWorker> loggedWorker(CallLog& log, FakeRigControl*& rig) {
    auto control = std::make_unique<FakeRigControl>();
    control->onCall = [&log](const FakeRigControl::Call& c) {
        std::lock_guard<std::mutex> hold(log.lock);
        log.calls.push_back(c);
    };
    rig = control.get();
    return std::make_unique<RigWorker>(std::move(control), [](const RigReading&) {});
}

TEST(RigWorker, TheEndUnkeysAndClosesTheRig) {
    CallLog log;
    FakeRigControl* rig = nullptr;
    auto worker = loggedWorker(log, rig);
    worker->configure(networkRig);
    ASSERT_TRUE(worker->setPtt(true, 2s));
    worker.reset();
    using K = FakeRigControl::Call::Kind;
    // Destroying the worker while keyed makes it unkey before it closes the rig.
    EXPECT_EQ(log.kinds(), (std::vector<K>{K::Open, K::Ptt, K::Ptt, K::Close}));
    std::lock_guard<std::mutex> hold(log.lock);
    // The third call is the unkey the end sent; the lock is held while calls is read.
    EXPECT_FALSE(log.calls[2].on);
}

// The program's end does not wait for a rig that never answers; the thread
// finishes by itself once the call returns.
TEST(RigWorker, TheEndDoesNotWaitForARigThatHangs) {
    CallLog log;
    FakeRigControl* rig = nullptr;
    auto worker = loggedWorker(log, rig);
    // The log is polled for up to about 10 s, and the result is not checked; the expectations
    // after it do the checking.
    auto waitForCalls = [&](size_t n) {
        for (int i = 0; i < 2000 && log.kinds().size() < n; ++i) std::this_thread::sleep_for(5ms);
    };
    worker->configure(networkRig);
    waitForCalls(1);
    rig->hang();
    worker->requestReading();
    waitForCalls(2);
    worker.reset();  // returns although the rig is still inside the reading
    using K = FakeRigControl::Call::Kind;
    // At this point the reading is still inside the fake, so no Close has been logged yet.
    EXPECT_EQ(log.kinds(), (std::vector<K>{K::Open, K::Read}));
    rig->release();
    // Once the fake is released, the reading returns and the thread closes the rig by itself.
    waitForCalls(3);
    EXPECT_EQ(log.kinds().back(), K::Close);
}
