// The mouse on the main window: the left button marks a block, the right one
// the pick, the middle one and right clicks beside the view switch the
// playback toggles, the wheel scrolls and zooms.
#include "app/main_window.h"
#include "view/panel_texts.h"
#include "view/wave_geometry.h"

namespace {

// The view from column 1 on and everything to its right.
bool inViewHitArea(QPoint p) { return p.x() > 170 && p.x() < 720 && p.y() > 40 && p.y() < 213; }

// The background round the playback sliders and buttons.
bool inPanelHitArea(QPoint p) { return p.x() >= 1 && p.x() <= 170 && p.y() >= 40 && p.y() <= 173; }

bool activeIsValid(const BufferStore& store) { return store.hasActive(); }

}  // namespace

void CMainDlg::setPickAt(QPoint at) {
    if (!activeIsValid(state_.store)) return;
    SampleBuffer& b = state_.store.active();
    if (!b.holdsSamples() || !(inViewHitArea(at) || view_.dragActive) || at.x() == view_.lastMouseX) return;
    b.pickPos = sampleAt(b, at.x());
    if (state_.PlayState == 2) OnPick();
    refreshPanel();
    composeView();
    updateControls();
    view_.lastMouseX = at.x();
}

void CMainDlg::setBlockAt(QPoint at, bool first) {
    if (!activeIsValid(state_.store)) return;
    SampleBuffer& b = state_.store.active();
    if (!b.holdsSamples() || !(inViewHitArea(at) || view_.dragActive) || at.x() == view_.lastMouseX) return;
    b.blockEnd = sampleAt(b, at.x());
    if (first) b.blockStart = b.blockEnd;
    refreshPanel();
    composeView();
    updateControls();
    view_.lastMouseX = at.x();
}

void CMainDlg::OnLButtonDown(QPoint at) {
    if (inViewHitArea(at)) {
        view_.lastMouseX = -1;
        view_.dragActive = true;
        setBlockAt(at, true);
    }
    returnFocus();
}

void CMainDlg::OnLButtonUp(QPoint at) {
    if (view_.dragActive && activeIsValid(state_.store)) {
        if (inViewHitArea(at)) setBlockAt(at, false);
        SampleBuffer& b = state_.store.active();
        // A click without moving removes the block.
        if (b.blockStart == b.blockEnd) b.blockStart = b.blockEnd = 0;
        view_.dragActive = false;
    }
    refreshPanel();
    composeView();
    updateControls();
}

void CMainDlg::OnRButtonDown(QPoint at) {
    if (inViewHitArea(at)) {
        view_.dragActive = true;
        view_.lastMouseX = -1;
        setPickAt(at);
    }
    if (inPanelHitArea(at)) {
        OnPlayPlus();
        OnTonePlus();
        view_.dragActive = false;
    }
}

void CMainDlg::OnRButtonUp(QPoint at) {
    if (view_.dragActive) {
        if (inViewHitArea(at)) setPickAt(at);
        view_.dragActive = false;
    }
    updateControls();
}

void CMainDlg::OnRButtonDblClk(QPoint at) {
    if (!inPanelHitArea(at)) return;
    OnPlayPlus();
    OnTonePlus();
    view_.dragActive = false;
}

void CMainDlg::OnMButtonDown(QPoint) {
    OnPlayPlus();
    OnTonePlus();
}

void CMainDlg::OnMouseMove(QPoint at, bool left, bool right) {
    if (view_.dragActive) {
        if (right) setPickAt(at);
        if (left) setBlockAt(at, false);
    }
    const BufferStore& store = state_.store;
    if (!activeIsValid(store)) return;
    const bool idle =
        state_.PlayState == 0 && (state_.RecordState == 0 || store.activeIndex != mainBufferIndex);
    if (idle && at.x() >= 170 && at.x() <= 615 && at.y() > 40 && at.y() < 213) {
        const SampleBuffer& b = store.active();
        setLabel(Ctl::PosLabel, positionText(readoutPosition(b, at.x()), b.length));
    }
}

void CMainDlg::OnMouseWheel(int delta, bool shift) {
    if (shift) {
        OnVScroll(static_cast<int>(delta >= 0 ? LineUp : LineDown), 0, Ctl::ZoomScroll);
    } else {
        const ScrollRequest r = delta >= 0 ? ScrollRequest::PageRight : ScrollRequest::PageLeft;
        OnHScroll(static_cast<int>(r), 0, Ctl::ViewScroll);
    }
    // Without QuickView the waveform follows once the wheel has turned, as it
    // does when a click on the scroll bar ends.
    if (state_.settings.QuickView) return;
    const int end = static_cast<int>(ScrollRequest::EndScroll);
    if (shift) {
        OnVScroll(end, 0, Ctl::ZoomScroll);
    } else {
        OnHScroll(end, 0, Ctl::ViewScroll);
    }
}
