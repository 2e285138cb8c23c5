// The real program under a private X server, driven by real X key events (on
// more than one keyboard layout) and ended by signals, recording from the private sound server's null sink.
// Skipped unless scripts/test.sh started that sound server and Xvfb and
// xdotool are there.
#include "rigctld_server.h"
#include "support/startable_settings.h"
#include "app/settings_file.h"
#include "support/simulated_pings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Spawned {
    pid_t pid = -1;
    ~Spawned() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// Starts `argv` in `dir` with `stdinPath` as its input; `outFd`, if given,
// stays open in the child for it to write to.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir = {},
            const char* stdinPath = "/dev/null", int outFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(stdinPath, O_RDONLY);
    dup2(in, 0);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != outFd) close(fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Runs `argv` to its end; its standard output without the last line break.
std::string run(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char chunk[256];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool onPath(const char* program) { return !run({"sh", "-c", std::string("command -v ") + program}).empty(); }

std::optional<std::string> waitFor(const std::function<std::optional<std::string>()>& found,
                                   std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto value = found()) return value;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// The first window whose title matches; mapped ones only, so that a key
// never goes to a window Qt keeps hidden.
std::optional<std::string> windowNamed(const std::string& pattern) {
    const std::string ids = run({"xdotool", "search", "--onlyvisible", "--name", pattern});
    if (ids.empty()) return std::nullopt;
    return ids.substr(0, ids.find('\n'));
}

// A private X server on a display it picks itself; DISPLAY then names it.
// Without -noreset the server forgets a keyboard layout as soon as the
// client that set it has gone.
bool startXServer(Spawned& server) {
    int displayPipe[2];
    if (pipe(displayPipe) != 0) return false;
    server.pid = spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp", "-noreset",
                        "-screen", "0", "1024x768x24"},
                       {}, "/dev/null", displayPipe[1]);
    close(displayPipe[1]);
    std::string display;
    char c;
    while (read(displayPipe[0], &c, 1) == 1 && c != '\n') display += c;
    close(displayPipe[0]);
    if (display.empty()) return false;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// Height of the menu bar above the client area of 433 pixels.
int menuBarHeight(const std::string& window) {
    const std::string geometry = run({"xdotool", "getwindowgeometry", "--shell", window});
    const size_t at = geometry.find("HEIGHT=");
    return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + 7)) - 433;
}

// The real program in `dir` with `settings` as its file, on a private X
// server; the main window's id once it is up.
std::optional<std::string> startUnderX(Spawned& xServer, Spawned& program, const TempDir& dir,
                                       const Settings& settings, const std::function<bool()>& beforeProgram = {}) {
    writeFile(dir / "pingvale.ini", formatSettingsFile(settings));
    if (!startXServer(xServer)) {
        ADD_FAILURE() << "Xvfb did not start";
        return std::nullopt;
    }
    if (beforeProgram && !beforeProgram()) return std::nullopt;
    program.pid = spawn({PINGVALE_PROGRAM}, dir.path());
    return waitFor([] { return windowNamed("^Pingvale 2000"); });
}

// The same with the defaults of a station at 8000 Hz.
std::optional<std::string> startStationUnderX(Spawned& xServer, Spawned& program, const TempDir& dir) {
    Settings s = startableSettings(dir.path());
    s.SampleRate = 8000;
    return startUnderX(xServer, program, dir, s);
}

// Keys go where the X focus is, as from a keyboard.
void pressIn(const std::string& window, const std::vector<std::string>& keys) {
    run({"xdotool", "windowfocus", "--sync", window});
    std::this_thread::sleep_for(400ms);  // the focus change settles
    for (const std::string& key : keys) {
        run({"xdotool", "key", key});
        std::this_thread::sleep_for(300ms);
    }
}

}  // namespace

