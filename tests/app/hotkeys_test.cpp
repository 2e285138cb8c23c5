/*
 * Tests the command-key tables returned by mainHotkeys, editHotkeys and extraHotkeys, and the
 * lookup hotkeyFor, which takes one of those sets with a Qt key, its modifiers and optionally a
 * scan code, and yields the matching command id or nothing. The main table must hold 72 entries
 * with ids counting up from 2001, must hold each key, modifier and pad combination once, and must
 * match a full listing row by row. Lookup cases check that modifiers must match exactly, that pad
 * restrictions hold, and that digit-row keys are found by their place on layouts that send no
 * digits. Lookups are per set: a key found in one set is not found in another.
 */
#include "app/hotkeys.h"

#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <utility>

// A repeated entry makes insert return false in second, and the streamed id names the entry that
// repeats an earlier one. Pad is part of the triple, so one key with the same modifiers could
// appear once for the numpad and once for the main keyboard without failing here.
TEST(Hotkeys, TableHoldsTheIdsInOrderAndNoKeyTwice) {
    const auto set = mainHotkeys();
    // Ids 2001 through 2072 make 72 entries.
    ASSERT_EQ(set.size(), 72u);
    std::set<std::tuple<int, KeyMods, KeyPad>> keys;
    for (size_t i = 0; i < set.size(); ++i) {
        // Each id is its position plus 2001, so the entry at index 16 must carry 2017, which is
        // Shift+Tab in the listing below.
        EXPECT_EQ(set[i].id, 2001 + static_cast<int>(i));
        EXPECT_TRUE(keys.insert({set[i].key, set[i].mods, set[i].pad}).second) << set[i].id;
    }
}

// The whole table as the operator reads it: id (which names the command),
// key and modifiers, and where a key that exists twice must lie.
TEST(Hotkeys, TableHoldsEveryKeyWithItsModifiers) {
    using M = KeyMods;
    // Either lets a key match from both keyboards, as Key_Left with KeypadModifier still finding
    // HkLeft below shows. Main refuses the numpad's copy, so the keypad 0 finds nothing, and
    // Numpad refuses the main keyboard's, so a plain Key_Plus finds nothing.
    constexpr KeyPad Any = KeyPad::Either, Main = KeyPad::MainKeyboard, Pad = KeyPad::Numpad;
    const struct Row {
        int id;
        int key;
        KeyMods mods;
        KeyPad pad;
    } rows[] = {
        {2001, Qt::Key_Return, M::None, Any},   {2002, Qt::Key_Space, M::None, Any},
        {2003, Qt::Key_Escape, M::None, Any},   {2004, Qt::Key_F1, M::None, Any},
        {2005, Qt::Key_F2, M::None, Any},       {2006, Qt::Key_F3, M::None, Any},
        {2007, Qt::Key_F4, M::None, Any},       {2008, Qt::Key_F5, M::None, Any},
        {2009, Qt::Key_F6, M::None, Any},       {2010, Qt::Key_F7, M::None, Any},
        {2011, Qt::Key_F8, M::None, Any},       {2012, Qt::Key_F9, M::None, Any},
        {2013, Qt::Key_F10, M::None, Any},      {2014, Qt::Key_F11, M::None, Any},
        {2015, Qt::Key_F12, M::None, Any},      {2016, Qt::Key_Tab, M::None, Any},
        {2017, Qt::Key_Tab, M::Shift, Any},     {2018, Qt::Key_Delete, M::None, Any},
        {2019, Qt::Key_X, M::Alt, Any},         {2020, Qt::Key_O, M::Ctrl, Any},
        {2021, Qt::Key_S, M::Ctrl, Any},        {2022, Qt::Key_P, M::Ctrl, Any},
        {2023, Qt::Key_V, M::Ctrl, Any},        {2024, Qt::Key_Delete, M::Ctrl, Any},
        {2025, Qt::Key_1, M::Alt, Main},        {2026, Qt::Key_2, M::Alt, Main},
        {2027, Qt::Key_3, M::Alt, Main},        {2028, Qt::Key_4, M::Alt, Main},
        {2029, Qt::Key_5, M::Alt, Main},        {2030, Qt::Key_6, M::Alt, Main},
        {2031, Qt::Key_PageDown, M::None, Any}, {2032, Qt::Key_PageUp, M::None, Any},
        {2033, Qt::Key_Home, M::None, Any},     {2034, Qt::Key_End, M::None, Any},
        {2035, Qt::Key_PageDown, M::Ctrl, Any}, {2036, Qt::Key_PageUp, M::Ctrl, Any},
        {2037, Qt::Key_Home, M::Ctrl, Any},     {2038, Qt::Key_End, M::Ctrl, Any},
        {2039, Qt::Key_Asterisk, M::None, Pad}, {2040, Qt::Key_Minus, M::None, Pad},
        {2041, Qt::Key_Plus, M::None, Pad},     {2042, Qt::Key_Backspace, M::None, Any},
        {2043, Qt::Key_F1, M::Ctrl, Any},       {2044, Qt::Key_F2, M::Ctrl, Any},
        {2045, Qt::Key_F3, M::Ctrl, Any},       {2046, Qt::Key_F4, M::Ctrl, Any},
        {2047, Qt::Key_F5, M::Ctrl, Any},       {2048, Qt::Key_F6, M::Ctrl, Any},
        {2049, Qt::Key_F7, M::Ctrl, Any},       {2050, Qt::Key_F8, M::Ctrl, Any},
        {2051, Qt::Key_F9, M::Ctrl, Any},       {2052, Qt::Key_F10, M::Ctrl, Any},
        {2053, Qt::Key_Up, M::None, Any},       {2054, Qt::Key_Down, M::None, Any},
        {2055, Qt::Key_Left, M::None, Any},     {2056, Qt::Key_Right, M::None, Any},
        {2057, Qt::Key_Up, M::Ctrl, Any},       {2058, Qt::Key_Down, M::Ctrl, Any},
        {2059, Qt::Key_Left, M::Ctrl, Any},     {2060, Qt::Key_Right, M::Ctrl, Any},
        {2061, Qt::Key_M, M::Alt, Any},         {2062, Qt::Key_T, M::Alt, Any},
        {2063, Qt::Key_R, M::Alt, Any},         {2064, Qt::Key_F4, M::Alt, Any},
        {2065, Qt::Key_M, M::Ctrl, Any},        {2066, Qt::Key_R, M::Ctrl, Any},
        {2067, Qt::Key_C, M::Ctrl, Any},        {2068, Qt::Key_A, M::Ctrl, Any},
        {2069, Qt::Key_D, M::Ctrl, Any},        {2070, Qt::Key_0, M::None, Main},
        {2071, Qt::Key_I, M::Ctrl, Any},        {2072, Qt::Key_M, M::None, Main},
    };
    // The comparison goes position by position, so a reordered table fails even if every row is
    // present.
    const auto set = mainHotkeys();
    // This is checked first, because a table longer than the listing would otherwise make the loop
    // index past the end of rows.
    ASSERT_EQ(set.size(), std::size(rows));
    for (size_t i = 0; i < set.size(); ++i) {
        const Row& r = rows[i];
        // The index or id streamed after each check names the failing row.
        EXPECT_EQ(set[i].id, r.id) << i;
        EXPECT_EQ(set[i].key, r.key) << r.id;
        EXPECT_EQ(set[i].mods, r.mods) << r.id;
        EXPECT_EQ(set[i].pad, r.pad) << r.id;
    }
}

