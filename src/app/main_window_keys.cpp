// Keyboard commands: one application-wide filter acts on the key table while
// the set is registered, and the small set that leads out of an edit field.
#include "app/hotkeys.h"
#include "app/main_window.h"
#include "app/start_first.h"
#include "buffers/buffer_editing.h"
#include "view/scroll_request.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

// Sees every key of the application before any widget or shortcut does.
class HotkeyFilter : public QObject {
public:
    explicit HotkeyFilter(CMainDlg& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The set acts from the moment the window is active, not from the
        // timer's next tick.
        if (type == QEvent::WindowActivate && receiver == &window_) {
            if (!window_.inMenuLoop() && window_.hotkeysAllowed()) window_.registerHotkeys();
            return false;
        }
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !receiver->isWidgetType()) {
            return false;
        }
        const auto* widget = static_cast<QWidget*>(receiver);
        const auto& key = *static_cast<QKeyEvent*>(event);
        const std::optional<int> id = window_.hotkeyFor(widget, key);
        // Accepting the override keeps menu and button mnemonics from taking the key.
        if (id || shadowsMnemonic(widget, key)) {
            event->accept();
            if (id && type == QEvent::KeyPress) window_.dispatchHotkey(*id);
            return true;
        }
        return false;
    }

private:
    // An Alt key of the table that the table does not take just now (an
    // edit has the focus) is still the table's: never a button's mnemonic,
    // or Alt+T in "My call:" would key the transmitter through "&Tune".
    bool shadowsMnemonic(const QWidget* receiver, const QKeyEvent& key) const {
        if (receiver->window() != &window_ || QApplication::activePopupWidget()) return false;
        if (!key.modifiers().testFlag(Qt::AltModifier)) return false;
        return ::hotkeyFor(mainHotkeys(), key.key(), key.modifiers(), key.nativeScanCode()).has_value();
    }

    CMainDlg& window_;
};

namespace {

struct ScrollKey {
    int id;
    Ctl bar;
    ScrollRequest request;
};

// The sliders run so that Page Down slows playback down and Home raises its tone.
constexpr ScrollKey scrollKeys[] = {
    {HkPageDown, Ctl::PlaySpeedSlider, ScrollRequest::LineLeft},
    {HkPageUp, Ctl::PlaySpeedSlider, ScrollRequest::LineRight},
    {HkHome, Ctl::PlayToneSlider, ScrollRequest::LineRight},
    {HkEnd, Ctl::PlayToneSlider, ScrollRequest::LineLeft},
    {HkCtrlPageDown, Ctl::TxSpeedSlider, ScrollRequest::LineLeft},
    {HkCtrlPageUp, Ctl::TxSpeedSlider, ScrollRequest::LineRight},
    {HkCtrlHome, Ctl::TxToneSlider, ScrollRequest::LineRight},
    {HkCtrlEnd, Ctl::TxToneSlider, ScrollRequest::LineLeft},
    {HkUp, Ctl::ZoomScroll, LineUp},
    {HkDown, Ctl::ZoomScroll, LineDown},
    {HkLeft, Ctl::ViewScroll, ScrollRequest::LineLeft},
    {HkRight, Ctl::ViewScroll, ScrollRequest::LineRight},
    {HkCtrlUp, Ctl::ZoomScroll, PageUp},
    {HkCtrlDown, Ctl::ZoomScroll, PageDown},
    {HkCtrlLeft, Ctl::ViewScroll, ScrollRequest::PageLeft},
    {HkCtrlRight, Ctl::ViewScroll, ScrollRequest::PageRight},
};

struct MenuKey {
    int id;
    Cmd command;
};

// Performed exactly as the menu performs them.
constexpr MenuKey menuKeys[] = {
    {HkCtrlO, Cmd::Open},           {HkCtrlS, Cmd::SaveAs},        {HkCtrlP, Cmd::Options},
    {HkCtrlV, Cmd::ChangeVolume},   {HkCtrlDelete, Cmd::ClearAll}, {HkCtrlM, Cmd::PlaybackMixer},
    {HkCtrlR, Cmd::RecordingMixer}, {HkCtrlC, Cmd::Colors},        {HkCtrlD, Cmd::DecodeSettings},
    {HkCtrlI, Cmd::Mixer},        {HkPings, Cmd::Pings},
};

struct FocusKey {
    int id;
    Ctl edit;
};

constexpr FocusKey focusKeys[] = {
    {HkAlt1, Ctl::TxText1},
    {HkAlt1 + 1, static_cast<Ctl>(ctl(Ctl::TxText1) + 1)},
    {HkAlt1 + 2, static_cast<Ctl>(ctl(Ctl::TxText1) + 2)},
    {HkAlt1 + 3, static_cast<Ctl>(ctl(Ctl::TxText1) + 3)},
    {HkAlt1 + 4, static_cast<Ctl>(ctl(Ctl::TxText1) + 4)},
    {HkAlt1 + 5, static_cast<Ctl>(ctl(Ctl::TxText1) + 5)},
    {HkAltM, Ctl::MyCall},
    {HkAltT, Ctl::ToRadio},
    {HkAltR, Ctl::Report},
};

}  // namespace

void CMainDlg::connectKeyCommands() {
    QApplication::instance()->installEventFilter(new HotkeyFilter(*this));
    // An open menu has the keyboard: the set rests until it closes.
    for (QMenu* menu : findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            inMenuLoop_ = true;
            releaseHotkeys();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            inMenuLoop_ = false;
            registerHotkeys();
        });
    }
}

