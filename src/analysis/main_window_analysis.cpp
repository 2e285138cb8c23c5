// Decode, Analyze and the Decode settings dialog on the main window.
#include "analysis/analysis_pictures.h"
#include "analysis/analyze_trace.h"
#include "analysis/decode_dialog.h"
#include "analysis/morse_decoder.h"
#include "analysis/pings_controller.h"
#include "app/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <new>

namespace {

// The aggregate fills sampleRate, speed, frequency and width in that order, so the settings must
// stay listed in it.
DecodeParameters decodeParameters(const Settings& s) {
    return {s.SampleRate, s.DecodeSpeed, s.DecodeFreq, s.DecodeWidth};
}

}  // namespace

// The settings button passes true so that focus goes back after the dialog; the menu command
// leaves focus alone.
void CMainDlg::connectAnalysisCommands() {
    connect(button(Ctl::Decode), &QAbstractButton::clicked, this, &CMainDlg::OnDecode);
    connect(menuCommand(Cmd::DecodeMenu), &QAction::triggered, this, &CMainDlg::OnDecode);
    connect(button(Ctl::Analyze), &QAbstractButton::clicked, this, &CMainDlg::OnAnalyze);
    connect(button(Ctl::DecodeSettings), &QAbstractButton::clicked, this,
            [this] { OpenDecodeSettings(true); });
    connect(menuCommand(Cmd::DecodeSettings), &QAction::triggered, this,
            [this] { OpenDecodeSettings(false); });
}

void CMainDlg::OnDecode() {
    // An empty buffer gives nothing to decode: focus goes back and nothing changes.
    const SampleBuffer& b = state_.store.active();
    if (!b.holdsSamples()) {
        returnFocus();
        return;
    }
    const Settings& s = state_.settings;
    // Draws the decoding's progress over the wave view in the wave's line and pick colours.
    OverlayTrace trace(layers_.decodeOverlay, waveViewArea(), colorFromSetting(s.WaveLine),
                       colorFromSetting(s.WavePick));
    const DecodeResult r = decodeBuffer(b, decodeParameters(s), &trace);
    layers_.decodeOverlayEnded = true;  // the progress stays until the next redraw
    // A memory failure shows a message and leaves the result menu item and the pings list as they
    // were.
    switch (r.status) {
        case DecodeStatus::NoEnvelopeMemory:
        case DecodeStatus::NoTextMemory:
            showMessage("Not enoght memory");
            return;
        case DecodeStatus::NoElementMemory:
            showMessage("Not enought memory");
            return;
        case DecodeStatus::Done:
            break;
    }
    // The decoded text becomes the result menu item's label, in brackets, and the item is enabled;
    // the pings controller is given the same text.
    QAction* result = menuCommand(Cmd::DecodeResult);
    result->setText(QString::fromStdString(bracketed(r.text)));
    result->setEnabled(true);
    menuBar()->update();
    pings_->decoded(r.text);
    returnFocus();
}

void CMainDlg::OnAnalyze() {
    const SampleBuffer& b = state_.store.active();
    if (!b.holdsSamples()) {
        composeView();
        returnFocus();
        return;
    }
    const Settings& s = state_.settings;
    const AnalysisRange range = analysisRange(b);
    ToneEnvelope e;
    // The overlay trace lives only inside the try, so the overlay is marked ended on both the
    // failing path and the normal one.
    try {
        OverlayTrace trace(layers_.decodeOverlay, waveViewArea(), colorFromSetting(s.WaveLine),
                           colorFromSetting(s.WavePick));
        e = analyzeEnvelope(b, range, decodeParameters(s), &trace);
    } catch (const std::bad_alloc&) {
        layers_.decodeOverlayEnded = true;
        showMessage("Not enoght memory!");
        return;
    }
    layers_.decodeOverlayEnded = true;
    // Paints the envelope on the wave layer in the Analyze colour over the wave background;
    // composeView then shows it.
    drawAnalyzeTrace(layers_.waveLayer, b, range, e, colorFromSetting(s.WaveBk),
                     colorFromSetting(s.WaveAnalyze));
    composeView();
    returnFocus();
}

void CMainDlg::OpenDecodeSettings(bool fromButton) {
    // Hotkeys are released while the modal dialog is open and registered again after it closes.
    releaseHotkeys();
    // Saving first means a cancelled dialog is undone by loading the saved settings back; an
    // accepted one is saved again with its changes.
    saveSettings();
    CDecodeDlg dialog(state_, this);
    if (dialog.exec() == QDialog::Accepted) {
        saveSettings();
    } else {
        loadSettings();
    }
    registerHotkeys();
    if (fromButton) returnFocus();
}
