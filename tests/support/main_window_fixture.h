#pragma once

#include "app/app_state.h"
#include "app/main_window.h"
#include "sound/test_audio_backend.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// Lets the window thread handle what timers and workers posted until `done`
// holds; false when ten seconds pass first.
bool waitFor(const std::function<bool()>& done);
// The same with a time limit of its own, for real sound that takes its time.
bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

class QDialog;

// The settings dialogs' answer unless a test sets its own: the Options
// dialog that a start without a settings file shows gets "Set for EU" and
// OK; every other dialog is cancelled.
int answerFirstStartOptions(QDialog& dialog);

// The real main window in a fresh working directory, driven by number.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Runs the start-up sequence; true when the window came up.
    bool start();

    void click(Ctl id);
    void trigger(Cmd id);
    QString caption(Ctl id) const;
    QString labelText(Ctl id) const;
    bool enabled(Ctl id) const;
    bool enabled(Cmd id) const;
    bool pressed(Ctl id) const;

    TempDir dir;
    ScriptedPrompts prompts;
    AppState state;
    TestAudioBackend audio;  // the sound card, driven by the test's clock
    std::unique_ptr<CMainDlg> window;
};
