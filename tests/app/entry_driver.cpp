// The program's entry with scripted dialogs and the test sound card, run as
// its own process so that tests see its exit status. "no-capture" takes the
// capture device away; "ready" prints a line once the program runs. Every
// message shown is printed, one a line.
#include "app/program_entry.h"
#include "sound/test_audio_backend.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ScriptedPrompts prompts;
    TestAudioBackend audio;
    if (argc > 1 && std::string_view(argv[1]) == "no-capture") {
        audio.deviceFailure[static_cast<size_t>(SoundPair::Capture)] = "no capture device here";
    }
    // "ready": says so once the window's own event loop runs.
    const bool sayReady = argc > 1 && std::string_view(argv[1]) == "ready";
    const int status = runPingvale(std::filesystem::current_path(), prompts, audio, [sayReady](CMainDlg&) {
        if (!sayReady) return;
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    });
    for (const auto& m : prompts.messages) std::printf("%s|%s\n", m.text.c_str(), m.detail.c_str());
    return status;
}
