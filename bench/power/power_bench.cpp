// The whole program on the real sound layer, as an operator uses it: the
// program's own entry with its real devices, started in a scratch working
// directory with a settings file written there, and a scripted operator who
// clicks Record, Play and Send. It reports the process's CPU in % of one
// core while idle, recording, playing and sending, its voluntary context
// switches, the time from a click to the first captured or played sample,
// and whether any block was lost or repeated on the way through the sound
// server. Run it through scripts/power_bench.sh, which gives it a private
// PulseAudio server whose null sink runs at the program's rate.
#include "audio_proof.h"
#include "process_usage.h"

#include "app/control_ids.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/settings_file.h"
#include "sound/audio_backend.h"
#include "transmit/keyer.h"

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
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int seconds = 20;    // each measured window
    int starts = 5;      // clicks per start latency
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

// pacat or parec, a process of its own so that its work is not counted.
class SoundTool {
public:
    explicit SoundTool(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~SoundTool() { stop(); }
    bool running() const { return pid_ > 0; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

std::string rateArg(int32_t rate) { return "--rate=" + std::to_string(rate); }

// Waits on its own thread for the first sample a click brings, from the
// moment it was made; the window thread runs the click meanwhile.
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
    double ms() {
        if (thread_.joinable()) thread_.join();
        return ms_;
    }

private:
    Clock::time_point t0_;
    std::atomic<double> ms_{-1};
    std::thread thread_;
};

// The first samples an output ring gives once it plays from 0.
std::function<bool()> firstPlayed(OutputRing& ring) {
    return [&ring] { return ring.playing() && ring.position() > 0; };
}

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
    void startLatencies(const std::string& name, Ctl on, Ctl off, std::function<std::function<bool()>()> probe);
    void plan();
    void checkRecording();
    void checkSending(const std::filesystem::path& heardFile);

    CMainDlg& w_;
    Options o_;
    std::filesystem::path dir_;
    std::deque<std::pair<int, std::function<void()>>> steps_;
    std::vector<Window> windows_;
    std::map<std::string, std::vector<double>> latencies_;
    std::vector<std::string> failures_;
    std::vector<std::string> proofs_;
    std::unique_ptr<SoundTool> tool_;
    std::unique_ptr<StartProbe> probe_;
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

// Clicks `on` and times its first sample, `o_.starts` times, each followed
// by `off` and a pause in which an unused stream would be stopped.
void Operator::startLatencies(const std::string& name, Ctl on, Ctl off,
                              std::function<std::function<bool()>()> probe) {
    for (int i = 0; i < o_.starts; ++i) {
        then(600, [this, on, probe] {
            probe_ = std::make_unique<StartProbe>(probe());
            click(on);
        });
        then(1500, [this, name, off] {
            latencies_[name].push_back(probe_->ms());
            probe_.reset();
            // The stop holds the window until the worker answers (for Send,
            // the unkey follows the answer).
            const auto t0 = Clock::now();
            click(off);
            const std::chrono::duration<double, std::milli> held = Clock::now() - t0;
            latencies_[name + " stop"].push_back(held.count());
        });
    }
}

void Operator::plan() {
    AudioBackend& audio = w_.audio();
    AppState& state = w_.state();
    const int32_t rate = state.settings.SampleRate;

    measure("idle");

    startLatencies("Record", Ctl::Record, Ctl::Record, [&audio] { return firstCaptured(audio.captureRing()); });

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

    startLatencies("Play", Ctl::Play, Ctl::Stop, [&audio] { return firstPlayed(audio.playbackRing()); });
    then(1000, [this, &state] {
        click(Ctl::Play);
        expect(state.PlayState == 1, "playback started");
    });
    measure("playing");
    then(500, [this] { click(Ctl::Stop); });

    startLatencies("Send", Ctl::Send1, Ctl::SendStop, [&audio] { return firstPlayed(audio.transmitRing()); });
    const auto heardFile = dir_ / "heard.raw";
    then(1000, [this, rate, heardFile] {
        tool_ = std::make_unique<SoundTool>(std::vector<std::string>{
            "parec", "--raw", "--format=s16le", rateArg(rate), "--channels=2", "--device=radio.monitor",
            heardFile.string()});
        expect(tool_->running(), "parec started");
    });
    then(1000, [this, &state] {
        click(Ctl::Send1);
        expect(state.TxState == 1, "sending started");
    });
    measure("sending");
    then(1000, [this, &state] {
        expect(state.TxState == 1, "still sending at the end of its window");
        click(Ctl::SendStop);
    });
    then(0, [this, heardFile] {
        tool_.reset();
        checkSending(heardFile);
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

void Operator::checkSending(const std::filesystem::path& heardFile) {
    const Settings& s = w_.state().settings;
    const std::vector<int16_t> heard = readChannel(heardFile, s.ReverseAudio ? 0 : 1);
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
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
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
    std::printf("\nstart latency, click to first sample; stop, click to its answer (ms):\n");
    for (const auto& [name, v] : latencies_) {
        std::printf("  %-12s median %7.1f  max %7.1f  (", name.c_str(), median(v),
                    v.empty() ? -1 : *std::max_element(v.begin(), v.end()));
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
