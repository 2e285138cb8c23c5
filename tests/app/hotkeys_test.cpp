#include "app/hotkeys.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

TEST(Hotkeys, TableHoldsTheIdsInOrderAndNoKeyTwice) {
    const auto set = mainHotkeys();
    ASSERT_EQ(set.size(), 72u);
    std::set<std::tuple<int, KeyMods, KeyPad>> keys;
    for (size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].id, 2001 + static_cast<int>(i));
        EXPECT_TRUE(keys.insert({set[i].key, set[i].mods, set[i].pad}).second) << set[i].id;
    }
}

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
    for (const auto& c : cases) {
        EXPECT_EQ(hotkeyFor(mainHotkeys(), c.key, c.mods), c.id) << c.key << " " << c.mods;
    }
}

TEST(Hotkeys, EditSetLeadsOutOfTheEdit) {
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Return, Qt::NoModifier), HkEditEnter);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Backtab, Qt::ShiftModifier), HkEditShiftTab);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_Escape, Qt::NoModifier), HkEditEsc);
    EXPECT_EQ(hotkeyFor(editHotkeys(), Qt::Key_F3, Qt::NoModifier), std::nullopt);
}
