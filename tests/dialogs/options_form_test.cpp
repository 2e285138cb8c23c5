/*
 * Tests the pure form layer of the options dialog: optionsFormOf turns Settings into the dialog's
 * texts, and applyOptionsForm reads them back into Settings, returning "" on success or the
 * message of the first check that fails. Number fields are read from their leading digits,
 * saturate at 2147483647, and are then range-checked; templates must contain "<"; the port name is
 * cut to eight characters. Fields are read in a fixed order and each accepted value is stored at
 * once, so a failure leaves earlier fields written and later ones untouched.
 */
#include "dialogs/options_form.h"
#include "buffers/buffer_store.h"
#include "transmit/tx_texts.h"

#include <gtest/gtest.h>

namespace {

// Default settings with the six EU preset templates put in, so that an untouched form passes the
// "<" check on templates.
Settings defaults() {
    Settings s;
    setDefaultSettingValues(s, "/work");
    for (int i = 0; i < 6; ++i) s.TX[i] = euTemplates[i];
    return s;
}

}  // namespace

// A round trip through the form must lose nothing: every setting survives being turned into text
// and read back.
TEST(OptionsForm, UnchangedFormPassesAndStoresTheSameValues) {
    Settings s = defaults();
    const Settings before = s;
    EXPECT_EQ(applyOptionsForm(optionsFormOf(s), s), "");
    EXPECT_EQ(s, before);
}

// Every number field with the texts an operator may leave in it; a value its
// check refuses leaves the live setting as it was, since the scheduler may
// act on it while the dialog stays open.
TEST(OptionsForm, NumberFieldsReadLeadingDigitsAndRefuseWhatIsOutOfRange) {
    // Pairs a form text with the live setting it feeds and the message its range check gives, as
    // pointers to members, so that one loop can drive all four fields.
    struct Field {
        std::string OptionsForm::*text;
        LiveInt Settings::*value;
        const char* message;
    };
    const Field fields[4] = {
        {&OptionsForm::pixelDensity, &Settings::PixelDensity,
         "Pixel density must be between 1000 and 200000 !"},
        {&OptionsForm::spaceDelay, &Settings::SpaceDelay, "Space delay must be between 0 and 9999 !"},
        {&OptionsForm::txDelay, &Settings::TXDelay, "TX Delay must be between 0 and 5000 !"},
        {&OptionsForm::period, &Settings::Period, "Period must be between 10 and 60000 !"},
    };
    // The read member is the number a text yields and accepted holds each field's verdict. "" and
    // "abc" read 0, which passes space delay (0 to 9999) and TX delay (0 to 5000) but not pixel
    // density (from 1000) or period (from 10). "1e3" stops at the "e" and reads 1. "12abc" reads
    // 12, enough for period but not for pixel density. Overlong digit strings saturate at
    // 2147483647, above every range.
    struct Case {
        std::string text;
        int32_t read;
        bool accepted[4];  // by the fields above, in their order
    };
    const std::vector<Case> cases = {
        {"", 0, {false, true, true, false}},
        {"abc", 0, {false, true, true, false}},
        {" 1500", 1500, {true, true, true, true}},
        {"-5", -5, {false, false, false, false}},
        {"99999999999", 2147483647, {false, false, false, false}},
        {"1e3", 1, {false, true, true, false}},
        {std::string(200, '7'), 2147483647, {false, false, false, false}},
        {"12abc", 12, {false, true, true, true}},
    };
    // Each field is changed alone on fresh settings, so any message can only come from that field.
    for (int f = 0; f < 4; ++f) {
        for (const Case& c : cases) {
            Settings s = defaults();
            OptionsForm form = optionsFormOf(s);
            form.*(fields[f].text) = c.text;
            const std::string message = applyOptionsForm(form, s);
            // A refused text must leave the default value in place rather than the number it read.
            const int32_t stored = c.accepted[f] ? c.read : int32_t{defaults().*(fields[f].value)};
            EXPECT_EQ(s.*(fields[f].value), stored) << fields[f].message << " / \"" << c.text << "\"";
            EXPECT_EQ(message, c.accepted[f] ? "" : fields[f].message) << "\"" << c.text << "\"";
        }
    }
}

// Both ends of every range pass, and the first value beyond an end fails. For example, period 10
// and 60000 pass while 9 and 70000 fail.
TEST(OptionsForm, RangeLimitsAreInclusive) {
    struct Case {
        std::string OptionsForm::*text;
        const char* value;
        bool passes;
    };
    for (const Case& c : std::initializer_list<Case>{
             {&OptionsForm::period, "10", true},
             {&OptionsForm::period, "60000", true},
             {&OptionsForm::period, "9", false},
             {&OptionsForm::period, "70000", false},
             {&OptionsForm::pixelDensity, "1000", true},
             {&OptionsForm::pixelDensity, "200000", true},
             {&OptionsForm::pixelDensity, "999", false},
             {&OptionsForm::spaceDelay, "0", true},
             {&OptionsForm::spaceDelay, "9999", true},
             {&OptionsForm::spaceDelay, "10000", false},
             {&OptionsForm::txDelay, "5000", true},
             {&OptionsForm::txDelay, "5001", false},
         }) {
        Settings s = defaults();
        OptionsForm form = optionsFormOf(s);
        form.*(c.text) = c.value;
        EXPECT_EQ(applyOptionsForm(form, s).empty(), c.passes) << c.value;
    }
}

