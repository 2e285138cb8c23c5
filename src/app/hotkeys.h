#pragma once

#include <Qt>
#include <optional>
#include <span>

// The keyboard commands of the main window as plain data: which key with
// which modifiers means which command. The window acts on them while the set
// is registered (main_window_keys.cpp).

enum HotkeyId : int {
    HkEnter = 2001,
    HkSpace = 2002,
    HkEsc = 2003,
    HkF1 = 2004,  // F1..F10: 2004..2013
    HkF11 = 2014,
    HkF12 = 2015,
    HkTab = 2016,
    HkShiftTab = 2017,
    HkDelete = 2018,
    HkAltX = 2019,
    HkCtrlO = 2020,
    HkCtrlS = 2021,
    HkCtrlP = 2022,
    HkCtrlV = 2023,
    HkCtrlDelete = 2024,
    HkAlt1 = 2025,  // Alt+1..Alt+6: 2025..2030
    HkPageDown = 2031,
    HkPageUp = 2032,
    HkHome = 2033,
    HkEnd = 2034,
    HkCtrlPageDown = 2035,
    HkCtrlPageUp = 2036,
    HkCtrlHome = 2037,
    HkCtrlEnd = 2038,
    HkNumpadStar = 2039,
    HkNumpadMinus = 2040,
    HkNumpadPlus = 2041,
    HkBackspace = 2042,
    HkCtrlF1 = 2043,  // Ctrl+F1..Ctrl+F10: 2043..2052
    HkUp = 2053,
    HkDown = 2054,
    HkLeft = 2055,
    HkRight = 2056,
    HkCtrlUp = 2057,
    HkCtrlDown = 2058,
    HkCtrlLeft = 2059,
    HkCtrlRight = 2060,
    HkAltM = 2061,
    HkAltT = 2062,
    HkAltR = 2063,
    HkAltF4 = 2064,
    HkCtrlM = 2065,
    HkCtrlR = 2066,
    HkCtrlC = 2067,
    HkCtrlA = 2068,
    HkCtrlD = 2069,
    HkKey0 = 2070,
    HkCtrlI = 2071,
    HkM = 2072,

    // Keys of the features added beside the table's 72.
    HkPings = 2073,  // Ctrl+F: the Pings window

    // While one of the edit fields has the focus.
    HkEditEnter = 3001,
    HkEditTab = 3002,
    HkEditShiftTab = 3003,
    HkEditEsc = 3004,
};

enum class KeyMods { None, Alt, Ctrl, Shift };

// Where the key may lie: the digits and signs that exist twice are told apart.
enum class KeyPad { Either, MainKeyboard, Numpad };

struct Hotkey {
    int id;
    int key;  // Qt::Key
    KeyMods mods;
    KeyPad pad = KeyPad::Either;
};

// The 72 keys 2001..2072, in id order.
std::span<const Hotkey> mainHotkeys();

// The keys beyond the 72, for the windows added beside the table's
// commands; none is a key of the table.
std::span<const Hotkey> extraHotkeys();

// The four keys 3001..3004 that lead out of an edit field.
std::span<const Hotkey> editHotkeys();

// The id of the key pressed in `set`, if any. Shift+Tab arrives as Backtab
// and the numeric keypad's Enter counts as Enter. The digits of the main
// keyboard are found by their place, the X11 key code `scanCode`, whatever
// the layout prints on them; without a code (0), by the digit they give.
std::optional<int> hotkeyFor(std::span<const Hotkey> set, int key, Qt::KeyboardModifiers modifiers,
                             quint32 scanCode = 0);
