// The whole program on the real sound layer, as an operator uses it: the
// program's own entry with its real devices, started in a scratch working
// directory with a settings file written there, and a scripted operator who
// clicks Record, Play, Tune and Send. It reports the process's CPU in % of
// one core while idle, recording, playing and sending, its voluntary context
// switches, the time from a click to the first captured sample and to the
// first sound heard at the sink's monitor, and whether any block was lost,
// repeated or padded with silence on the way through the sound server. A
// click heard later than `heardWithinMs`, or not at all, fails the run. Run
// it through scripts/power_bench.sh, which gives it a private PulseAudio
// server whose null sink runs at the program's rate.
#include "audio_proof.h"
#include "heard_probes.h"
#include "process_usage.h"
#include "sink_monitor.h"
#include "sound_tool.h"

#include "app/control_ids.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/settings_file.h"
#include "sound/audio_backend.h"
#include "transmit/keyer.h"
#include "view/wave_geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The longest a Play, Tune or Send may take from its click to the sink (no
// transmitter delay here: nothing is keyed).
constexpr double heardWithinMs = 50;

struct Options {
    int seconds = 20;    // each measured window
    int starts = 20;     // clicks per start latency
    std::string verbose; // "threads": per-thread figures of each window
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) o.seconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--starts" && i + 1 < argc) o.starts = std::max(1, std::atoi(argv[++i]));
        else if (a == "--threads") o.verbose = "threads";
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--starts N] [--threads]\n", argv[0]);
            std::exit(2);
        }
    }
    return o;
}


std::string rateArg(int32_t rate) { return "--rate=" + std::to_string(rate); }

// Waits on its own thread for the first captured sample a click brings,
// from the moment it was made; the window thread runs the click meanwhile.
// Nothing within 3 s: no time.
class StartProbe {
public:
    StartProbe(std::function<bool()> started)
        : t0_(Clock::now()), thread_([this, started = std::move(started)] {
              const auto limit = t0_ + std::chrono::seconds(3);
              while (!started()) {
                  if (Clock::now() > limit) return;
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
              ms_ = std::chrono::duration<double, std::milli>(Clock::now() - t0_).count();
          }) {}
    ~StartProbe() {
        if (thread_.joinable()) thread_.join();
    }
    std::optional<double> ms() {
        if (thread_.joinable()) thread_.join();
        return ms_;
    }

private:
    Clock::time_point t0_;
    std::optional<double> ms_;  // written by the thread alone, read after the join
    std::thread thread_;
};

std::function<bool()> firstCaptured(CaptureRing& ring) {
    const int64_t before = ring.samplesCaptured();
    return [&ring, before] { return ring.samplesCaptured() > before; };
}

struct Window {
    std::string name;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int64_t voluntary = 0;
    std::vector<ThreadUsage> threads;
};

// The operator: steps on the window thread, each followed by a wait.
class Operator {
public:
    Operator(CMainDlg& w, const Options& o, const std::filesystem::path& dir) : w_(w), o_(o), dir_(dir) {}

    // The plan is made once the start-up has read the settings.
    void start() {
        QTimer::singleShot(3000, [this] {
            plan();
            next();
        });
    }
    bool failed() const { return !failures_.empty(); }
    void report() const;

private:
    void then(int waitMs, std::function<void()> work) { steps_.push_back({waitMs, std::move(work)}); }
    void next() {
        if (steps_.empty()) return;
        auto [wait, work] = std::move(steps_.front());
        steps_.pop_front();
        work();
        QTimer::singleShot(wait, [this] { next(); });
    }
    void click(Ctl id) { w_.button(id)->click(); }
    void expect(bool ok, const std::string& what) {
        if (!ok) failures_.push_back(what);
    }
    void measure(const std::string& name);
    void captureLatencies(Ctl on);
    void holdOfStop(Ctl off, const std::string& name);
    void heardLatencies(const std::string& name, Ctl on, Ctl off, int channel,
                        std::function<int32_t()> leadIn);
    int32_t playLeadIn() const;
    int32_t keyedLeadIn(int32_t txState) const;
    void plan();
    void checkRecording();
    void checkHeard();
    void checkSending();

