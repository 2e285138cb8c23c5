#pragma once

#include "app/app_state.h"
#include "app/control_ids.h"
#include "app/local_time.h"
#include "app/modal_guard.h"
#include "view/view_layers.h"
#include "view/wave_view_state.h"

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class RequestScrollBar;
class AudioBackend;
class SoundEngine;
class SoundEvents;
class SerialLines;
class RigController;
class ClockHealthWatch;
class SecondBoundaryTimer;
struct PttOutcome;
class Mixer;
class ToolLauncher;
class QDialog;
class PingsController;
class ExchangeController;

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
    ModalGuard& prompts() { return modal_; }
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
    void composeView(bool allThumbnails = true);
    void createViewSurfaces();
    void createViewBrushes();
    void updateViewOnTick();
    void syncViewScrollBar();
    void resetLastDrawnPos();  // at every start and stop of the recording
    void showWindowPicture();  // a shown or restored window draws afresh

    // Wave view mouse, in client pixels.
    void OnLButtonDown(QPoint at);
    void OnLButtonUp(QPoint at);
    void OnRButtonDown(QPoint at);
    void OnRButtonUp(QPoint at);
    void OnRButtonDblClk(QPoint at);
    void OnMButtonDown(QPoint at);
    void OnMouseMove(QPoint at, bool left, bool right);
    void OnMouseWheel(int delta, bool shift);

    // Scroll bars and sliders of the panel, by request code (0..8 and beyond).
    void OnHScroll(int request, int thumb, Ctl scrollBar);
    void OnVScroll(int request, int thumb, Ctl scrollBar);
    RequestScrollBar* scrollBar(Ctl id) const;
    void OnZoomOff();
    void OnZoomIn();
    bool hotkeysAllowed() const;

    // Main timer (100 ms) and the clock.
    void onMainTimer();
    void secondTick(int fromTimer);
    void startMainTimer();
    void stopMainTimer();
    void setClockSource(std::function<LocalTime()> clock) { clock_ = std::move(clock); }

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

    // WAV files.
    void OnOpen();
    void OnSaveAs();

    // Signal analysis: decoding, the Analyze trace and the Decode settings;
    // the live ping search, the Pings window and the ticks of the view.
    PingsController& pings() { return *pings_; }
    ExchangeController& exchange() { return *exchange_; }
    void OnDecode();
    void OnAnalyze();
    void OpenDecodeSettings(bool fromButton);

    // Transmit: texts, sending, PTT and the two toggles.
    void OnSendText(int n);
    void OnTune();
    void OnSendStop();
    void OnGenerateTxTexts();
    void showTxTexts();
    void OnTextsToggle();
    void selectTxText(int n);
    void clearTxSelection();
    void enableMainControls();
    void OnAutoPeriod();
    void OnPttActive();

    // Keyboard commands and the focus holder; Enter keeps the block.
    void keepBlockInEmptyBuffer();
    void registerHotkeys();
    void releaseHotkeys();
    bool hotkeysRegistered() const;
    bool inMenuLoop() const;
    void editFocusGained();
    void editFocusLost();

    // Buffer editing.
    void OnCrop();
    void OnCut();
    void OnCopyButton(int n);
    void copyToBuffer(int n);

    // Settings dialogs. runOptions returns 1 when cancelled, 0 after OK; at
    // start-up the file is written by OK only, and Cancel goes back in memory.
    int runOptions(bool atStart = false);
    void OnColors();
    void OnChangeVolume();
    // How dialogs run modally (exec) and where serial ports are listed; tests fake both.
    using ModalRunner = std::function<int(QDialog&)>;
    void setModalRunner(ModalRunner run) { runModal_ = std::move(run); }
    int runModal(QDialog& dialog);
    void setSerialPortRoot(std::filesystem::path root) { serialPortRoot_ = std::move(root); }

    // Mixer and external tools. applyMixerOrExit returns false when the
    // mixer failed and the program is ending.
    bool applyMixerOrExit();
    void OnMuteToggle();
    void OpenMixerSettings();

    // Platform seams besides the sound card. The program sets the real ones;
    // tests set fakes. Unset means: no such device on this machine.
    void setSerialLines(SerialLines& lines);
    void setMixer(Mixer& mixer) { mixer_ = &mixer; }
    void setToolLauncher(ToolLauncher& launcher) { launcher_ = &launcher; }
    // Where the program file is, to find the installed manual from.
    void setProgramDir(const std::filesystem::path& dir) { programDir_ = dir; }

    // The rig, the other keyings and the clock's health, with their seams.
    RigController& rig() { return *rig_; }
    ClockHealthWatch& clockHealth() { return *clockHealth_; }

    // Message box of the main window, captioned with the program's name.
    void showMessage(const std::string& text, const std::string& detail = {});

    // The window thread's waits of the transmit side (TXDelay, port retries);
    // tests replace them.
    void setSleepFunction(std::function<void(int ms)> sleep) { sleepMs_ = std::move(sleep); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void connectBufferCommands();
    void showClearedActiveBuffer();
    void connectFileCommands();
    void connectAnalysisCommands();
    void connectSoundCommands();
    bool startSoundDevices();
    bool startSoundObjects();
    void startWorkers();
    void stopSoundWorkers();
    void releaseSoundObjects();
    void startPlayback(int32_t state, int32_t start, const char* deviceMessage);
    void showPlaybackStopped();
    void OnCancel();
    void OnAbout();
    void setPressed(Ctl id, bool pressed);
    void setCaption(Ctl id, const QString& caption);
    void setMenuEnabled(int id, bool enabled);
    void connectViewControls();
    void setPickAt(QPoint at);
    void setBlockAt(QPoint at, bool first);
    void onViewScroll(int request, int thumb);
    void onZoomScroll(int request, int thumb);
    void onSettingsSlider(Ctl id, int request, int thumb);
    void showSlider(Ctl id);
    void setLabel(Ctl id, const std::string& text);
    void connectSettingsDialogs();
    void startSecondTimer();  // the per-second work at the second itself

    // Keyboard commands (main_window_keys.cpp) and the editing buttons.
    friend class HotkeyFilter;
    void connectKeyCommands();
    void connectEditingCommands();
    std::optional<int> hotkeyFor(const QWidget* receiver, const QKeyEvent& key) const;
    void dispatchHotkey(int id);
    bool editHasFocus() const;
    void markSpaceBlock();
    void stopForEdit();
    void applyEdit(bool succeeded);
    bool hotkeysRegistered_ = false;
    bool editKeysRegistered_ = false;
    bool inMenuLoop_ = false;

    // Mixer and external tools (main_window_mixer.cpp).
    void connectMixerCommands();
    void scanAndPickMixerLines();
    void rememberMixerAtStart();
    bool startMixer();
    void restoreMixerAtExit();
    void reapplyMixerLevels();
    void openVolumeControl(bool recording);
    void OnManual();

    AppState& state_;
    ModalGuard modal_;  // every box and dialog of the window is open under it
    Prompts& prompts_;  // modal_
    AudioBackend& audio_;
    std::unique_ptr<SoundEvents> soundEvents_;  // outlives the engine's threads
    std::unique_ptr<SoundEngine> soundEngine_;
    std::map<int, QWidget*> controls_;
    std::map<int, QAction*> commands_;
    ViewLayers layers_;
    QWidget* waveView_ = nullptr;
    QWidget* clockPanel_ = nullptr;
    WaveViewState view_;
    QTimer* mainTimer_ = nullptr;
    int32_t lastClockSecond_ = 0;
    std::function<LocalTime()> clock_ = currentLocalTime;
    SecondBoundaryTimer* secondTimer_ = nullptr;
    ClockHealthWatch* clockHealth_ = nullptr;
    bool shutDown_ = false;
    RigController* rig_ = nullptr;
    Mixer* mixer_ = nullptr;
    ToolLauncher* launcher_ = nullptr;
    ModalRunner runModal_;
    std::filesystem::path serialPortRoot_ = "/sys/class/tty";

    // Transmit side: texts and their edits, sending, PTT, the scheduler.
    void connectTransmitCommands();
    void connectTextEdits();
    void storeEditedText(int id);
    void keepTextBeingEdited();  // at a saving shutdown
    bool checkTxTemplates();
    bool prepareTransmit();
    bool beginTransmit(bool makeDevice);
    void pttOn();
    void pttOff();
    void reportPttFailure(const PttOutcome& failure);
    void moveLineInSlider();
    bool giveBackLineInLevel();
    void runScheduler(const LocalTime& now);
    void endTransmitAtShutdown();
    int32_t secondsPastTheHour() const;
    std::unique_ptr<QObject> editFocusFilter_;  // goes before the edits it watches
    std::function<void(int ms)> sleepMs_;
    int32_t lastPeriodIndex_ = -1;
    std::filesystem::path programDir_;
    std::unique_ptr<PingsController> pings_;  // its window goes before the main window
    std::unique_ptr<ExchangeController> exchange_;  // after pings_, whose list it follows

    friend class MainWindowLayout;
};
