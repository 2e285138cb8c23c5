// Sending through the real sound layer into the private server's null sink:
// what the sink's monitor hears is the keyer's output on the transmit
// channel, it decodes back to the text, and two stations on one sink take
// turns by their clocks.
#include "app/main_window.h"
#include "sink_monitor.h"
#include "sound_tool.h"
#include "app/settings_file.h"
#include "buffers/wav_file.h"
#include "sound/rtaudio_backend.h"
#include "support/scripted_prompts.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"
#include "tools/run_tool.h"
#include "transmit/keyer.h"

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool runEventsUntil(const std::function<bool()>& done, int seconds = 30) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Records the null sink's monitor in stereo, 16 bits, on its own thread.
class MonitorRecorder {
public:
    explicit MonitorRecorder(int32_t rate) {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 2};
        const auto fragment = static_cast<uint32_t>(rate / 50 * 4);
        const pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                  static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), fragment};
        int error = 0;
        stream_ = pa_simple_new(nullptr, "pingvale-test", PA_STREAM_RECORD, "radio.monitor", "monitor", &spec,
                                nullptr, &attr, &error);
        if (!stream_) {
            failure_ = pa_strerror(error);
            return;
        }
        thread_ = std::thread([this, fragment] {
            std::vector<int16_t> chunk(fragment / 2);
            while (!stop_) {
                int error = 0;
                if (pa_simple_read(stream_, chunk.data(), chunk.size() * 2, &error) < 0) break;
                const Clock::time_point now = Clock::now();
                const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
                std::lock_guard<std::mutex> hold(lock_);
                frames_.insert(frames_.end(), chunk.begin(), chunk.end());
                arrivals_.push_back({frames_.size() / 2, now - std::chrono::microseconds(latency)});
            }
        });
    }
    ~MonitorRecorder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (stream_) pa_simple_free(stream_);
    }
    const std::string& failure() const { return failure_; }
    size_t frames() {
        std::lock_guard<std::mutex> hold(lock_);
        return frames_.size() / 2;
    }
    // When frame `i` passed the sink, from the read that brought it and the
    // recording's own latency then.
    Clock::time_point timeOf(size_t frame, int32_t rate) {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Arrival& a : arrivals_) {
            if (a.endFrame > frame)
                return a.passed - std::chrono::microseconds((a.endFrame - frame) * 1000000 / rate);
        }
        return Clock::time_point::max();
    }
    std::vector<int16_t> channel(int c) {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<int16_t> out;
        for (size_t i = static_cast<size_t>(c); i < frames_.size(); i += 2) out.push_back(frames_[i]);
        return out;
    }

private:
    pa_simple* stream_ = nullptr;
    std::string failure_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<int16_t> frames_;  // left, right, left, ...
    struct Arrival {
        size_t endFrame;           // frames recorded after this read
        Clock::time_point passed;  // when the last of them passed the sink
    };
    std::vector<Arrival> arrivals_;
};

// Where each sending begins in `samples`: the first sound after at least
// `quiet` silent samples (or from the start).
std::vector<size_t> soundStarts(const std::vector<int16_t>& samples, size_t quiet) {
    std::vector<size_t> starts;
    size_t silent = quiet;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++silent;
            continue;
        }
        if (silent >= quiet) starts.push_back(i);
        silent = 0;
    }
    return starts;
}

// One station: its own state, working directory and sound card.
struct Station {
    explicit Station(const std::function<void(Settings&)>& change) {
        state.workingDir = dir.path();
        Settings s = startableSettings(dir.path());
        s.FullDuplex = 1;
        s.TXPort = "None";
        s.TXSpeed = 1000;
        s.TXTone = 1000;
        s.TXDelay = 0;
        change(s);
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        card = makeRtAudioBackend();
        window = std::make_unique<CMainDlg>(state, prompts, *card);
    }
    ~Station() {
        if (window && !window->hasShutDown()) window->shutdown(0);
    }
    void click(Ctl id) { window->button(id)->click(); }

    TempDir dir;
    ScriptedPrompts prompts;
    AppState state;
    std::unique_ptr<AudioBackend> card;
    std::unique_ptr<CMainDlg> window;
};

std::string decodeSamples(const TempDir& dir, const std::vector<int8_t>& samples, int32_t rate, int32_t speed,
                          int32_t tone) {
    const auto file = dir / "heard.wav";
    if (!writeWavFile(file, samples.data(), static_cast<int32_t>(samples.size()), rate))
        return "(not written)";
    const ToolRun run =
        runDecodeTool({file.string(), "--rate", std::to_string(rate), "--speed", std::to_string(speed),
                       "--freq", std::to_string(tone), "--width", "500"});
    return run.out;
}