TEST(KeysUnderX, FunctionKeySelectsAndSpaceMarksABlockWhileRecording) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";

    TempDir dir;
    Settings s = startableSettings(dir.path());
    s.SampleRate = 8000;
    s.Period = 60;
    s.LoopRecording = 1;
    s.FullDuplex = 1;
    Spawned xServer, program;
    const std::optional<std::string> main = startUnderX(xServer, program, dir, s);
    ASSERT_TRUE(main) << "the main window did not come up";
    const auto title = [&] { return run({"xdotool", "getwindowname", *main}); };

    // "&Record" has no key: click it.
    const int menuBar = menuBarHeight(*main);
    ASSERT_GE(menuBar, 0);
    run({"xdotool", "mousemove", "--window", *main, "26", std::to_string(menuBar + 52), "click", "1"});
    std::this_thread::sleep_for(1s);

    // Space marks a block only while recording; Ctrl+F3 keeps it in buffer
    // 03 and F3 shows that buffer. The program only listens, so other tests
    // sharing the sound server are not disturbed.
    pressIn(*main, {"space", "ctrl+F3", "F3", "ctrl+s"});
    const std::optional<std::string> save = waitFor([] { return windowNamed("^Save As$"); });
    ASSERT_TRUE(save) << "Ctrl+S showed no Save As dialog: buffer 03 got no block";
    pressIn(*save, {"Return"});

    // Buffer 03 alone has a name, so the title tells which buffer is shown.
    ASSERT_TRUE(waitFor([&]() -> std::optional<std::string> {
        if (title().find(".wav]") != std::string::npos) return title();
        return std::nullopt;
    })) << title();
    pressIn(*main, {"Escape"});
    EXPECT_EQ(title().find('['), std::string::npos) << title();
    pressIn(*main, {"F3"});
    EXPECT_NE(title().find(".wav]"), std::string::npos) << title();

    // A file was written from buffer 03 (its trailing silence dropped).
    std::uintmax_t size = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir / "wav")) size = f.file_size();
    EXPECT_GT(size, 46u);
}

// The Pings window by its key, "Find pings" by its key, and a row clicked
// with the mouse: it shows its buffer in the main window.
TEST(KeysUnderX, PingsWindowFindsPingsAndARowClickedShowsItsBuffer) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";

    TempDir dir;
    ASSERT_EQ(writeSimulation(strongPings(22050, 3, 8, 77), dir / "pings.wav", std::nullopt), "");
    Settings s = startableSettings(dir.path());
    s.SampleRate = 22050;
    s.Period = 30;
    s.FileDir = dir.path().string();
    Spawned xServer, program;
    const std::optional<std::string> main = startUnderX(xServer, program, dir, s);
    ASSERT_TRUE(main) << "the main window did not come up";
    const auto title = [](const std::string& window) { return run({"xdotool", "getwindowname", window}); };
    const auto titled = [&](const std::string& window, const std::function<bool(const std::string&)>& holds) {
        return waitFor([&]() -> std::optional<std::string> {
            if (holds(title(window))) return title(window);
            return std::nullopt;
        });
    };
    const auto showsTheFile = [](const std::string& t) { return t.find("pings.wav]") != std::string::npos; };

    // The file into buffer 01, which is then shown.
    pressIn(*main, {"ctrl+o"});
    const std::optional<std::string> open = waitFor([] { return windowNamed("^Open$"); });
    ASSERT_TRUE(open) << "Ctrl+O showed no Open dialog";
    run({"xdotool", "windowfocus", "--sync", *open});
    std::this_thread::sleep_for(400ms);
    run({"xdotool", "type", "--delay", "60", "pings.wav"});
    pressIn(*open, {"Return"});
    ASSERT_TRUE(titled(*main, showsTheFile)) << title(*main);

    pressIn(*main, {"ctrl+f"});
    const std::optional<std::string> pings = waitFor([] { return windowNamed("^Pingvale Pings"); });
    ASSERT_TRUE(pings) << "Ctrl+F showed no Pings window";
    // Its keys are its own: Alt+T is not the main window's "&Tune" (nothing
    // plays into the sink), Alt+F is "&Find pings", not the File menu.
    pressIn(*pings, {"alt+t"});
    std::this_thread::sleep_for(1s);
    // The program's idle output stream stays open, corked: none may be playing.
    const std::string inputs = run({"pactl", "list", "sink-inputs"});
    EXPECT_EQ(inputs.find("Corked: no"), std::string::npos) << "Alt+T in the Pings window started Tune:\n" << inputs;
    pressIn(*pings, {"alt+f"});
    const std::optional<std::string> counted = titled(*pings, [](const std::string& t) {
        const size_t at = t.find('(');
        return at != std::string::npos && std::stoi(t.substr(at + 1)) >= 3;
    });
    ASSERT_TRUE(counted) << "Find pings listed too few: " << title(*pings);

    // Back to the main window, which shows the Main Buffer.
    pressIn(*pings, {"Escape"});
    pressIn(*main, {"Escape"});
    ASSERT_TRUE(titled(*main, [](const std::string& t) { return t.find('[') == std::string::npos; })) << title(*main);

    // A click in the list's rows, below its header; the window comes up
    // from under the main window first.
    run({"xdotool", "windowraise", *pings});
    std::this_thread::sleep_for(400ms);
    run({"xdotool", "mousemove", "--window", *pings, "60", "60", "click", "1"});
    EXPECT_TRUE(titled(*main, showsTheFile)) << "the row's buffer was not shown: " << title(*main);
}

