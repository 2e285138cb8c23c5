/*
 * Holds the main window's, the extra features' and the edit fields' key bindings as compile-time
 * tables, handed out as spans. hotkeyFor matches one key event against a chosen set. It first
 * normalises Backtab and keypad Enter and reduces the modifiers to the one held. Main-keyboard
 * digits are told apart by their key code; other keys are told apart by the key and the keypad
 * flag.
 */
#include "app/hotkeys.h"

#include <array>

namespace {

// Filled at compile time; add writes at i and advances it, so there must be exactly 72 calls. An
// extra call would index past the array, which constant evaluation rejects, and a missing one
// would leave a zeroed entry.
constexpr std::array<Hotkey, 72> mainSet = [] {
    std::array<Hotkey, 72> t{};
    size_t i = 0;
    auto add = [&](int id, int key, KeyMods mods, KeyPad pad = KeyPad::Either) {
        t[i++] = Hotkey{id, key, mods, pad};
    };
    add(HkEnter, Qt::Key_Return, KeyMods::None);
    add(HkSpace, Qt::Key_Space, KeyMods::None);
    add(HkEsc, Qt::Key_Escape, KeyMods::None);
    // Ids and Qt keys both run in step, so HkF1 + 4 is bound to Qt::Key_F5.
    for (int n = 0; n < 10; ++n) add(HkF1 + n, Qt::Key_F1 + n, KeyMods::None);
    add(HkF11, Qt::Key_F11, KeyMods::None);
    add(HkF12, Qt::Key_F12, KeyMods::None);
    add(HkTab, Qt::Key_Tab, KeyMods::None);
    add(HkShiftTab, Qt::Key_Tab, KeyMods::Shift);
    add(HkDelete, Qt::Key_Delete, KeyMods::None);
    add(HkAltX, Qt::Key_X, KeyMods::Alt);
    add(HkCtrlO, Qt::Key_O, KeyMods::Ctrl);
    add(HkCtrlS, Qt::Key_S, KeyMods::Ctrl);
    add(HkCtrlP, Qt::Key_P, KeyMods::Ctrl);
    add(HkCtrlV, Qt::Key_V, KeyMods::Ctrl);
    add(HkCtrlDelete, Qt::Key_Delete, KeyMods::Ctrl);
    // Alt+1..Alt+6 belong to the digit row only; hotkeyFor finds them by key code when one is
    // given, so the keypad digits do not trigger them.
    for (int n = 0; n < 6; ++n) add(HkAlt1 + n, Qt::Key_1 + n, KeyMods::Alt, KeyPad::MainKeyboard);
    add(HkPageDown, Qt::Key_PageDown, KeyMods::None);
    add(HkPageUp, Qt::Key_PageUp, KeyMods::None);
    add(HkHome, Qt::Key_Home, KeyMods::None);
    add(HkEnd, Qt::Key_End, KeyMods::None);
    add(HkCtrlPageDown, Qt::Key_PageDown, KeyMods::Ctrl);
    add(HkCtrlPageUp, Qt::Key_PageUp, KeyMods::Ctrl);
    add(HkCtrlHome, Qt::Key_Home, KeyMods::Ctrl);
    add(HkCtrlEnd, Qt::Key_End, KeyMods::Ctrl);
    // These three exist only on the keypad and match only when the event carries
    // Qt::KeypadModifier.
    add(HkNumpadStar, Qt::Key_Asterisk, KeyMods::None, KeyPad::Numpad);
    add(HkNumpadMinus, Qt::Key_Minus, KeyMods::None, KeyPad::Numpad);
    add(HkNumpadPlus, Qt::Key_Plus, KeyMods::None, KeyPad::Numpad);
    add(HkBackspace, Qt::Key_Backspace, KeyMods::None);
    for (int n = 0; n < 10; ++n) add(HkCtrlF1 + n, Qt::Key_F1 + n, KeyMods::Ctrl);
    add(HkUp, Qt::Key_Up, KeyMods::None);
    add(HkDown, Qt::Key_Down, KeyMods::None);
    add(HkLeft, Qt::Key_Left, KeyMods::None);
    add(HkRight, Qt::Key_Right, KeyMods::None);
    add(HkCtrlUp, Qt::Key_Up, KeyMods::Ctrl);
    add(HkCtrlDown, Qt::Key_Down, KeyMods::Ctrl);
    add(HkCtrlLeft, Qt::Key_Left, KeyMods::Ctrl);
    add(HkCtrlRight, Qt::Key_Right, KeyMods::Ctrl);
    add(HkAltM, Qt::Key_M, KeyMods::Alt);
    add(HkAltT, Qt::Key_T, KeyMods::Alt);
    add(HkAltR, Qt::Key_R, KeyMods::Alt);
    add(HkAltF4, Qt::Key_F4, KeyMods::Alt);
    add(HkCtrlM, Qt::Key_M, KeyMods::Ctrl);
    add(HkCtrlR, Qt::Key_R, KeyMods::Ctrl);
    add(HkCtrlC, Qt::Key_C, KeyMods::Ctrl);
    add(HkCtrlA, Qt::Key_A, KeyMods::Ctrl);
    add(HkCtrlD, Qt::Key_D, KeyMods::Ctrl);
    add(HkKey0, Qt::Key_0, KeyMods::None, KeyPad::MainKeyboard);
    add(HkCtrlI, Qt::Key_I, KeyMods::Ctrl);
    add(HkM, Qt::Key_M, KeyMods::None, KeyPad::MainKeyboard);
    return t;
}();

// HkPings lives in its own set, so it is found only where this set is searched.
constexpr std::array<Hotkey, 1> extraSet{{
    {HkPings, Qt::Key_F, KeyMods::Ctrl},
}};

// Used while an edit field has the focus; Enter, Tab, Shift+Tab and Esc there map to ids
// 3001..3004.
constexpr std::array<Hotkey, 4> editSet{{
    {HkEditEnter, Qt::Key_Return, KeyMods::None},
    {HkEditTab, Qt::Key_Tab, KeyMods::None},
    {HkEditShiftTab, Qt::Key_Tab, KeyMods::Shift},
    {HkEditEsc, Qt::Key_Escape, KeyMods::None},
}};

// KeypadModifier and any other flag are masked off first. Exactly one held modifier maps to its
// KeyMods value. Any pair, such as Ctrl+Shift, or Meta alone gives -1, which equals no entry's
// mods, so nothing matches.
KeyMods modsOf(Qt::KeyboardModifiers m) {
    const Qt::KeyboardModifiers held =
        m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::NoModifier) return KeyMods::None;
    if (held == Qt::AltModifier) return KeyMods::Alt;
    if (held == Qt::ControlModifier) return KeyMods::Ctrl;
    if (held == Qt::ShiftModifier) return KeyMods::Shift;
    return static_cast<KeyMods>(-1);  // a combination no key of the table uses
}

