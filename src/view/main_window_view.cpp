// Wave view drawing on the main window: the layers come from the renderer,
// the window shows them and keeps the panel's texts and scroll bars.
#include "analysis/pings_controller.h"
#include "app/main_window.h"
#include "view/band_controller.h"
#include "view/client_area.h"
#include "view/panel_texts.h"
#include "view/request_scroll_bar.h"
#include "view/wave_geometry.h"
#include "view/wave_render.h"

#include <QLabel>
#include <QLineEdit>

void CMainDlg::createViewSurfaces() {
    view_.fonts = createViewFonts();
    // The opaque layers start black; the strip layer and the clock overlay start transparent.
    layers_.waveLayer.fill(Qt::black);
    layers_.viewLayer.fill(Qt::black);
    layers_.stripLayer.fill(Qt::transparent);
    layers_.clockLayer.fill(Qt::black);
    layers_.clockOverlay.fill(Qt::transparent);
    for (Ctl id : {Ctl::PlaySpeedLabel, Ctl::PlayToneLabel, Ctl::DecodeSpeedLabel, Ctl::TxSpeedLabel,
                   Ctl::TxToneLabel, Ctl::MyCall, Ctl::ToRadio, Ctl::Report}) {
        // The value labels and the three text fields all share the view's label font.
        control(id)->setFont(view_.fonts.label);
    }
}

void CMainDlg::createViewBrushes() { view_.brushes = ::createViewBrushes(state_.settings); }

void CMainDlg::drawWave() {
    const BufferStore& store = state_.store;
    if (store.hasActive()) {
        // Only the wave layer is redrawn here, at the settings' pixel density. The band controller
        // is told afterwards, and composeView then assembles the picture.
        drawWaveLayer(layers_.waveLayer, store.active(), state_.settings.PixelDensity, view_.brushes,
                      waveStyleOf(state_.settings));
    }
    if (view_.band) view_.band->bufferDrawn();
    composeView();
}

void CMainDlg::composeView(bool allThumbnails) {
    // The layers are recomposed with the ping starts now in view. During playback the position
    // label follows PlayShownPos, and then the strip and the wave view are repainted.
    composeViewLayers(layers_, state_, view_.brushes, view_.fonts.overlay, pings_->pingStartsInView(),
                      allThumbnails);
    const BufferStore& store = state_.store;
    if (state_.PlayState != 0 && store.hasActive()) {
        setLabel(Ctl::PosLabel, positionText(state_.PlayShownPos, store.active().length));
    }
    static_cast<ClientArea*>(centralWidget())->updateStrip();
    waveView_->update();
}

void CMainDlg::updateViewOnTick() {
    // The renderer decides on each tick what has changed, and the window acts only on the flags it
    // returns. When it composes, it passes false for allThumbnails.
    const ViewTickResult r = ::updateViewOnTick(layers_, state_, view_.tick, view_.brushes);
    if (r.showCapturePos)
        setLabel(Ctl::PosLabel, positionText(state_.CaptureWritePos, state_.store.main().length));
    if (r.syncScrollBar) syncViewScrollBar();
    if (r.compose) composeView(false);
}

void CMainDlg::resetLastDrawnPos() { view_.tick.lastDrawnPos = 0; }

void CMainDlg::syncViewScrollBar() {
    BufferStore& store = state_.store;
    if (!store.hasActive()) return;
    SampleBuffer& b = store.active();
    // The view is clamped before the bar's page and position are taken from it.
    clampView(b);
    RequestScrollBar* bar = scrollBar(Ctl::ViewScroll);
    bar->setScrollRange(1, viewScrollRange, viewScrollPage(b));
    bar->setScrollPosition(viewScrollPosition(b));
}

void CMainDlg::refreshPanel() {
    if (view_.band) view_.band->followSettings();
    // Every bound slider is shown again from Settings, and then the zoom bar, the view bar and the
    // labels are set from the active buffer.
    for (Ctl id : {Ctl::PlaySpeedSlider, Ctl::PlayToneSlider, Ctl::RecVolSlider, Ctl::VolSlider,
                   Ctl::TxSpeedSlider, Ctl::DecodeSpeedSlider, Ctl::TxToneSlider}) {
        showSlider(id);
    }
    const BufferStore& store = state_.store;
    if (store.hasActive()) {
        const SampleBuffer& b = store.active();
        RequestScrollBar* zoom = scrollBar(Ctl::ZoomScroll);
        zoom->setScrollRange(1, zoomLimit);
        zoom->setScrollPosition(b.zoom);
        syncViewScrollBar();
        // The position label shows the play position during playback, or else the capture position
        // while recording. When idle it keeps whatever the mouse last set.
        if (state_.PlayState != 0) {
            setLabel(Ctl::PosLabel, positionText(state_.PlayShownPos, b.length));
        } else if (state_.RecordState != 0) {
            setLabel(Ctl::PosLabel, positionText(state_.CaptureWritePos, b.length));
        }
        setLabel(Ctl::PickLabel, pickText(b));
        setLabel(Ctl::BlockLabel, blockText(b));
        setLabel(Ctl::ViewLabel, viewText(b));
        setLabel(Ctl::ZoomLabel, zoomText(b));
    }
    updateControls();
    returnFocus();
}

void CMainDlg::showWindowPicture() {
    // Nothing is drawn once shutdown has begun.
    if (shutDown_) return;
    drawWave();
    secondTick(0);
    returnFocus();
}

void CMainDlg::setLabel(Ctl id, const std::string& text) {
    // This assumes the control for id is a QLabel.
    static_cast<QLabel*>(control(id))->setText(QString::fromStdString(text));
}

RequestScrollBar* CMainDlg::scrollBar(Ctl id) const { return static_cast<RequestScrollBar*>(control(id)); }