// A desktop logout sends SIGTERM: the call being typed is saved, the lock
// file goes, and the status tells the signal.
TEST(KeysUnderX, SigtermKeepsTheCallBeingTypedAndEndsInOrder) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";

    TempDir dir;
    Spawned xServer, program;
    const std::optional<std::string> main = startStationUnderX(xServer, program, dir);
    ASSERT_TRUE(main) << "the main window did not come up";
    ASSERT_TRUE(std::filesystem::exists(dir / "lock.bin"));

    // Into "To radio:" (1054, at 0,219 in dialog units) by a click, then type
    // without leaving it.
    const int menuBar = menuBarHeight(*main);
    ASSERT_GE(menuBar, 0);
    run({"xdotool", "windowfocus", "--sync", *main});
    run({"xdotool", "mousemove", "--window", *main, "40", std::to_string(menuBar + 365), "click", "1"});
    std::this_thread::sleep_for(500ms);
    run({"xdotool", "type", "--delay", "80", "dl1abc"});
    std::this_thread::sleep_for(500ms);

    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    int status = 0;
    const auto ended = waitFor([&]() -> std::optional<std::string> {
        if (waitpid(program.pid, &status, WNOHANG) != program.pid) return std::nullopt;
        return "ended";
    });
    ASSERT_TRUE(ended) << "still running 30 s after SIGTERM";
    program.pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(dir / "lock.bin"));
    Settings saved;
    std::mutex lock;
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, lock), SettingsLoad::Read);
    EXPECT_EQ(saved.ToRadio, "DL1ABC");
}

// On a French keyboard the digit row gives "&", "é", "\"", ... without Shift;
// Alt with the row's third key still leads into TX 3.
TEST(KeysUnderX, DigitRowKeysWorkWhateverTheLayout) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("setxkbmap"))
        GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";

    TempDir dir;
    Settings s = startableSettings(dir.path());
    s.SampleRate = 8000;
    s.CustomTexts = 1;
    s.TC[2] = "OLD <";
    Spawned xServer, program;
    const std::optional<std::string> main = startUnderX(xServer, program, dir, s, [] {
        return run({"sh", "-c", "setxkbmap fr && setxkbmap -query | grep -c 'layout: *fr'"}) == "1";
    });
    ASSERT_TRUE(main) << "the main window did not come up on a French layout";

    pressIn(*main, {"alt+quotedbl", "z", "Return", "alt+x"});
    const std::optional<std::string> question = waitFor([] { return windowNamed("^Pingvale Exit"); });
    ASSERT_TRUE(question) << "Alt+X asked nothing";
    pressIn(*question, {"alt+y"});
    ASSERT_TRUE(waitFor([&]() -> std::optional<std::string> {
        if (waitpid(program.pid, nullptr, WNOHANG) != program.pid) return std::nullopt;
        program.pid = -1;
        return "ended";
    })) << "the program did not end";

    Settings saved;
    std::mutex lock;
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, lock), SettingsLoad::Read);
    EXPECT_EQ(saved.TC[2].substr(0, 1), "Z") << saved.TC[2];
}