// The Main Buffer holds Period times SampleRate samples, and that product may not exceed
// maxBufferLength. Above 22050 Hz the upper period limit therefore falls, and the message names it
// together with the rate. At 44100 Hz, 48695 gives 2147449500 and fits, while 48696 gives
// 2147493600 and does not. At 22050 Hz even 60000 fits, so only the plain range applies.
TEST(OptionsForm, PeriodMustLeaveTheMainBufferWithinItsLimitAtTheChosenRate) {
    struct Case {
        const char* rate;
        const char* period;
        const char* message;
    };
    // Once the rate lowers the cap, even a period below 10 gets this message naming the rate.
    const char* const at44100 = "Period must be between 10 and 48695 at 44100 Hz !";
    for (const Case& c : std::initializer_list<Case>{
             {"22050", "60000", ""},
             {"22050", "70000", "Period must be between 10 and 60000 !"},
             {"44100", "48695", ""},
             {"44100", "48696", at44100},
             {"44100", "60000", at44100},
             {"44100", "70000", at44100},
             {"44100", "9", at44100},
             {"48000", "44739", ""},
             {"48000", "44740", "Period must be between 10 and 44739 at 48000 Hz !"},
         }) {
        Settings s = defaults();
        OptionsForm form = optionsFormOf(s);
        form.sampleRate = c.rate;
        form.period = c.period;
        EXPECT_EQ(applyOptionsForm(form, s), c.message) << c.rate << " Hz, " << c.period << " s";
        const bool accepted = std::string(c.message).empty();
        EXPECT_EQ(s.Period, accepted ? std::stoi(c.period) : defaults().Period.get()) << c.period;
        // Widened to 64 bits so the product cannot overflow while it is compared.
        EXPECT_LE(int64_t{s.Period} * s.SampleRate, maxBufferLength);
    }
}

// Pixel density and the port come before period in the reading order and are kept. Loop recording
// and the first template come after it and stay at their defaults, although the template here
// would pass.
TEST(OptionsForm, AFailedCheckKeepsWhatWasReadBeforeItAndNothingAfter) {
    Settings s = defaults();
    OptionsForm form = optionsFormOf(s);
    form.pixelDensity = "2000";
    form.txPort = "COM3";
    form.period = "70000";
    form.loopRecording = !form.loopRecording;
    form.templates[0] = "TEST <";
    EXPECT_EQ(applyOptionsForm(form, s), "Period must be between 10 and 60000 !");
    EXPECT_EQ(s.PixelDensity, 2000);
    EXPECT_EQ(s.TXPort, "COM3");
    EXPECT_EQ(s.Period, defaults().Period);
    EXPECT_EQ(s.LoopRecording, defaults().LoopRecording);
    EXPECT_EQ(s.TX[0], euTemplates[0]);
}

// The check looks for "<" anywhere, though the message says "end with": "CQ < %M" passes, while
// empty and blank texts fail.
TEST(OptionsForm, TemplatesNeedALessThanSignAnywhere) {
    struct Case {
        int box;  // 0-based
        std::string text;
        std::string message;
        std::string stored;  // a refused text leaves the template as it was
    };
    // One hundred characters whose only "<" is the hundredth; the check does not find it, so this
    // text is refused.
    const std::string hundred = std::string(98, 'E') + " <";
    for (const Case& c : std::vector<Case>{
             {3, "RRR RRR RRR", "Tx text 4 must end with < sign !", euTemplates[3]},
             {0, "", "Tx text 1 must end with < sign !", euTemplates[0]},
             {5, " ", "Tx text 6 must end with < sign !", euTemplates[5]},
             {2, "CQ < %M", "", "CQ < %M"},
             {1, "cq %m <", "", "cq %m <"},
             {4, "\xc4\xd6 #$ {} <", "", "\xc4\xd6 #$ {} <"},
             {0, hundred, "Tx text 1 must end with < sign !", euTemplates[0]},
         }) {
        Settings s = defaults();
        OptionsForm form = optionsFormOf(s);
        form.templates[c.box] = c.text;
        EXPECT_EQ(applyOptionsForm(form, s), c.message) << c.text;
        EXPECT_EQ(s.TX[c.box], c.stored);
    }
}

// A longer name is cut to its first eight characters rather than refused.
TEST(OptionsForm, PortNameKeepsEightCharacters) {
    Settings s = defaults();
    OptionsForm form = optionsFormOf(s);
    form.txPort = "ttyUSB1234";
    EXPECT_EQ(applyOptionsForm(form, s), "");
    EXPECT_EQ(s.TXPort, "ttyUSB12");
}

// Only ASCII letters change; "%", digits and bytes above 0x7F stay as they are. A text of 100
// characters is converted, one of 101 is left wholly unchanged, and the empty text stays empty.
TEST(OptionsForm, UpperCaseTurnsLettersOfTextsUpToAHundredCharacters) {
    struct Case {
        std::string in, out;
    };
    const std::string longText(101, 'a');
    for (const Case& c : std::vector<Case>{
             {"%t%m <", "%T%M <"},
             {"cq de qz7xk <", "CQ DE QZ7XK <"},
             {"73 <", "73 <"},
             {"", ""},
             {std::string(100, 'a'), std::string(100, 'A')},
             {longText, longText},
             {"\xe4\xf6 <", "\xe4\xf6 <"},
         }) {
        std::string t = c.in;
        upperCase(t);
        EXPECT_EQ(t, c.out);
    }
}