    CMainDlg& w_;
    Options o_;
    std::filesystem::path dir_;
    std::deque<std::pair<int, std::function<void()>>> steps_;
    std::vector<Window> windows_;
    std::map<std::string, std::vector<double>> latencies_;
    std::vector<std::string> failures_;
    std::vector<std::string> proofs_;
    std::unique_ptr<SoundTool> tool_;
    std::unique_ptr<SoundTool> keepRunning_;
    std::unique_ptr<SinkMonitor> monitor_;
    std::unique_ptr<StartProbe> probe_;
    std::vector<HeardProbe> heard_;
    size_t sendingFrom_ = 0;  // the monitor's frame at the click of the measured sending
    ProcessUsage usageAtStart_;
    std::vector<ThreadUsage> threadsAtStart_;
    Clock::time_point wallAtStart_;
    int64_t overrunsBefore_ = 0;
};

// A window of `seconds` from now, measured when the next step runs.
void Operator::measure(const std::string& name) {
    then(o_.seconds * 1000, [this] {
        usageAtStart_ = processUsage();
        threadsAtStart_ = threadUsages();
        wallAtStart_ = Clock::now();
    });
    then(0, [this, name] {
        const ProcessUsage now = processUsage();
        Window m;
        m.name = name;
        m.wallSeconds = std::chrono::duration<double>(Clock::now() - wallAtStart_).count();
        m.cpuSeconds = now.cpuSeconds - usageAtStart_.cpuSeconds;
        m.voluntary = now.voluntarySwitches - usageAtStart_.voluntarySwitches;
        m.threads = threadUsageSince(threadsAtStart_, threadUsages());
        windows_.push_back(m);
    });
}

// Clicks Record and times its first captured sample, `o_.starts` times,
// each followed by a stop and a pause in which an unused stream would be
// stopped.
void Operator::captureLatencies(Ctl on) {
    AudioBackend& audio = w_.audio();
    for (int i = 0; i < o_.starts; ++i) {
        then(600, [this, on, &audio] {
            probe_ = std::make_unique<StartProbe>(firstCaptured(audio.captureRing()));
            click(on);
        });
        then(1500, [this, on] {
            const std::optional<double> ms = probe_->ms();
            probe_.reset();
            if (ms) latencies_["Record"].push_back(*ms);
            expect(ms.has_value(), "a Record brought no sample within 3 s");
            holdOfStop(on, "Record stop");
        });
    }
}

// The stop holds the window until the worker answers (for Send, the unkey
// follows the answer).
void Operator::holdOfStop(Ctl off, const std::string& name) {
    const auto t0 = Clock::now();
    click(off);
    latencies_[name].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
}

// Clicks `on`, `o_.starts` times, each followed by `off` 1.5 s later; each
// click is timed against the sink's monitor once all are done.
void Operator::heardLatencies(const std::string& name, Ctl on, Ctl off, int channel,
                              std::function<int32_t()> leadIn) {
    for (int i = 0; i < o_.starts; ++i) {
        then(1500, [this, name, on, channel, leadIn] {
            HeardProbe p{name, channel, w_.state().settings.SampleRate, leadIn(), {}, {}};
            p.click = Clock::now();
            click(on);
            heard_.push_back(p);
        });
        then(600, [this, name, off] {
            heard_.back().stop = Clock::now();
            holdOfStop(off, name + " stop");
        });
    }
}

// Play starts at the block when it is in view, else at the view's start.
int32_t Operator::playLeadIn() const {
    const AppState& state = w_.state();
    const SampleBuffer& b = state.store.active();
    if (!b.data || b.length <= 0) return 0;
    const bool blockVisible = b.hasBlock() && b.viewStart <= b.blockStart && b.blockStart <= viewEnd(b);
    const int32_t start = blockVisible ? b.blockStart : b.viewStart;
    int32_t silent = 0;
    while (silent < b.length && b.data[(start + silent) % b.length] == 0) ++silent;
    const Settings& s = state.settings;
    return s.PlayPlus != 0 ? silent * std::max(1, static_cast<int>(s.PlaySpeed)) : silent;
}

// The keyer's silence before its first tone for a text or Tune.
int32_t Operator::keyedLeadIn(int32_t txState) const {
    const Settings& s = w_.state().settings;
    KeyerState k;
    if (txState >= 1 && txState <= 6) {
        const auto* edit = static_cast<QLineEdit*>(w_.control(ctl(Ctl::TxText1) + txState - 1));
        loadTxText(k, edit->text().toStdString());
    }
    const KeyerSettings ks{s.SampleRate, s.TXSpeed, s.TXTone};
    fillTransmit(k, txState, ks, nullptr, 0);
    std::vector<uint8_t> keyed(static_cast<size_t>(s.SampleRate));
    fillTransmit(k, txState, ks, keyed.data(), static_cast<int32_t>(keyed.size()));
    return silentLeadIn(keyed);
}

void Operator::plan() {
    AudioBackend& audio = w_.audio();
    AppState& state = w_.state();
    const int32_t rate = state.settings.SampleRate;
    const int playChannel = state.settings.ReverseAudio ? 1 : 0;
    const int sendChannel = 1 - playChannel;

    // A quiet player keeps the sink running, and parec hears its monitor
    // with 20 ms of latency, as an operator's monitoring would.
    then(1000, [this, rate] {
        keepRunning_ = std::make_unique<SoundTool>(quietPlayer("radio", rate));
        expect(keepRunning_->running(), "the quiet player started");
        monitor_ = std::make_unique<SinkMonitor>("radio.monitor", rate);
        expect(monitor_->failure().empty(), "parec started: " + monitor_->failure());
    });

    measure("idle");

    captureLatencies(Ctl::Record);

    // Recording while the pattern plays into the sink.
    then(1000, [this, rate] {
        const auto file = dir_ / "pattern.raw";
        expect(writePatternFile(file, rate * (o_.seconds + 8)), "pattern file written");
        tool_ = std::make_unique<SoundTool>(std::vector<std::string>{
            "pacat", "--playback", "--raw", "--format=s16le", rateArg(rate), "--channels=2", "--device=radio",
            file.string()});
        expect(tool_->running(), "pacat started");
    });
    then(1000, [this, &state, &audio] {
        overrunsBefore_ = audio.captureRing().overruns();
        click(Ctl::Record);
        expect(state.RecordState == 1, "recording started");
    });
    measure("recording");
    then(500, [this, &state] {
        expect(state.RecordState == 1, "still recording at the end of its window");
        click(Ctl::Record);
        tool_.reset();
        checkRecording();
    });

    // Play sends what was just recorded.
    heardLatencies("Play", Ctl::Play, Ctl::Stop, playChannel, [this] { return playLeadIn(); });
    then(1000, [this, &state] {
        click(Ctl::Play);
        expect(state.PlayState == 1, "playback started");
    });
    measure("playing");
    then(500, [this] { click(Ctl::Stop); });

    heardLatencies("Tune", Ctl::Tune, Ctl::SendStop, sendChannel, [this] { return keyedLeadIn(10); });
    heardLatencies("Send", Ctl::Send1, Ctl::SendStop, sendChannel, [this] { return keyedLeadIn(1); });
    then(1000, [this, &state] {
        sendingFrom_ = monitor_->frames();
        click(Ctl::Send1);
        expect(state.TxState == 1, "sending started");
    });
    measure("sending");
    then(1000, [this, &state] {
        expect(state.TxState == 1, "still sending at the end of its window");
        click(Ctl::SendStop);
    });
    then(300, [this] {
        monitor_->stop();
        keepRunning_.reset();
        checkHeard();
        checkSending();
        w_.shutdown(0);
    });
}

void Operator::checkRecording() {
    const SampleBuffer& main = w_.state().store.main();
    const PatternCheck c = checkRecordedPattern(main.data.get(), main.length);
    const int64_t overruns = w_.audio().captureRing().overruns() - overrunsBefore_;
    char line[160];
    std::snprintf(line, sizeof line, "recording: %lld samples of the pattern checked, %lld breaks; %lld capture overruns",
                  static_cast<long long>(c.checked), static_cast<long long>(c.breaks),
                  static_cast<long long>(overruns));
    proofs_.push_back(line);
    expect(c.checked > static_cast<int64_t>(o_.seconds) * w_.state().settings.SampleRate / 2,
           "the pattern was recorded");
    expect(c.breaks == 0 && overruns == 0, "no block lost or repeated while recording");
}

void Operator::checkHeard() {
    for (const HeardProbe& p : heard_) {
        const std::optional<double> ms = clickToHeardMs(*monitor_, p);
        if (ms) latencies_[p.name].push_back(*ms);
        char line[160];
        if (!ms) {
            std::snprintf(line, sizeof line, "a %s was not heard at the sink between its click and its stop",
                          p.name.c_str());
            expect(false, line);
        } else if (*ms > heardWithinMs) {
            std::snprintf(line, sizeof line, "a %s was heard %.1f ms after its click (at most %.0f)", p.name.c_str(),
                          *ms, heardWithinMs);
            expect(false, line);
        }
    }
}

void Operator::checkSending() {
    const Settings& s = w_.state().settings;
    std::vector<int16_t> heard = monitor_->channel(s.ReverseAudio ? 0 : 1);
    heard.erase(heard.begin(), heard.begin() + static_cast<ptrdiff_t>(std::min(sendingFrom_, heard.size())));
    const QString text = static_cast<QLineEdit*>(w_.control(ctl(Ctl::TxText1)))->text();
    KeyerState k;
    loadTxText(k, text.toStdString());
    const KeyerSettings ks{s.SampleRate, s.TXSpeed, s.TXTone};
    fillTransmit(k, 1, ks, nullptr, 0);
    std::vector<uint8_t> keyed(heard.size() + static_cast<size_t>(s.SampleRate));
    fillTransmit(k, 1, ks, keyed.data(), static_cast<int32_t>(keyed.size()));
    const SendCheck c = checkSentSamples(heard, keyed);
    char line[200];
    std::snprintf(line, sizeof line,
                  "sending: %lld keyed samples heard in order, %lld silent ones put in by the server, "
                  "%lld lost and %lld repeated stretches, %lld samples that fit nowhere",
                  static_cast<long long>(c.matched), static_cast<long long>(c.inserted),
                  static_cast<long long>(c.lost), static_cast<long long>(c.repeated),
                  static_cast<long long>(c.unexplained));
    proofs_.push_back(line);
    const int64_t replays = w_.audio().transmitRing().replays() + w_.audio().playbackRing().replays();
    std::snprintf(line, sizeof line, "output rings: %lld halves played again without a refill",
                  static_cast<long long>(replays));
    proofs_.push_back(line);
    expect(replays == 0, "no stale half went out");
    expect(c.matched > static_cast<int64_t>(o_.seconds) * s.SampleRate / 2, "the keyed samples were heard");
    expect(c.lost == 0 && c.repeated == 0 && c.unexplained == 0, "no block lost or repeated while sending");
    expect(c.inserted == 0, "no silence put in the middle of the sending");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Operator::report() const {
    std::printf("%-10s %8s %10s %12s\n", "state", "seconds", "CPU %core", "vol.switches");
    for (const Window& m : windows_) {
        std::printf("%-10s %8.1f %10.2f %12lld\n", m.name.c_str(), m.wallSeconds,
                    100.0 * m.cpuSeconds / m.wallSeconds, static_cast<long long>(m.voluntary));
        if (o_.verbose != "threads") continue;
        for (const ThreadUsage& t : m.threads) {
            std::printf("    %-16s %6d %8.3f %% %8lld switches\n", t.name.c_str(), t.tid,
                        100.0 * double(t.cpuNs) / 1e9 / m.wallSeconds,
                        static_cast<long long>(t.voluntarySwitches));
        }
    }
    std::printf("\nstart latency, click to first captured sample (Record) or to first sound heard at the sink;\n"
                "stop, click to its answer (ms):\n");
    for (const auto& [name, v] : latencies_) {
        if (v.empty()) continue;  // every probe failed, and says so below
        std::printf("  %-12s median %7.1f  max %7.1f  (", name.c_str(), median(v),
                    *std::max_element(v.begin(), v.end()));
        for (double x : v) std::printf(" %.1f", x);
        std::printf(" )\n");
    }
    std::printf("\n");
    for (const std::string& p : proofs_) std::printf("%s\n", p.c_str());
    for (const std::string& f : failures_) std::printf("FAILED: %s\n", f.c_str());
}

// The defaults, with transmit texts that pass the start-up check.
bool writeSettings(const std::filesystem::path& dir) {
    Settings s;
    setDefaultSettingValues(s, dir.string());
    for (std::string& t : s.TX) t = "CQ %M <";
    std::ofstream out(dir / settingsFileName, std::ios::binary);
    out << formatSettingsFile(s);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!std::getenv("PULSE_SERVER")) {
        std::fprintf(stderr, "needs a private sound server: run scripts/power_bench.sh\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::current_path();
    if (!writeSettings(dir)) return 2;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Pingvale");
    std::unique_ptr<Operator> operatorScript;
    const int status = runWithRealDevices(dir, [&](CMainDlg& window) {
        operatorScript = std::make_unique<Operator>(window, options, dir);
        operatorScript->start();
    });
    if (!operatorScript) return 2;
    operatorScript->report();
    return status != 0 || operatorScript->failed() ? 1 : 0;
}