// Key 0 and Alt+1..6 are the keys of the digit row wherever the layout puts
// the digits: on a French keyboard the row gives "&", "é", ... and "à".
// X11 numbers the row's keys 10 (1) .. 19 (0); 0 means no number is known.
TEST(Hotkeys, DigitRowKeysAreFoundByTheirPlace) {
    // Each case holds the key symbol Qt reports, the modifiers, the X11 scan code, and the
    // expected id or none.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scanCode;
        std::optional<int> id;
    } cases[] = {
        {Qt::Key_Agrave, Qt::NoModifier, 19, HkKey0},
        {Qt::Key_0, Qt::NoModifier, 19, HkKey0},
        {Qt::Key_0, Qt::NoModifier, 0, HkKey0},
        {Qt::Key_Ampersand, Qt::AltModifier, 10, HkAlt1},
        {Qt::Key_Eacute, Qt::AltModifier, 11, HkAlt1 + 1},
        {Qt::Key_ParenLeft, Qt::AltModifier, 14, HkAlt1 + 4},
        {Qt::Key_Minus, Qt::AltModifier, 15, HkAlt1 + 5},
        {Qt::Key_Egrave, Qt::AltModifier, 16, std::nullopt},  // the 7
        {Qt::Key_Agrave, Qt::ShiftModifier, 19, std::nullopt},
        {Qt::Key_0, Qt::KeypadModifier, 90, std::nullopt},  // the numeric keypad's 0
        {Qt::Key_0, Qt::NoModifier, 33, std::nullopt},      // a 0 elsewhere is not the key
        {Qt::Key_1, Qt::AltModifier, 87, std::nullopt},     // the numeric keypad's 1
        {Qt::Key_M, Qt::NoModifier, 58, HkM},               // letters stay letters
        {Qt::Key_Minus, Qt::KeypadModifier, 82, HkNumpadMinus},
    };
    // A known scan code decides the match. Scan 19 gives HkKey0 even when the symbol is Agrave,
    // yet a 0 at scan 33 finds nothing, and with scan 0 the symbol Key_0 decides. With Alt, scan
    // 10 + n is Alt+(n+1), so 14 gives HkAlt1 + 4, while 16, the seventh key, finds nothing
    // because the table stops at Alt+6. Modifiers still count: Shift at the 0's place finds
    // nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(hotkeyFor(mainHotkeys(), c.key, c.mods, c.scanCode), c.id) << c.key << " " << c.scanCode;
    }
}