TEST(TransmitEndToEnd, SendPutsExactlyTheKeyersSamplesOnTheTransmitChannel) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    constexpr int32_t rate = 44100;  // the sink's own rate: nothing is resampled
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(reverse ? "ReverseAudio" : "normal");
        Station station([&](Settings& s) {
            s.SampleRate = rate;
            s.TXSpeed = 2000;
            s.TX[0] = "QZ7XK <";
            s.ReverseAudio = reverse;
        });
        ASSERT_TRUE(station.window->OnInitDialog());
        MonitorRecorder monitor(rate);
        ASSERT_EQ(monitor.failure(), "");
        ASSERT_TRUE(runEventsUntil([&] { return monitor.frames() > rate / 5; }));

        station.click(Ctl::Send1);
        ASSERT_EQ(station.state.TxState, 1);
        ASSERT_TRUE(runEventsUntil([&] { return monitor.frames() > static_cast<size_t>(3 * rate); }));
        station.click(Ctl::SendStop);
        // The program's own account: every half the output entered had been
        // refilled, so no stale samples went out from the ring.
        EXPECT_EQ(station.card->transmitRing().replays(), 0);
        station.window->shutdown(0);

        const std::vector<int16_t> sent = monitor.channel(reverse ? 0 : 1);
        const std::vector<int16_t> other = monitor.channel(reverse ? 1 : 0);
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](int16_t v) { return v == 0; }));

        KeyerState k;
        loadTxText(k, "QZ7XK <");
        const KeyerSettings ks{rate, 2000, 1000};
        fillTransmit(k, 1, ks, nullptr, 0);
        std::vector<uint8_t> keyed(2 * rate);
        fillTransmit(k, 1, ks, keyed.data(), static_cast<int32_t>(keyed.size()));

        // Both start at their first sample off the middle line.
        const auto firstSent = std::find_if(sent.begin(), sent.end(), [](int16_t v) { return v != 0; });
        const auto firstKeyed = std::find_if(keyed.begin(), keyed.end(), [](uint8_t v) { return v != 128; });
        ASSERT_NE(firstSent, sent.end()) << "nothing was sent";
        // A late stream makes the server play silence in between, never
        // anything else: every keyed sample must come, in order.
        const size_t wanted = rate;
        size_t matched = 0;
        size_t inserted = 0;
        auto at = firstSent;
        for (; at != sent.end() && matched < wanted; ++at) {
            const int expected = (static_cast<int>(firstKeyed[static_cast<ptrdiff_t>(matched)]) - 128) * 256;
            if (*at == expected) {
                ++matched;
            } else if (*at == 0) {
                ++inserted;
            } else {
                break;
            }
        }
        EXPECT_EQ(matched, wanted) << "sample " << matched << " differs; " << inserted
                                   << " silent samples between";

        // What the sink heard decodes back to the text.
        std::vector<int8_t> heard;
        for (auto it = firstSent; it != sent.end() && heard.size() < static_cast<size_t>(2 * rate); ++it)
            heard.push_back(static_cast<int8_t>(*it / 256));
        const std::string decoded = decodeSamples(station.dir, heard, rate, 2000, 1000);
        EXPECT_NE(decoded.find("QZ7XK QZ7XK"), std::string::npos) << decoded;
    }
}

