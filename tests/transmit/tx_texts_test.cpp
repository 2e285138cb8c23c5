#include "transmit/tx_texts.h"

#include <gtest/gtest.h>

namespace {

Settings calls() {
    Settings s;
    s.NewCall = "QZ7XK";
    s.ToRadio = "QZ3RTW";
    s.Report = "27";
    return s;
}

struct MacroCase {
    const char* name;
    std::string templateText;
    std::string expected;
};

TEST(ExpandMacros, FillsCallsAndReportAndDropsEverythingElse) {
    const MacroCase cases[] = {
        {"all three macros", "%T%MR%RR%RR%R <", "QZ3RTWQZ7XKR27R27R27 <"},
        {"lower-case macros", "%t de %m %r<", "QZ3RTW de QZ7XK 27<"},
        {"no macro", "CQ DE QZ7XK <", "CQ DE QZ7XK <"},
        {"two percent signs then M", "%%M", "M"},
        {"unknown pair dropped whole", "A%XB%9C", "ABC"},
        {"final percent ends", "AB%", "AB"},
        {"lone percent", "%", ""},
        {"empty", "", ""},
        {"cut inside a call", std::string(95, 'A') + "%T<", std::string(95, 'A') + "QZ3R"},
        {"cut in plain text", std::string(120, 'B'), std::string(99, 'B')},
        {"a call that exactly fills", std::string(93, 'A') + "%T<", std::string(93, 'A') + "QZ3RTW"},
    };
    const Settings s = calls();
    for (const MacroCase& c : cases) {
        EXPECT_EQ(expandMacros(c.templateText, s), c.expected) << c.name;
    }
}

TEST(UpperCase, TurnsLettersOfTextsUpToAHundredCharacters) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"cq de qz7xk 27 <", "CQ DE QZ7XK 27 <"},
        {"", ""},
        {"a?z{`@", "A?Z{`@"},
        {"\xe4x", "\xe4X"},  // bytes beyond ASCII stay
        {std::string(100, 'q'), std::string(100, 'Q')},
        {std::string(101, 'q'), std::string(101, 'q')},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        upperCase(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(CallFields, KeepTheirFirstCharactersInCapitals) {
    EXPECT_EQ(capitalsUpTo("qz3rtw/p", callFieldLimit), "QZ3RTW/P");
    EXPECT_EQ(capitalsUpTo("abcdefghijklmnopqrstu", callFieldLimit), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(capitalsUpTo("5nn9", reportFieldLimit), "5NN9");
    EXPECT_EQ(capitalsUpTo("579x1", reportFieldLimit), "579X");
}

TEST(TxBoxText, AppendsTheEndSignInTheBoxButStoresAtMost89Characters) {
    struct Case {
        const char* name;
        std::string typed, shown, stored;
    };
    const std::string full(89, 'E');
    const Case cases[] = {
        {"lower case without end", "cq de qz7xk", "CQ DE QZ7XK<", "CQ DE QZ7XK<"},
        {"end sign inside", "ab<cd", "AB<CD", "AB<CD"},
        {"89 characters without end", full, full + "<", full},
        {"longer than 89", full + "TAIL<", full + "<", full},
        {"empty", "", "<", "<"},
    };
    for (const Case& c : cases) {
        const TxBoxText t = txBoxText(c.typed);
        EXPECT_EQ(t.shown, c.shown) << c.name;
        EXPECT_EQ(t.stored, c.stored) << c.name;
    }
}

TEST(TemplateCheck, NamesTheFirstTemplateWithoutEndSign) {
    Settings s;
    for (auto& t : s.TX) t = "CQ <";
    EXPECT_EQ(firstTemplateWithoutEnd(s), 0);
    s.TX[4] = "NO END";
    s.TX[2] = "%T DE %M";
    EXPECT_EQ(firstTemplateWithoutEnd(s), 3);
    s.TX[2] = "<%T DE %M";  // anywhere counts
    EXPECT_EQ(firstTemplateWithoutEnd(s), 5);
    EXPECT_EQ(templateEndMessage(3), "Tx text 3 must end with < sign !");
}

}  // namespace
