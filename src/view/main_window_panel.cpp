// The panel's scroll bars and sliders, the zoom buttons, and when the
// hotkeys may be held.
#include "app/main_window.h"
#include "view/panel_sliders.h"
#include "view/panel_texts.h"
#include "view/request_scroll_bar.h"
#include "view/wave_geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <optional>

namespace {

// Describes one settings slider: its control, its value rules in panel_sliders, the Settings
// member it edits, its label if it has one, and a mixer setting that disables the slider while it
// is zero.
struct SliderBinding {
    Ctl id;
    PanelSlider slider;
    LiveInt Settings::*value;
    std::optional<Ctl> label;      // the value's label, if it has one
    LiveInt Settings::*mixerLine;  // nullptr unless the slider sets a mixer level
};

// bindingOf looks entries up by control. Each entry edits the Settings member named in it. The two
// level sliders have no label and depend on a mixer setting.
const SliderBinding sliderBindings[] = {
    {Ctl::PlaySpeedSlider, PanelSlider::PlaySpeed, &Settings::PlaySpeed, Ctl::PlaySpeedLabel, nullptr},
    {Ctl::PlayToneSlider, PanelSlider::PlayTone, &Settings::PlayTone, Ctl::PlayToneLabel, nullptr},
    {Ctl::TxSpeedSlider, PanelSlider::TxSpeed, &Settings::TXSpeed, Ctl::TxSpeedLabel, nullptr},
    {Ctl::DecodeSpeedSlider, PanelSlider::DecodeSpeed, &Settings::DecodeSpeed, Ctl::DecodeSpeedLabel,
     nullptr},
    {Ctl::TxToneSlider, PanelSlider::TxTone, &Settings::TXTone, Ctl::TxToneLabel, nullptr},
    {Ctl::RecVolSlider, PanelSlider::RecordLevel, &Settings::PlayVol, std::nullopt, &Settings::MixerLineIn},
    {Ctl::VolSlider, PanelSlider::PlaybackLevel, &Settings::RecVol, std::nullopt, &Settings::MixerWaveOut},
};

const SliderBinding* bindingOf(Ctl id) {
    for (const SliderBinding& b : sliderBindings) {
        if (b.id == id) return &b;
    }
    // Controls without a binding, such as the view and zoom bars, get nullptr, and the slider
    // handlers then do nothing.
    return nullptr;
}

std::string sliderText(PanelSlider slider, int32_t value) {
    switch (slider) {
        case PanelSlider::PlaySpeed:
            return slowdownText(value);
        case PanelSlider::PlayTone:
            return playToneText(value);
        case PanelSlider::TxTone:
            return txToneText(value);
        // Speeds, and any slider not listed above, are shown as letters per minute.
        default:
            return speedText(value);
    }
}

bool activeHoldsSamples(const BufferStore& store) {
    return store.hasActive() && store.active().holdsSamples();
}

}  // namespace

void CMainDlg::connectViewControls() {
    // Horizontal bars go to OnHScroll and vertical ones to OnVScroll. These are the same entry
    // points the mouse wheel uses, so both paths share the routing below.
    for (Ctl id : {Ctl::PlaySpeedSlider, Ctl::PlayToneSlider, Ctl::TxSpeedSlider, Ctl::TxToneSlider,
                   Ctl::ViewScroll, Ctl::RecVolSlider, Ctl::DecodeSpeedSlider}) {
        connect(scrollBar(id), &RequestScrollBar::request, this,
                [this, id](ScrollRequest r, int thumb) { OnHScroll(static_cast<int>(r), thumb, id); });
    }
    for (Ctl id : {Ctl::ZoomScroll, Ctl::VolSlider}) {
        connect(scrollBar(id), &RequestScrollBar::request, this,
                [this, id](ScrollRequest r, int thumb) { OnVScroll(static_cast<int>(r), thumb, id); });
    }
    connect(button(Ctl::ZoomOff), &QAbstractButton::clicked, this, &CMainDlg::OnZoomOff);
    connect(button(Ctl::ZoomIn), &QAbstractButton::clicked, this, &CMainDlg::OnZoomIn);
}

void CMainDlg::OnHScroll(int request, int thumb, Ctl scrollBar) {
    // Only the view bar scrolls the wave here; every other horizontal control is treated as a
    // settings slider.
    if (scrollBar == Ctl::ViewScroll) {
        onViewScroll(request, thumb);
    } else {
        onSettingsSlider(scrollBar, request, thumb);
    }
}

void CMainDlg::OnVScroll(int request, int thumb, Ctl scrollBar) {
    // Only the zoom bar changes the zoom here; VolSlider, the other vertical control, is treated
    // as a settings slider.
    if (scrollBar == Ctl::ZoomScroll) {
        onZoomScroll(request, thumb);
    } else {
        onSettingsSlider(scrollBar, request, thumb);
    }
}