// Every Send, Tune and Play is heard at the sink soon after its click, twenty
// times each (TXPort none: no TX delay): as a rule within 50 ms, and none
// later than 150 ms, as a machine starved of its cores delays any thread by
// tens of ms (the power benchmark holds every click to 50 ms). A sound counts
// as heard when the monitor's read holding it arrives, so the monitor's
// latency counts too. As on an operator's desktop, another program keeps
// the sink running, asking for no latency. (Why a stream that joined such a
// sink was heard a second late is shown on the stream itself.)
TEST(TransmitEndToEnd, EverySendTuneAndPlayIsHeardSoonAfterItsClick) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    constexpr int32_t rate = 22050;
    constexpr double medianBoundMs = 50;
    constexpr double boundMs = 150;
    const SoundTool player(quietPlayer("radio", rate));
    ASSERT_TRUE(player.running());
    Station station([&](Settings& s) {
        s.SampleRate = rate;
        s.TX[0] = "QZ7XK <";
    });
    ASSERT_TRUE(station.window->OnInitDialog());
    // Side buffer 01: a tone, for Play.
    SampleBuffer& tone = station.state.store.buffers[1];
    tone.length = 2 * rate;
    tone.data = std::make_unique<int8_t[]>(static_cast<size_t>(tone.length));
    for (int32_t i = 0; i < tone.length; ++i)
        tone.data[i] = static_cast<int8_t>(std::lround(90 * std::sin(2 * M_PI * 700.0 * (i + 0.5) / rate)));
    tone.viewStart = 0;
    station.click(static_cast<Ctl>(1001));

    SinkMonitor monitor("radio.monitor", rate);
    ASSERT_TRUE(monitor.waitForFrames(rate / 5, std::chrono::seconds(20))) << monitor.failure();
    struct Case {
        const char* name;
        Ctl on;
        Ctl off;
        int channel;
    };
    const Case cases[] = {{"Send", Ctl::Send1, Ctl::SendStop, 1},
                          {"Tune", Ctl::Tune, Ctl::SendStop, 1},
                          {"Play", Ctl::Play, Ctl::Stop, 0}};
    for (const Case& c : cases) {
        std::vector<double> heardMs;
        for (int i = 0; i < 20; ++i) {
            const auto click = SinkMonitor::Clock::now();
            station.click(c.on);
            std::optional<size_t> first;
            runEventsUntil(
                [&] { return (first = monitor.firstSound(c.channel, click, Clock::time_point::max())).has_value(); }, 5);
            station.click(c.off);
            ASSERT_TRUE(first) << c.name << " " << i + 1 << " was not heard within 5 s";
            heardMs.push_back(std::chrono::duration<double, std::milli>(*monitor.timeOf(*first) - click).count());
            // What the stopped stream still held has passed before the next click.
            const auto quiet = Clock::now() + std::chrono::milliseconds(150);
            runEventsUntil([&] { return Clock::now() > quiet; });
        }
        std::sort(heardMs.begin(), heardMs.end());
        std::printf("[ figures  ] %s, click to heard at the sink: median %.1f ms, most %.1f ms\n", c.name,
                    heardMs[heardMs.size() / 2], heardMs.back());
        EXPECT_LT(heardMs[heardMs.size() / 2], medianBoundMs) << c.name;
        EXPECT_LT(heardMs.back(), boundMs) << c.name;
    }
    for (const auto& m : station.prompts.messages) ADD_FAILURE() << m.text << ": " << m.detail;
}

