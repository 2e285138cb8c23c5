// Sound handlers of the main window: Record, Play, Pick and Stop, the sound
// devices at start-up, and what the workers report.
#include "analysis/pings_controller.h"
#include "app/main_window.h"
#include "view/band_controller.h"
#include "sound/playback_generator.h"
#include "sound/sound_devices.h"
#include "sound/sound_engine.h"
#include "view/wave_geometry.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <algorithm>

namespace {

// Hands the workers' reports to the window thread; the worker never waits.
class WindowSoundEvents : public SoundEvents {
public:
    explicit WindowSoundEvents(CMainDlg& window) : window_(window) {}

    void recordingEnded() override {
        post([](CMainDlg& w) {
            if (w.state().RecordState == 1) return;  // a new recording has begun since
            w.button(Ctl::Record)->setText("&Record");
            w.button(Ctl::Record)->setChecked(false);
        });
    }

    void playbackEnded() override {
        post([](CMainDlg& w) {
            if (w.state().PlayState != 0) return;
            w.OnStop();
        });
    }

    // Sending stopped after an output error: unkey and put the captions back,
    // unless a new send has begun since.
    void transmitEnded() override {
        post([](CMainDlg& w) {
            const int32_t tx = w.state().TxState;
            if (w.hasShutDown() || tx == -100 || (tx >= 1 && tx <= 10)) return;
            w.OnSendStop();
        });
    }

    void workerFailed(const std::string& text, const std::string& reason) override {
        post([text, reason](CMainDlg& w) { w.prompts().message(text, "Error", reason); });
    }

private:
    template <typename F>
    void post(F work) {
        CMainDlg* w = &window_;
        QMetaObject::invokeMethod(
            w, [w, work] { work(*w); }, Qt::QueuedConnection);
    }

    CMainDlg& window_;
};

// Device messages go to the main window's message box, reason as detail.
ShowSoundMessage messagesOf(CMainDlg& w) {
    return [&w](const std::string& text, const std::string& reason) { w.showMessage(text, reason); };
}

}  // namespace

void CMainDlg::connectSoundCommands() {
    soundEvents_ = std::make_unique<WindowSoundEvents>(*this);
    soundEngine_ = std::make_unique<SoundEngine>(state_, audio_, *soundEvents_);
    // A click flips a checkable button by itself; the handler decides its look.
    connect(button(Ctl::Record), &QAbstractButton::clicked, this, [this] {
        OnRecord();
        if (!shutDown_) setPressed(Ctl::Record, state_.RecordState == 1);
    });
    connect(button(Ctl::Play), &QAbstractButton::clicked, this, [this] {
        OnPlay();
        if (!shutDown_) setPressed(Ctl::Play, state_.PlayState == 1);
    });
    connect(button(Ctl::Pick), &QAbstractButton::clicked, this, [this] {
        OnPick();
        if (!shutDown_) setPressed(Ctl::Pick, state_.PlayState == 2);
    });
    connect(button(Ctl::Stop), &QAbstractButton::clicked, this, &CMainDlg::OnStop);
}

// Start-up steps of the sound engine before the settings are read: the
// capture device, then the rates that work alone and beside playback.
bool CMainDlg::startSoundDevices() {
    const ShowSoundMessage show = messagesOf(*this);
    SoundState& sound = state_.sound;
    if (checkCaptureDevice(audio_, show) != 0 || probeHalfDuplex(audio_, sound, show) != 0 ||
        probeFullDuplex(audio_, sound, show) != 0) {
        shutdown(0);
        return false;
    }
    state_.settings.FullDuplex = sound.fullDuplexCapable ? 1 : 0;
    return true;
}

// Start-up, once the settings stand: the sound objects.
bool CMainDlg::startSoundObjects() {
    if (createSoundDevices(audio_, state_.settings, messagesOf(*this)) != 0) {
        showMessage("Sound initialization failed. Program will exit.");
        shutdown(1);
        return false;
    }
    return true;
}

void CMainDlg::startWorkers() {
    state_.TxState = 0;
    soundEngine_->startWorkers();
}

// Shutdown: the workers end before the objects they use go.
void CMainDlg::stopSoundWorkers() { soundEngine_->quitWorkers(); }

void CMainDlg::releaseSoundObjects() { releaseSoundDevices(audio_); }

void CMainDlg::OnRecord() {
    resetLastDrawnPos();
    stopMainTimer();
    Settings& s = state_.settings;
    if (state_.RecordState == 0) {
        state_.LastActionSecond = secondsPastTheHour();
        OnSendStop();
        if (state_.store.activeIndex != mainBufferIndex) selectBuffer(mainBufferIndex);
        if (s.FullDuplex == 0) OnStop();
        // A missing sound server is shown and Record stays up: the operator
        // may start the server and press Record again.
        if (!pairNeedsMaking(audio_, SoundPair::Capture, s) ||
            createCapturePair(audio_, s.SampleRate, messagesOf(*this)) == 0) {
            state_.CaptureWritePos = 0;
            state_.RecordState = 1;
            pings_->recordingStarted();
            setCaption(Ctl::Record, "*&Record*");
            setPressed(Ctl::Record, true);
        }
    } else if (state_.RecordState == 1) {
        state_.RecordState = -1;
        soundEngine_->waitForAnswer(state_.RecordState);
        pings_->recordingStopped();
        view_.band->recordingStopped();
        setCaption(Ctl::Record, "&Record");
        setPressed(Ctl::Record, false);
        state_.CaptureWritePos = 0;
        if (s.FullDuplex == 0) releasePair(audio_, SoundPair::Capture);
    }
    drawWave();
    startMainTimer();
    returnFocus();
}

void CMainDlg::startPlayback(int32_t playState, int32_t start, const char* deviceMessage) {
    OnStop();
    const Settings& s = state_.settings;
    if (pairNeedsMaking(audio_, SoundPair::Playback, s) &&
        createOutputPair(audio_, SoundPair::Playback, s.SampleRate, deviceMessage,
                         "CreateSoundBuffer failed (Play)", messagesOf(*this)) != 0) {
        returnFocus();
        return;
    }
    if (playState == 1) state_.PlayShownPos = start;
    fillPlayback(state_, nullptr, start);
    state_.PlayState = playState;
    const Ctl id = playState == 1 ? Ctl::Play : Ctl::Pick;
    setCaption(id, playState == 1 ? "* &Play *" : "* P&ick *");
    setPressed(id, true);
    returnFocus();
}

void CMainDlg::OnPlay() {
    const SampleBuffer& b = state_.store.active();
    const bool blockVisible = b.hasBlock() && b.viewStart <= b.blockStart && b.blockStart <= viewEnd(b);
    startPlayback(1, blockVisible ? b.blockStart : b.viewStart, "Cannot open the output device (Play3)");
}

void CMainDlg::OnPick() {
    startPlayback(2, state_.store.active().pickPos, "Cannot open the output device (Play4)");
}

void CMainDlg::OnStop() {
    const Settings& s = state_.settings;
    if (s.FullDuplex == 0 && state_.RecordState == 1) OnRecord();
    if (shutDown_) return;
    state_.PlayState = -1;
    soundEngine_->waitForAnswer(state_.PlayState);
    showPlaybackStopped();
    if (s.FullDuplex == 0) releasePair(audio_, SoundPair::Playback);
    composeView();
    returnFocus();
}

void CMainDlg::showPlaybackStopped() {
    state_.PlayShownPos = 0;
    setCaption(Ctl::Play, "&Play");
    setCaption(Ctl::Pick, "P&ick");
    setPressed(Ctl::Play, false);
    setPressed(Ctl::Pick, false);
}