void CMainDlg::onViewScroll(int request, int thumb) {
    if (!activeHoldsSamples(state_.store)) return;
    const auto r = static_cast<ScrollRequest>(request);
    scrollView(state_.store.active(), r, thumb);
    refreshPanel();
    // While dragging without QuickView only the panel follows; the wave is redrawn once the scroll
    // ends with EndScroll.
    if (state_.settings.QuickView || r == ScrollRequest::EndScroll) drawWave();
}

void CMainDlg::onZoomScroll(int request, int thumb) {
    if (!activeHoldsSamples(state_.store)) return;
    const auto r = static_cast<ScrollRequest>(request);
    // zoomBy gets the request and thumb together with the zoom bar's maximum.
    zoomBy(state_.store.active(), r, thumb, scrollBar(Ctl::ZoomScroll)->maximum());
    refreshPanel();
    if (state_.settings.QuickView || r == ScrollRequest::EndScroll) drawWave();
    updateControls();
}

void CMainDlg::onSettingsSlider(Ctl id, int request, int thumb) {
    const SliderBinding* b = bindingOf(id);
    if (!b) return;
    Settings& s = state_.settings;
    // A mixer slider whose mixer setting is zero is disabled, and its value is left as it is.
    if (b->mixerLine && s.*(b->mixerLine) == 0) {
        control(id)->setEnabled(false);
        return;
    }
    LiveInt& value = s.*(b->value);
    // The new value is written back to Settings before showSlider reads it to place the thumb and
    // the label. Only mixer sliders then apply the level through applyMixerOrExit.
    value = sliderValueAfter(b->slider, value, static_cast<ScrollRequest>(request), thumb);
    showSlider(id);
    if (b->mixerLine) applyMixerOrExit();
}

void CMainDlg::showSlider(Ctl id) {
    const SliderBinding* b = bindingOf(id);
    if (!b) return;
    const Settings& s = state_.settings;
    RequestScrollBar* bar = scrollBar(id);
    if (b->mixerLine && s.*(b->mixerLine) == 0) {
        bar->setEnabled(false);
        return;
    }
    // The page step and the range are set before the position. The position comes from
    // sliderPosition, so the mirrored sliders stand the right way up.
    const int32_t value = s.*(b->value);
    const SliderRange range = sliderRange(b->slider);
    bar->setPageStep(sliderPageStep(b->slider));
    bar->setScrollRange(range.min, range.max);
    bar->setScrollPosition(sliderPosition(b->slider, value));
    if (b->label) setLabel(*b->label, sliderText(b->slider, value));
}

void CMainDlg::OnZoomOff() {
    // ToBottom with thumb 1 goes through the same zoom path as the bar. That path draws the wave
    // only under QuickView or at EndScroll, which is why the extra draw below is needed.
    onZoomScroll(static_cast<int>(ToBottom), 1);
    // Without QuickView a button press still shows the new view.
    if (!state_.settings.QuickView && activeHoldsSamples(state_.store)) drawWave();
    updateControls();
    returnFocus();
}

void CMainDlg::OnZoomIn() {
    // The view is first narrowed to the block. Then the zoom path runs with a request value one
    // past EndScroll, which refreshes the panel. The wave is drawn here when QuickView would not
    // draw it.
    if (activeHoldsSamples(state_.store)) zoomToBlock(state_.store.active());
    onZoomScroll(static_cast<int>(ScrollRequest::EndScroll) + 1, 1);
    if (!state_.settings.QuickView && activeHoldsSamples(state_.store)) drawWave();
    updateControls();
    returnFocus();
}

bool CMainDlg::hotkeysAllowed() const {
    const QWidget* focus = focusWidget();
    // Hotkeys are off while the focus is in a text field, meaning the control ids from MyCall up
    // to five past TxText1.
    for (int id = ctl(Ctl::MyCall); id <= ctl(Ctl::TxText1) + 5; ++id) {
        if (focus && focus == control(id) && focus->hasFocus()) return false;
    }
    const QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    // The Options dialog lets the keys through (it releases them itself).
    auto allows = [this](const QWidget* w) {
        // The main window, and any window that carries the allowsHotkeys property, let the keys
        // through.
        return w && (w == this || w->property("allowsHotkeys").toBool());
    };
    if (allows(active)) return true;
    // The program's own dialogs and the file dialogs keep the keyboard.
    if (qobject_cast<const QDialog*>(active) && !qobject_cast<const QMessageBox*>(active)) return false;
    return allows(active->parentWidget());
}