// Two stations whose clocks agree: one starts first, the other answers. The
// second sends on the left channel, so the sink's monitor tells them apart
// and shows when each sending began against the period's boundary.
TEST(TransmitEndToEnd, TwoStationsOnOneSinkTakeTurnsAndHearEachOther) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    constexpr int32_t rate = 8000;
    auto common = [](Settings& s) {
        s.SampleRate = rate;
        s.Period = 10;
        s.AutoPeriod = 1;
        s.LoopRecording = 0;
    };
    Station first([&](Settings& s) {
        common(s);
        s.TX[0] = "DE QZ7XK <";
    });
    Station second([&](Settings& s) {
        common(s);
        s.TX[0] = "DE QZ3RTW <";
        s.ReverseAudio = 1;
    });
    MonitorRecorder monitor(rate);
    ASSERT_EQ(monitor.failure(), "");

    // Both clocks read the same: 12:00:08 until both stations are up, then on.
    std::optional<Clock::time_point> origin;
    auto msPastNoon = [&origin] {
        if (!origin) return int64_t{8000};
        return 8000 + std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *origin).count();
    };
    auto secondsPastNoon = [msPastNoon] { return static_cast<int>(msPastNoon() / 1000); };
    // Each station's clock notes how late after each second it was first read
    // in that second: the start of the window's per-second work.
    std::vector<double> secondSeenLate;
    auto clockOf = [&] {
        return [&, lastSeen = std::make_shared<int64_t>(-1)] {
            LocalTime t;
            t.hour = 12;
            const int64_t ms = msPastNoon();
            t.minute = static_cast<int>(ms / 60000);
            t.second = static_cast<int>(ms / 1000 % 60);
            t.millisecond = static_cast<int>(ms % 1000);
            if (origin && ms / 1000 != *lastSeen) {
                if (*lastSeen >= 0) {
                    const auto second = *origin + std::chrono::milliseconds(ms / 1000 * 1000 - 8000);
                    secondSeenLate.push_back(std::chrono::duration<double, std::milli>(Clock::now() - second).count());
                }
                *lastSeen = ms / 1000;
            }
            return t;
        };
    };
    for (Station* st : {&first, &second}) {
        st->window->setClockSource(clockOf());
        ASSERT_TRUE(st->window->OnInitDialog());
        st->click(Ctl::AutoSend1);
        ASSERT_EQ(st->state.AutoSendIndex, 1);
    }
    static_cast<QCheckBox*>(first.window->control(Ctl::StartFirst))->setCheckState(Qt::Checked);
    static_cast<QCheckBox*>(second.window->control(Ctl::StartFirst))->setCheckState(Qt::Unchecked);
    origin = Clock::now();
    auto boundary = [&](int period) { return *origin + std::chrono::seconds(10 * period - 8); };

    // Periods 1 (12:00:10) and 2 (12:00:20), the periods in which each one
    // began sending, and when the window handed the text to the keyer. The
    // window's own event loop runs, as in the program.
    std::set<int> firstSent, secondSent;
    std::vector<std::pair<int, Clock::time_point>> handedOver;
    bool firstWasSending = false, secondWasSending = false;
    auto watch = [&](Station& st, bool& was, std::set<int>& periods) {
        const bool now = st.state.TxState >= 1 && st.state.TxState <= 6;
        if (now && !was) {
            periods.insert(secondsPastNoon() / 10);
            handedOver.emplace_back(secondsPastNoon() / 10, Clock::now());
        }
        was = now;
    };
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, [&] {
        watch(first, firstWasSending, firstSent);
        watch(second, secondWasSending, secondSent);
        if (secondsPastNoon() >= 29) loop.quit();
    });
    look.start(1);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    look.stop();

    std::sort(secondSeenLate.begin(), secondSeenLate.end());
    if (!secondSeenLate.empty()) {
        auto at = [&](double q) { return secondSeenLate[static_cast<size_t>(q * (secondSeenLate.size() - 1))]; };
        std::printf("[ figures  ] per-second work after the second, %zu seconds: median %.1f ms, 95%% %.1f ms, "
                    "most %.1f ms\n",
                    secondSeenLate.size(), at(0.5), at(0.95), secondSeenLate.back());
    }
    // The figures: the first sample each sending put through the sink, and
    // the moment the window handed over its text, after the boundary (TXDelay 0).
    for (const auto& [period, at] : handedOver) {
        std::printf("[ figures  ] period %d: text handed to the keyer %+.1f ms after the boundary\n", period,
                    std::chrono::duration<double, std::milli>(at - boundary(period)).count());
    }
    for (int channel : {1, 0}) {
        const std::vector<int16_t> sent = monitor.channel(channel);
        for (size_t start : soundStarts(sent, rate / 2)) {
            const Clock::time_point at = monitor.timeOf(start, rate);
            const int period = static_cast<int>(std::lround(
                std::chrono::duration<double>(at - *origin + std::chrono::seconds(8)).count() / 10));
            std::printf("[ figures  ] period %d: first sample through the sink %+.1f ms after the boundary\n",
                        period, std::chrono::duration<double, std::milli>(at - boundary(period)).count());
        }
    }
    for (Station* st : {&first, &second}) {
        st->click(Ctl::AutoPeriod);
        if (st->state.RecordState == 1) st->click(Ctl::Record);
        st->click(Ctl::SendStop);
    }

    EXPECT_EQ(secondSent, std::set<int>{1});
    EXPECT_EQ(firstSent, std::set<int>{2});
    for (Station* st : {&first, &second}) {
        for (const auto& m : st->prompts.messages) ADD_FAILURE() << m.text << " (" << m.caption << "): " << m.detail;
    }
    auto mainBuffer = [](Station& st) {
        const SampleBuffer& b = st.state.store.main();
        return std::vector<int8_t>(b.data.get(), b.data.get() + b.length);
    };
    const std::string firstHeard = decodeSamples(first.dir, mainBuffer(first), rate, 1000, 1000);
    const std::string secondHeard = decodeSamples(second.dir, mainBuffer(second), rate, 1000, 1000);
    EXPECT_NE(firstHeard.find("QZ3RTW"), std::string::npos) << firstHeard;
    EXPECT_EQ(firstHeard.find("QZ7XK"), std::string::npos) << firstHeard;
    EXPECT_NE(secondHeard.find("QZ7XK"), std::string::npos) << secondHeard;
    EXPECT_EQ(secondHeard.find("QZ3RTW"), std::string::npos) << secondHeard;
}

}  // namespace