// Qt::Key_0..Qt::Key_9 are consecutive, so one range test covers the row.
bool isDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

// X11 (and Wayland) number the digit row's keys 10 for 1 up to 19 for 0.
quint32 digitRowKeyCode(int key) { return key == Qt::Key_0 ? 19 : 9 + static_cast<quint32>(key - Qt::Key_0); }

}  // namespace

// The spans view the static arrays, so they stay valid for the whole run.
std::span<const Hotkey> mainHotkeys() { return mainSet; }

std::span<const Hotkey> extraHotkeys() { return extraSet; }

std::span<const Hotkey> editHotkeys() { return editSet; }

// Entries are tried in table order and the first match wins.
std::optional<int> hotkeyFor(std::span<const Hotkey> set, int key, Qt::KeyboardModifiers modifiers,
                             quint32 scanCode) {
    // Shift+Tab arrives as Backtab, so it is rewritten as Tab with Shift added to match the
    // HkShiftTab and HkEditShiftTab rows.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Keypad Enter becomes Return here; the keypad flag stays set but does not matter, because
    // Return's rows accept either pad.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    const KeyMods mods = modsOf(modifiers);
    const bool numpad = modifiers.testFlag(Qt::KeypadModifier);
    for (const Hotkey& h : set) {
        if (h.mods != mods) continue;
        // A main-keyboard digit with a nonzero scanCode is matched by place only. For Alt+3, Key_3
        // gives code 12, so any Alt press with code 12 matches whatever character the layout
        // produces; with code 0 the entry falls through to the key comparison below.
        if (h.pad == KeyPad::MainKeyboard && isDigitKey(h.key) && scanCode != 0) {
            if (scanCode == digitRowKeyCode(h.key)) return h.id;
            continue;
        }
        if (h.key != key) continue;
        // KeyPad::Either skips both pad tests, so that entry matches from either pad.
        if (h.pad == KeyPad::MainKeyboard && numpad) continue;
        if (h.pad == KeyPad::Numpad && !numpad) continue;
        return h.id;
    }
    return std::nullopt;
}
