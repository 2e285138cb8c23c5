// The whole start-up on a settings file of any bytes. Whatever the file
// holds, the start reaches the main window, through the Options dialog where
// the file gave no usable settings, and never ends by itself; the file it
// then writes starts again without the dialog. A failure aborts, so that
// libFuzzer keeps the input (scripts/fuzz_settings.sh); the corpus test runs
// the kept inputs in every test run.
#include "app/main_window.h"
#include "dialogs/fake_mixer.h"
#include "sound/test_audio_backend.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "transmit/rig_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "settings_start_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

[[noreturn]] void fail(const char* what, const ScriptedPrompts& prompts) {
    std::fprintf(stderr, "%s\nMessages shown:\n", what);
    for (const auto& m : prompts.messages) std::fprintf(stderr, "  %s | %s\n", m.text.c_str(), m.detail.c_str());
    std::abort();
}

void press(QDialog& d, int id) {
    if (auto* b = d.findChild<QAbstractButton*>(QString("ctl%1").arg(id))) b->click();
}

// As an operator does: a preset for the texts and OK; where OK is refused,
// every number put within its range, and OK again.
int answerOptions(QDialog& d) {
    constexpr int ok = 1, setForEu = 1093;
    press(d, setForEu);
    press(d, ok);
    if (d.result() == QDialog::Accepted) return d.result();
    for (const auto& [id, value] : {std::pair{1080, "10000"}, {1081, "1000"}, {1082, "250"}, {1085, "60"}}) {
        if (auto* e = d.findChild<QLineEdit*>(QString("ctl%1").arg(id))) e->setText(value);
    }
    press(d, ok);
    return d.result();
}

// A station's sound server mixer: the master volume and the capture level.
void giveMixer(FakeMixer& mixer) {
    mixer.devices = {{"default", {{"Master", 0, true, false, true, false}, {"Capture", 0, false, true, false, true}}}};
}

// One start in `dir`; the number of times the Options dialog was shown.
int startOnce(const TempDir& dir, const char* which) {
    AppState state;
    state.workingDir = dir.path();
    ScriptedPrompts prompts;
    TestAudioBackend audio;
    FakeMixer mixer;
    giveMixer(mixer);
    CMainDlg window(state, prompts, audio);
    window.setMixer(mixer);
    // No device of this machine is ever opened, whatever the file names.
    window.rig().setDeviceFolder(dir / "dev");
    window.rig().setHidrawClassRoot(dir / "hidraw");
    int optionsShown = 0;
    window.setModalRunner([&](QDialog& d) {
        if (++optionsShown > 2) fail("The Options dialog does not close with OK on valid entries.", prompts);
        return answerOptions(d);
    });
    if (!window.OnInitDialog()) fail(which, prompts);
    const int64_t wanted = int64_t{state.settings.Period} * state.settings.SampleRate;
    if (state.store.main().length != wanted || wanted <= 0) fail("The Main Buffer does not fit the settings.", prompts);
    window.shutdown(0);
    return optionsShown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    application();
    static const TempDir dir;
    std::error_code ignored;
    std::filesystem::remove(dir / "pingvale.ini.bad", ignored);
    writeFile(dir / "pingvale.ini", std::string(reinterpret_cast<const char*>(data), size));
    startOnce(dir, "The start ended on the file given.");
    const std::string written = readFile(dir / "pingvale.ini");
    if (startOnce(dir, "The start ended on the file the first start wrote.") != 0) {
        std::fprintf(stderr, "%s", written.c_str());
        std::fprintf(stderr, "\nThe file the first start wrote leads into the Options dialog again.\n");
        std::abort();
    }
    return 0;
}