void CMainDlg::registerHotkeys() {
    if (hotkeysRegistered_) return;
    const QWidget* active = QApplication::activeWindow();
    if (!active || (active != this && active->parentWidget() != this)) return;
    hotkeysRegistered_ = true;
}

void CMainDlg::releaseHotkeys() { hotkeysRegistered_ = false; }

bool CMainDlg::hotkeysRegistered() const { return hotkeysRegistered_; }

bool CMainDlg::inMenuLoop() const { return inMenuLoop_; }

void CMainDlg::editFocusGained() {
    releaseHotkeys();
    editKeysRegistered_ = true;
}

void CMainDlg::editFocusLost() {
    // A click from one edit into another keeps the operator typing there.
    if (editHasFocus()) return;
    editKeysRegistered_ = false;
    returnFocus(true);
    registerHotkeys();
}

bool CMainDlg::editHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    for (int id = ctl(Ctl::MyCall); id <= ctl(Ctl::TxText1) + 5; ++id) {
        if (focus && focus == control(id)) return true;
    }
    return false;
}

std::optional<int> CMainDlg::hotkeyFor(const QWidget* receiver, const QKeyEvent& key) const {
    // Keys meant for a dialog, a menu or another window are never taken.
    if (receiver->window() != this || QApplication::activePopupWidget()) return std::nullopt;
    if (editHasFocus()) {
        if (!editKeysRegistered_) return std::nullopt;
        return ::hotkeyFor(editHotkeys(), key.key(), key.modifiers());
    }
    if (!hotkeysRegistered_ || inMenuLoop_) return std::nullopt;
    if (const auto id = ::hotkeyFor(mainHotkeys(), key.key(), key.modifiers(), key.nativeScanCode())) return id;
    return ::hotkeyFor(extraHotkeys(), key.key(), key.modifiers(), key.nativeScanCode());
}

void CMainDlg::dispatchHotkey(int id) {
    // Inside a box or dialog's nested loop the key is dropped, not queued.
    if (modal_.up()) return;
    BufferStore& store = state_.store;
    for (const ScrollKey& k : scrollKeys) {
        if (k.id != id) continue;
        // As a click on the bar: the step, then the end of scrolling that
        // lets the waveform follow.
        const bool vertical = k.bar == Ctl::ZoomScroll;
        for (ScrollRequest r : {k.request, ScrollRequest::EndScroll}) {
            if (vertical) {
                OnVScroll(static_cast<int>(r), 0, k.bar);
            } else {
                OnHScroll(static_cast<int>(r), 0, k.bar);
            }
        }
        return;
    }
    for (const MenuKey& k : menuKeys) {
        if (k.id == id) {
            menuCommand(k.command)->trigger();
            return;
        }
    }
    for (const FocusKey& k : focusKeys) {
        if (k.id == id) {
            control(k.edit)->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    if (id >= HkF1 && id < HkF1 + 10) {
        selectBuffer(id - HkF1 + 1);
        return;
    }
    if (id >= HkCtrlF1 && id < HkCtrlF1 + 10) {
        const int n = id - HkCtrlF1 + 1;
        if (!store.active().hasBlock()) return;
        if (n == store.activeIndex) OnStop();
        copyToBuffer(n);
        return;
    }
    switch (id) {
        case HkEnter:
            keepBlockInEmptyBuffer();
            break;
        case HkSpace:
            markSpaceBlock();
            break;
        case HkEsc:
        case HkF11:
        case HkF12:
            selectBuffer(mainBufferIndex);
            break;
        case HkTab:
        case HkShiftTab:
            returnFocus();
            break;
        case HkDelete:
            if (store.active().holdsSamples()) clearBuffer(store.activeIndex);
            break;
        case HkAltX:
        case HkAltF4:
            releaseHotkeys();
            if (prompts_.confirmExit()) shutdown(1);
            if (!shutDown_) registerHotkeys();
            break;
        case HkNumpadStar:
            OnPlayPlus();
            break;
        case HkNumpadMinus:
            OnTonePlus();
            break;
        case HkNumpadPlus:
            OnPlayPlus();
            OnTonePlus();
            break;
        case HkBackspace:
            OnZoomOff();
            break;
        case HkCtrlA:
            if (SampleBuffer& b = store.active(); b.holdsSamples()) {
                b.blockStart = 0;
                b.blockEnd = b.length - 1;
                composeView();
                refreshPanel();
                updateControls();
            }
            break;
        case HkKey0:
            state_.StartFirstState = nextStartFirstState(state_.StartFirstState);
            showStartFirst();
            break;
        case HkM:
            OnMuteToggle();
            break;
        case HkEditEnter:
        case HkEditTab:
        case HkEditShiftTab:
        case HkEditEsc:
            returnFocus(true);
            break;
        default:
            break;
    }
}

void CMainDlg::keepBlockInEmptyBuffer() {
    if (state_.store.active().hasBlock()) {
        const std::optional<int> empty = firstEmptySideBuffer(state_.store);
        if (empty) copyToBuffer(*empty);
        releaseHotkeys();
        if (!empty) showMessage("No more empty buffer");
        registerHotkeys();
    }
    returnFocus();
}

void CMainDlg::markSpaceBlock() {
    if (state_.store.activeIndex != mainBufferIndex || state_.RecordState == 0) return;
    SampleBuffer& main = state_.store.main();
    const MarkedBlock block = spaceBlock(state_.CaptureWritePos, state_.settings.SampleRate,
                                         state_.settings.SpaceDelay, main.length);
    main.blockStart = block.start;
    main.blockEnd = block.end;
    composeView();
    updateControls();
}
