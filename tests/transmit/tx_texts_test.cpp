/*
 * Tests the text helpers behind the transmit texts: filling %T, %M and %R from the settings,
 * upper-casing, the limits of the call and report fields, the text box's end sign and stored
 * length, which typed characters are accepted, UTF-8 character counting and the check that each
 * template holds a "<". Each test runs a table of cases through one function and streams the case
 * name or input into the failure message. The tests share no state; calls() supplies the settings
 * the macros read.
 */
#include "transmit/tx_texts.h"
#include "transmit/utf8_characters.h"

#include <gtest/gtest.h>

namespace {

// As the expected strings below show, %T gives ToRadio, %M gives NewCall and %R gives Report.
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
    // The result has a ceiling of 99 characters. 95 A's plus QZ3RTW keep only QZ3R (95+4=99), and
    // the end sign is lost. 93 A's plus the six-character call make exactly 99, so the call fits
    // whole and the "<" goes. 120 B's become 99. A percent sign followed by an unknown character
    // drops both, so "%%M" leaves just M, and a final lone percent sign is dropped.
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
    // Only texts of up to 100 characters are changed: 100 q's become Q's, but 101 stay lower case.
    // Only ASCII letters change; the neighbours of the letter ranges ('{', '`', '@') and the byte
    // 0xE4 stay as they are.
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
    struct Case {
        std::string typed;
        size_t limit;
        std::string kept;
    };
    // The 21-letter input keeps 17 characters under callFieldLimit, and reportFieldLimit keeps 4.
    // The limit counts UTF-8 characters, so five two-byte Ø become four, and a three-byte euro
    // sign survives whole as the third character.
    const Case cases[] = {
        {"qz3rtw/p", callFieldLimit, "QZ3RTW/P"},
        {"abcdefghijklmnopqrstu", callFieldLimit, "ABCDEFGHIJKLMNOPQ"},
        {"5nn9", reportFieldLimit, "5NN9"},
        {"579x1", reportFieldLimit, "579X"},
        // Characters are counted, not bytes: none is cut in half.
        {"\u00d8\u00d8\u00d8\u00d8\u00d8", reportFieldLimit, "\u00d8\u00d8\u00d8\u00d8"},
        {"ab\u20ac", 3, "AB\u20ac"},
    };
    for (const Case& c : cases) EXPECT_EQ(capitalsUpTo(c.typed, c.limit), c.kept) << c.typed;
}

TEST(TxBoxText, AppendsTheEndSignInTheBoxButStoresAtMost89Characters) {
    struct Case {
        const char* name;
        std::string typed, shown, stored;
    };
    // Both strings are 89 characters, but oNearlyFull is 90 bytes, so the limit is shown to count
    // characters, not bytes.
    const std::string full(89, 'E');
    const std::string oNearlyFull = std::string(88, 'A') + "\u00d8";
    // shown is upper case, with " <" added only when no "<" appears anywhere; an existing trailing
    // blank is reused, so "cq " gives "CQ <". stored is cut to 89 characters, so an added end sign
    // past that limit appears in the box but is not stored. Typed text beyond 89 characters, its
    // own "<" included, is dropped. Empty input becomes "<" alone.
    const Case cases[] = {
        // A blank before the end sign keeps the repeats apart on the air.
        {"lower case without end", "cq de qz7xk", "CQ DE QZ7XK <", "CQ DE QZ7XK <"},
        {"a custom text", "TEST DE QZ7XK", "TEST DE QZ7XK <", "TEST DE QZ7XK <"},
        {"ending in a blank", "cq ", "CQ <", "CQ <"},
        {"end sign inside", "ab<cd", "AB<CD", "AB<CD"},
        {"end sign glued on by hand", "ab<", "AB<", "AB<"},
        {"89 characters without end", full, full + " <", full},
        {"longer than 89", full + "TAIL<", full + " <", full},
        {"89 characters, the last beyond ASCII", oNearlyFull + "B", oNearlyFull + " <", oNearlyFull},
        {"empty", "", "<", "<"},
    };
    for (const Case& c : cases) {
        const TxBoxText t = txBoxText(c.typed);
        EXPECT_EQ(t.shown, c.shown) << c.name;
        EXPECT_EQ(t.stored, c.stored) << c.name;
    }
}

TEST(TypedCharacters, OnlyWhatTheKeyerSendsWithBlankAndEndSign) {
    struct Case {
        char32_t c;
        bool txText;
        bool inTemplate;
    };
    // The keyer accepts letters of either case, digits, / ? = + , - . plus the blank and "<". A
    // template accepts the same set and also "%", which opens a macro. Both refuse control
    // characters, DEL and anything beyond ASCII.
    const Case cases[] = {
        {U'A', true, true},        {U'z', true, true},        {U'0', true, true},
        {U'9', true, true},        {U'/', true, true},        {U'?', true, true},
        {U'=', true, true},        {U'+', true, true},        {U',', true, true},
        {U'-', true, true},        {U'.', true, true},        {U' ', true, true},
        {U'<', true, true},        {U'%', false, true},       {U':', false, false},
        {U';', false, false},      {U'\n', false, false},     {U'\t', false, false},
        {U'\x7f', false, false},   {U'\u00df', false, false}, {U'\u00d8', false, false},
        {U'\u00e4', false, false}, {U'\u20ac', false, false}, {U'\U0001F600', false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(txTextCharacter(c.c), c.txText) << static_cast<uint32_t>(c.c);
        EXPECT_EQ(templateCharacter(c.c), c.inTemplate) << static_cast<uint32_t>(c.c);
    }
}

TEST(Utf8Characters, CountsWholeCharactersAndEachStrayByteAsOne) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string characters;
    };
    // Each byte that cannot form a valid character becomes its own U+FFFD. This covers a truncated
    // lead byte, a stray continuation byte, each byte of an overlong form, an encoded surrogate, a
    // code point above U+10FFFF and lone Latin-1 bytes.
    const Case cases[] = {
        {"ascii", "CQ <", U"CQ <"},
        {"two, three and four bytes", "\u00d8\u20ac\U0001F600", U"\u00d8\u20ac\U0001F600"},
        {"a sequence cut short", "A\xC3", U"A\uFFFD"},
        {"a stray continuation byte", std::string("\x98") + 'B', U"\uFFFDB"},
        {"an overlong form", "\xC0\x80", U"\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond Unicode", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"latin-1 bytes", "\xD8\xE4", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8Characters(c.text), c.characters) << c.name;
    // firstCharacters counts in the same way. A stray byte counts as one character and is kept as
    // its raw byte. A count longer than the text returns the text whole.
    EXPECT_EQ(firstCharacters("\u00d8\u20acX", 2), "\u00d8\u20ac");
    EXPECT_EQ(firstCharacters("\xC3X", 1), "\xC3");
    EXPECT_EQ(firstCharacters("AB", 5), "AB");
}

TEST(TemplateCheck, NamesTheFirstTemplateWithoutEndSign) {
    Settings s;
    // The result is 0 when every template holds "<", and otherwise the 1-based number of the first
    // one without it. TX[2] gives 3; once TX[2] holds a "<" at its start, TX[4] gives 5.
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
