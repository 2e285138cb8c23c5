// File menu: Open and Save As of WAV files.
#include "app/main_window.h"
#include "buffers/file_naming.h"
#include "buffers/sound_file.h"
#include "buffers/wav_file.h"

#include <QAction>
#include <filesystem>

void CMainDlg::connectFileCommands() {
    connect(menuCommand(Cmd::Open), &QAction::triggered, this, &CMainDlg::OnOpen);
    connect(menuCommand(Cmd::SaveAs), &QAction::triggered, this, &CMainDlg::OnSaveAs);
}

void CMainDlg::OnOpen() {
    // Hotkeys stay released while the file dialog is open and are registered again at the end.
    releaseHotkeys();
    // Playback stops before a buffer may be replaced.
    if (state_.PlayState != 0) OnStop();
    Settings& s = state_.settings;
    const std::optional<std::string> path = prompts_.openFileName(s.FileDir);
    // The target buffer is chosen even if the dialog is cancelled, but it is used only when a path
    // was chosen.
    const int target = openTargetBuffer(state_.store);
    if (path) {
        // The folder is remembered even if loading then fails.
        s.FileDir = folderOfChosenFile(*path);
        const std::string message =
            loadSoundFile(*path, s.SampleRate, int64_t{s.Period} * s.SampleRate, state_.store.buffers[target]);
        if (!message.empty()) showMessage(message);
        // The target is selected even when a message was shown.
        selectBuffer(target);
    }
    updateTitle();
    updateControls();
    registerHotkeys();
}

void CMainDlg::OnSaveAs() {
    // Left released on "nothing in buffer": the timer takes them back.
    releaseHotkeys();
    SampleBuffer& b = state_.store.active();
    // Counting happens before the dialog opens, so an empty buffer never opens it.
    const int32_t count = savedSampleCount(b);
    if (count == 0) {
        showMessage(nothingInBuffer);
        return;
    }
    Settings& s = state_.settings;
    // A buffer that was saved or loaded before suggests its own name again.
    const std::string suggestion = suggestedFileName(s.FileDir, s.ToRadio, today(), b.name);
    if (const std::optional<std::string> path = prompts_.saveFileName(s.FileDir, suggestion)) {
        s.FileDir = folderOfChosenFile(*path);
        if (writeWavFile(*path, b.data.get(), count, s.SampleRate)) {
            // The buffer takes the saved file's name, which appears in the title and in the next
            // suggestion.
            b.name = std::filesystem::path(*path).filename().string();
        } else {
            showMessage(wavCannotCreate);
        }
    }
    updateTitle();
    updateControls();
    registerHotkeys();
}
