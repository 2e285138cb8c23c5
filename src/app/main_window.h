#pragma once

#include "app/app_state.h"
#include "app/control_ids.h"
#include "app/prompts.h"
#include "view/view_layers.h"

#include <QMainWindow>
#include <map>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class AudioBackend;
class SoundEngine;
class SoundEvents;

// The main window. Its handlers stay short: they call the logic of the
// subsystem folders and set captions. Handlers of each subsystem live in
// their own main_window_*.cpp file.
class CMainDlg : public QMainWindow {
    Q_OBJECT

public:
    CMainDlg(AppState& state, Prompts& prompts, AudioBackend& audio, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The start-up sequence. False when it ended in `shutdown`; the window
    // must then not be shown.
    bool OnInitDialog();
    void shutdown(int save);
    bool hasShutDown() const { return shutDown_; }

    // Controls and menu commands by their resource numbers.
    QWidget* control(int id) const;
    QWidget* control(Ctl id) const { return control(ctl(id)); }
    QAbstractButton* button(Ctl id) const;
    QAction* menuCommand(int id) const;
    QAction* menuCommand(Cmd id) const { return menuCommand(cmd(id)); }
    QWidget* waveViewArea() const { return waveView_; }
    QWidget* clockArea() const { return clockPanel_; }

    AppState& state() { return state_; }
    ViewLayers& layers() { return layers_; }
    Prompts& prompts() { return prompts_; }
    AudioBackend& audio() { return audio_; }

    // Settings (file and defaults), with their messages.
    int loadSettings();
    int saveSettings();
    void setDefaultSettings();

    // Buffer store.
    void resizeLoopBuffer(int32_t oldRate, int32_t newRate);
    void selectBuffer(int n);
    void clearBuffer(int n);
    void clearAllBuffers();

    // Derived control states, title, focus.
    void updateControls();
    void updateDecodeMenu();
    void updateTitle();
    void returnFocus(bool alsoFromEdit = false);

    // Drawing entry points of the wave view.
    void drawWave();
    void refreshPanel();
    void composeView();
    void resetLastDrawnPos();  // at every start and stop of the recording

    // Main timer (100 ms).
    void startMainTimer();
    void stopMainTimer();

    // Toggles shown on their buttons.
    void OnPlayPlus();
    void OnTonePlus();
    void OnFollow();
    void showStartFirst();
    void showPttActive();
    void showAutoPeriod();
    void showCallFields();

    // Sound commands. OnStop waits until the playback worker is idle.
    void OnRecord();
    void OnPlay();
    void OnPick();
    void OnStop();

    // Message box of the main window, captioned with the program's name.
    void showMessage(const std::string& text, const std::string& detail = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void connectBufferCommands();
    void connectSoundCommands();
    bool startSoundDevices();
    bool startSoundEngine();
    void stopSoundWorkers();
    void releaseSoundObjects();
    void startPlayback(int32_t state, int32_t start, const char* deviceMessage);
    void showPlaybackStopped();
    void OnCancel();
    void OnAbout();
    void setPressed(Ctl id, bool pressed);
    void setCaption(Ctl id, const QString& caption);
    void setMenuEnabled(int id, bool enabled);

    AppState& state_;
    Prompts& prompts_;
    AudioBackend& audio_;
    std::unique_ptr<SoundEvents> soundEvents_;  // outlives the engine's threads
    std::unique_ptr<SoundEngine> soundEngine_;
    std::map<int, QWidget*> controls_;
    std::map<int, QAction*> commands_;
    ViewLayers layers_;
    QWidget* waveView_ = nullptr;
    QWidget* clockPanel_ = nullptr;
    bool shutDown_ = false;

    friend class MainWindowLayout;
};