// These lookups carry no scan code: Key_3 with Alt finds HkAlt1 + 2 from its symbol, and Key_7
// with Alt finds nothing.
TEST(Hotkeys, KeysPressedFindTheirCommand) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<int> id;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, HkEnter},
        {Qt::Key_Enter, Qt::KeypadModifier, HkEnter},
        {Qt::Key_F3, Qt::NoModifier, HkF1 + 2},
        {Qt::Key_F3, Qt::ControlModifier, HkCtrlF1 + 2},
        {Qt::Key_F3, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Backtab, Qt::ShiftModifier, HkShiftTab},
        {Qt::Key_Tab, Qt::NoModifier, HkTab},
        {Qt::Key_Delete, Qt::ControlModifier, HkCtrlDelete},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_Plus, Qt::KeypadModifier, HkNumpadPlus},
        {Qt::Key_Plus, Qt::NoModifier, std::nullopt},
        {Qt::Key_Minus, Qt::NoModifier, std::nullopt},
        {Qt::Key_Asterisk, Qt::KeypadModifier, HkNumpadStar},
        {Qt::Key_0, Qt::NoModifier, HkKey0},
        {Qt::Key_0, Qt::KeypadModifier, std::nullopt},
        {Qt::Key_3, Qt::AltModifier, HkAlt1 + 2},
        {Qt::Key_7, Qt::AltModifier, std::nullopt},
        {Qt::Key_M, Qt::NoModifier, HkM},
        {Qt::Key_M, Qt::AltModifier, HkAltM},
        {Qt::Key_M, Qt::ControlModifier, HkCtrlM},
        {Qt::Key_Left, Qt::KeypadModifier, HkLeft},  // the keypad's arrows with Num Lock off
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
    };
    // Modifiers must match exactly, so Shift+F3 and Ctrl+Shift+O find nothing although F3 and
    // Ctrl+O are in the table. Qt reports Shift+Tab as Key_Backtab and the keypad's Enter as
    // Key_Enter with KeypadModifier, and both still reach their commands.
    for (const auto& c : cases) {
        EXPECT_EQ(hotkeyFor(mainHotkeys(), c.key, c.mods), c.id) << c.key << " " << c.mods;
    }
}

// The edit set answers only Return, Shift+Tab and Escape, the keys that leave an edit; F3 finds
// nothing in it.
TEST(Hotkeys, EditSetLeadsOutOfTheEdit) {
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Return, Qt::NoModifier), HkEditEnter);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Backtab, Qt::ShiftModifier), HkEditShiftTab);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Escape, Qt::NoModifier), HkEditEsc);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_F3, Qt::NoModifier), std::nullopt);
}

// A key beyond the 72 that the table also held would take the table's
// command away (or be taken by it), depending on which set is asked first.
TEST(Hotkeys, KeysBeyondTheTableAreFreeInItAndFoundThemselves) {
    // Key and modifiers are compared without the pad, so even a pad-restricted entry of the table
    // counts as a clash.
    for (const Hotkey& extra : extraHotkeys()) {
        EXPECT_GT(extra.id, HkM) << "ids follow the table's";
        for (const Hotkey& h : mainHotkeys()) {
            EXPECT_FALSE(h.key == extra.key && h.mods == extra.mods) << extra.id << " is also " << h.id;
        }
    }
    // Ctrl+F is found in the extra set only: plain F finds nothing there, and the main set has no
    // Ctrl+F.
    EXPECT_EQ(hotkeyFor(extraHotkeys(), Qt::Key_F, Qt::ControlModifier), HkPings);
    EXPECT_EQ(hotkeyFor(extraHotkeys(), Qt::Key_F, Qt::NoModifier), std::nullopt);
    EXPECT_EQ(hotkeyFor(mainHotkeys(), Qt::Key_F, Qt::ControlModifier), std::nullopt);
}