// A first start ended (a logout, a kill) under its message or in its Options
// dialog ends in order and leaves nothing that keeps the next start out of
// the dialog.
TEST(KeysUnderX, AFirstStartEndedInItsOptionsDialogStartsIntoItAgain) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";

    TempDir dir;
    Spawned xServer;
    ASSERT_TRUE(startXServer(xServer)) << "Xvfb did not start";
    const auto endedBy = [&](Spawned& program, int signal) {
        EXPECT_EQ(kill(program.pid, signal), 0);
        int status = 0;
        const bool ended = waitFor([&]() -> std::optional<std::string> {
                               if (waitpid(program.pid, &status, WNOHANG) != program.pid) return std::nullopt;
                               return "ended";
                           }).has_value();
        if (!ended) return -1;
        program.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    };
    // The message comes first, then the dialog once it is answered.
    const auto startIntoTheDialog = [&](Spawned& program, bool answerTheMessage) -> std::optional<std::string> {
        program.pid = spawn({PINGVALE_PROGRAM}, dir.path());
        const std::optional<std::string> box = waitFor([] { return windowNamed("^Pingvale$"); });
        if (!box || !answerTheMessage) return box;
        pressIn(*box, {"Return"});
        return waitFor([] { return windowNamed("^Pingvale Options$"); });
    };

    {
        Spawned program;
        ASSERT_TRUE(startIntoTheDialog(program, false)) << "no message at a first start";
        EXPECT_EQ(endedBy(program, SIGHUP), 128 + SIGHUP);
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Spawned program;
        ASSERT_TRUE(startIntoTheDialog(program, true)) << "the start did not lead into the Options dialog";
        EXPECT_TRUE(std::filesystem::exists(dir / "lock.bin"));
        EXPECT_FALSE(std::filesystem::exists(dir / "pingvale.ini")) << "written before OK";
        EXPECT_EQ(endedBy(program, signal), 128 + signal);
        EXPECT_FALSE(std::filesystem::exists(dir / "lock.bin"));
    }
}

// The Radio dialog set up by mouse and keyboard as an operator does, against
// a rigctld of the test's own: Test PTT keys the rig for a second.
TEST(KeysUnderX, TestPttInTheRadioDialogKeysTheRigThroughRigctld) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    RigctldServer rigctld;
    if (!rigctld.start()) GTEST_SKIP() << "needs rigctld and rigctl (Debian libhamlib-utils)";
    const auto ptt = [&] {
        const std::string out = rigctld.rigctl({"t"}).out;
        return out.substr(0, out.find('\n'));
    };
    ASSERT_EQ(ptt(), "0");

    TempDir dir;
    Spawned xServer, program;
    const std::optional<std::string> main = startStationUnderX(xServer, program, dir);
    ASSERT_TRUE(main) << "the main window did not come up";
    pressIn(*main, {"ctrl+p"});
    const std::optional<std::string> options = waitFor([] { return windowNamed("^Pingvale Options$"); });
    ASSERT_TRUE(options) << "Ctrl+P opened no Options dialog";
    // A click in the middle of a control given in dialog units.
    const auto clickAt = [](const std::string& window, int x, int y, int w, int h, bool settle = true) {
        run({"xdotool", "mousemove", "--window", window, std::to_string(std::lround((x + w / 2.0) * 1.5)),
             std::to_string(std::lround((y + h / 2.0) * 1.625)), "click", "1"});
        if (settle) std::this_thread::sleep_for(300ms);
    };
    clickAt(*options, 166, 162, 50, 14);  // "Radio..."
    const std::optional<std::string> radio = waitFor([] { return windowNamed("^Radio$"); });
    ASSERT_TRUE(radio) << "Radio... opened no dialog";

    run({"xdotool", "windowfocus", "--sync", *radio});
    clickAt(*radio, 40, 7, 214, 13);  // the filter
    run({"xdotool", "type", "--delay", "50", "net rigctl"});
    clickAt(*radio, 40, 115, 110, 12);  // the port
    run({"xdotool", "key", "ctrl+a"});
    run({"xdotool", "type", "--delay", "50", rigctld.address()});
    // Tab leaves the port (the speed is off for a network rig) for the
    // keying, whose next entry is "CAT command".
    pressIn(*radio, {"Tab", "Down"});
    clickAt(*radio, 40, 169, 56, 14, false);  // "Test PTT"

    // What rigctl t answers from the click on, each change once: keyed
    // (perhaps already at the first look), then unkeyed a second later.
    std::vector<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < end && !(!seen.empty() && seen.back() == "0" && seen.size() >= 2)) {
        const std::string now = ptt();
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        std::this_thread::sleep_for(50ms);
    }
    if (!seen.empty() && seen.front() == "0") seen.erase(seen.begin());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "0"}));
    pressIn(*radio, {"Escape"});
    pressIn(*options, {"Escape"});
}
