/*
 * Tests the settings file functions directly: formatSettingsFile writes the 56 fixed "Key=value"
 * lines, each ending in CRLF and in settingsFields order, and then the extra keys.
 * parseSettingsFile returns Read or Corrupted and fills a Settings, while loadSettingsFile,
 * saveSettingsFile and keepDamagedSettingsFile work on pingvale.ini in a directory. The lines and
 * join helpers split and rebuild content on CRLF, so a test can replace one line by its index,
 * which indexOf takes from settingsFields.
 */
#include "app/settings_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <vector>

namespace {

Settings defaults() {
    Settings s;
    setDefaultSettingValues(s, "/home/op");
    return s;
}

// Splits on CRLF; text after the last CRLF becomes a final line, and content ending in CRLF gives
// no empty last entry.
std::vector<std::string> lines(const std::string& content) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(content.substr(start, end - start));
    }
    if (start < content.size()) out.push_back(content.substr(start));
    return out;
}

std::string join(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
}

// The default file, line by line, with one line replaced.
std::string defaultsWith(int lineIndex, const std::string& replacement) {
    auto ls = lines(formatSettingsFile(defaults()));
    ls.at(static_cast<size_t>(lineIndex)) = replacement;
    return join(ls);
}

// Returns -1 for a key that is not among the fixed fields.
int indexOf(const std::string& key) {
    const auto& fields = settingsFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (key == fields[i].key) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

TEST(SettingsFile, DefaultFileIsTheFiftySixLinesInOrderThenTheExtraKeys) {
    const std::string content = formatSettingsFile(defaults());
    auto ls = lines(content);
    // Each extra key follows the 56 lines as key=default, in extraSettingsFields order.
    ASSERT_EQ(ls.size(), 56u + extraSettingsFields().size());
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    for (size_t i = 0; i < extraSettingsFields().size(); ++i) {
        const auto& e = extraSettingsFields()[i];
        EXPECT_EQ(ls[56 + i], std::string(e.field.key) + "=" + e.defaultValue);
    }
    ls.resize(56);
    // Texts stand as held, with TX one blank and TC "<", and colours are written as signed decimal
    // numbers.
    const std::vector<std::string> expected = {
        "ToRadio=QZ3RTW",
        "Report=27",
        "TXPort=None",
        "Period=60",
        "TX1= ",
        "TX2= ",
        "TX3= ",
        "TX4= ",
        "TX5= ",
        "TX6= ",
        "TC1=<",
        "TC2=<",
        "TC3=<",
        "TC4=<",
        "TC5=<",
        "TC6=<",
        "NewCall=QZ7XK",
        "FileDir=/home/op/wav",
        "SampleRate=22050",
        "PixelDensity=10000",
        "SpaceDelay=1000",
        "TXDelay=250",
        "PTTActive=0",
        "QuickView=1",
        "AutoPeriod=0",
        "LoopRecording=1",
        "FullDuplex=1",
        "ReverseAudio=0",
        "DecodeSpeed=2000",
        "PlaySpeed=1",
        "PlayTone=0",
        "PlayPlus=1",
        "TonePlus=1",
        "TXSpeed=2000",
        "TXTone=2000",
        "PlayVol=5000",
        "RecVol=5000",
        "Follow=0",
        "CustomTexts=0",
        "WaveBk=538976288",
        "WaveLine=-2139062144",
        "WaveSignal=65280",
        "WavePick=-1",
        "WavePlayPos=16776960",
        "WaveRecord=255",
        "WaveAnalyze=-16711681",
        "ClockBk=538976288",
        "ClockDate=-1",
        "ClockTime=65280",
        "DecodeFreq=2000",
        "DecodeWidth=1500",
        "MixerDevice=0",
        "MixerLineIn=0",
        "MixerWaveOut=0",
        "MixerMute=0",
        "MuteOnExit=1",
    };
    EXPECT_EQ(ls, expected);
}

TEST(SettingsFile, WrittenValuesReadBackIncludingNegativeColoursAndLongTexts) {
    Settings written = defaults();
    written.WaveLine = -2139062144;
    written.ClockTime = -5;
    written.TX[2] = std::string(100, 'E');  // longer than the classic line allows
    written.FileDir = "/" + std::string(499, 'd');
    written.ToRadio = "QZ3RTW/P";
    written.Period = 30;
    // WaveLine starts at 0 in read, so matching written shows the negative value was really
    // parsed.
    Settings read = defaults();
    read.WaveLine = 0;
    ASSERT_EQ(parseSettingsFile(formatSettingsFile(written), read), SettingsLoad::Read);
    EXPECT_TRUE(read == written);
}

// Whatever text the program holds, the file it writes reads back: a line is
// read whole however long it is, and no value breaks its line.
TEST(SettingsFile, TextsTheProgramHoldsReadBackFromTheFileItWrites) {
    struct WrittenText {
        const char* name;
        const char* key;
        std::string held;
        std::string readBack;
    };
    const std::string longDir = "/" + std::string(519, 'd');
    const WrittenText cases[] = {
        {"DefaultFolderOfALongWorkingDirectory", "FileDir", longDir + "/wav", longDir + "/wav"},
        {"TemplateLongerThanTheClassicLine", "TX1", std::string(150, 'E') + " <",
         std::string(150, 'E') + " <"},
        {"PastedLineBreakInACall", "ToRadio", "DL1\nXYZ", "DL1XYZ"},
        {"CrLfInACustomText", "TC2", "CQ\r\nDE QZ7XK <", "CQDE QZ7XK <"},
        {"LoneCarriageReturn", "TX3", "RRR\rRRR <", "RRRRRR <"},
        {"OtherControlCharacters", "Report", "5\v9\f9\x1b", "599"},
        {"ZeroByte", "NewCall", std::string("QZ7\0XK", 6), "QZ7XK"},
        {"TabStays", "TC1", "A\tB <", "A\tB <"},
    };
    // at() throws if a case names a key that is not a fixed field.
    const auto field = [](const char* key) { return settingsFields().at(static_cast<size_t>(indexOf(key))); };
    for (const WrittenText& c : cases) {
        SCOPED_TRACE(c.name);
        Settings held = defaults();
        field(c.key).text(held) = c.held;
        const std::string file = formatSettingsFile(held);
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'),
                  static_cast<long>(settingsFieldCount + extraSettingsFields().size()));
        Settings read = defaults();
        EXPECT_EQ(parseSettingsFile(file, read), SettingsLoad::Read);
        EXPECT_EQ(field(c.key).text(read), c.readBack);
    }

    // The default folder as a start in such a directory makes it.
    Settings inLongDir;
    setDefaultSettingValues(inLongDir, longDir);
    Settings read = defaults();
    ASSERT_EQ(parseSettingsFile(formatSettingsFile(inLongDir), read), SettingsLoad::Read);
    EXPECT_TRUE(read == inLongDir);
}

// The content is made inside the test, so a faulty writer fails these cases
// and not the listing of every test.
struct CorruptCase {
    const char* name;
    std::string (*content)();
};

// Lets googletest print a case by its name.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptedFile : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptedFile, IsReportedAsCorrupted) {
    Settings s = defaults();
    EXPECT_EQ(parseSettingsFile(GetParam().content(), s), SettingsLoad::Corrupted);
}

// Covers line order, exact key case, fewer than 56 lines, a blank before "=", binary content, and
// non-positive Period, PixelDensity, TXSpeed and DecodeSpeed; letters read as 0, so "TXSpeed=abc"
// is a zero TXSpeed.
INSTANTIATE_TEST_SUITE_P(
    Settings, CorruptedFile,
    ::testing::Values(
        CorruptCase{"Empty", [] { return std::string(); }},
        CorruptCase{"TwoLinesSwapped",
                    [] {
                        auto ls = lines(formatSettingsFile(defaults()));
                        std::swap(ls.at(3), ls.at(4));
                        return join(ls);
                    }},
        CorruptCase{"KeyInOtherCase", [] { return defaultsWith(3, "period=60"); }},
        CorruptCase{"FiftyFiveLines",
                    [] {
                        auto ls = lines(formatSettingsFile(defaults()));
                        ls.resize(55);
                        return join(ls);
                    }},
        CorruptCase{"Binary", [] { return std::string("\x00\xff\x13\x37PK\x03\x04\r\n\x00", 12); }},
        CorruptCase{"KeyWithBlankBeforeEquals", [] { return defaultsWith(3, "Period =60"); }},
        CorruptCase{"PeriodZero", [] { return defaultsWith(indexOf("Period"), "Period=0"); }},
        CorruptCase{"PeriodNegative", [] { return defaultsWith(indexOf("Period"), "Period=-60"); }},
        CorruptCase{"PixelDensityZero",
                    [] { return defaultsWith(indexOf("PixelDensity"), "PixelDensity=0"); }},
        CorruptCase{"TXSpeedZero", [] { return defaultsWith(indexOf("TXSpeed"), "TXSpeed=abc"); }},
        CorruptCase{"DecodeSpeedNegative",
                    [] { return defaultsWith(indexOf("DecodeSpeed"), "DecodeSpeed=-1"); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    std::string line;
    std::string key;
    std::string expected;  // as the file would write it again
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ReadValue : public ::testing::TestWithParam<ValueCase> {};

// Formatting the parsed settings and comparing the same line shows the value exactly as it was
// taken.
TEST_P(ReadValue, TakesTheValueAsTheFileReaderDoes) {
    const ValueCase& c = GetParam();
    const int i = indexOf(c.key);
    Settings s = defaults();
    ASSERT_EQ(parseSettingsFile(defaultsWith(i, c.line), s), SettingsLoad::Read);
    const std::string again = lines(formatSettingsFile(s)).at(static_cast<size_t>(i));
    EXPECT_EQ(again, c.key + "=" + c.expected);
}

// For example, "TXDelay=12ms" reads as 12, "WaveBk=99999999999" saturates to 2147483647, ToRadio
// keeps its first 18 characters, and a TX template of any length is read whole.
INSTANTIATE_TEST_SUITE_P(
    Settings, ReadValue,
    ::testing::Values(
        ValueCase{"LettersGiveZero", "TXDelay=abc", "TXDelay", "0"},
        ValueCase{"BlankBeforeDigits", "TXDelay= 45", "TXDelay", "45"},
        ValueCase{"LeadingDigitsOnly", "TXDelay=12ms", "TXDelay", "12"},
        ValueCase{"PlusSign", "SpaceDelay=+7", "SpaceDelay", "7"},
        ValueCase{"NoRangeCheck", "PlaySpeed=5000", "PlaySpeed", "5000"},
        // The start puts such a rate back to its default, keeping the rest.
        ValueCase{"RateNoCardOffers", "SampleRate=7999", "SampleRate", "7999"},
        ValueCase{"TooLargeSaturates", "WaveBk=99999999999", "WaveBk", "2147483647"},
        ValueCase{"CallKeepsEighteen", "ToRadio=ABCDEFGHIJKLMNOPQRSTUVWXY", "ToRadio", "ABCDEFGHIJKLMNOPQR"},
        ValueCase{"EmptyText", "Report=", "Report", ""},
        ValueCase{"TemplateAtTheClassicLimit", "TX1=" + std::string(93, 'T'), "TX1", std::string(93, 'T')},
        ValueCase{"TemplateBeyondTheClassicLimitIsReadWhole", "TX1=" + std::string(101, 'A'), "TX1",
                  std::string(101, 'A')}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines after the 56 with an unknown key, no "=", or an empty key leave every value at its
// default.
TEST(SettingsFile, UnknownKeysAndStrayLinesAfterTheFiftySixthAreIgnored) {
    Settings s = defaults();
    EXPECT_EQ(parseSettingsFile(formatSettingsFile(defaults()) + "Extra=1\r\nno equals sign\r\n=\r\n", s),
              SettingsLoad::Read);
    EXPECT_TRUE(s == defaults());
}

namespace {

// Every extra key set away from its default, as a file line would hold it.
Settings withExtrasChanged() {
    Settings s = defaults();
    for (const auto& e : extraSettingsFields()) {
        if (e.field.isText()) {
            e.field.text(s) = std::string(e.defaultValue) == "x" ? "y" : "x";
        } else {
            e.field.number(s) = e.field.number(s) + 1;
        }
    }
    return s;
}

}  // namespace

TEST(SettingsFile, ExtraKeysReadBackInAnyOrderAndMissingOnesTakeTheirDefaults) {
    const Settings changed = withExtrasChanged();
    auto ls = lines(formatSettingsFile(changed));
    // Only the extra lines are reversed, since the 56 fixed lines must keep their order.
    std::reverse(ls.begin() + 56, ls.end());
    Settings read = defaults();
    ASSERT_EQ(parseSettingsFile(join(ls), read), SettingsLoad::Read);
    EXPECT_TRUE(read == changed);

    // A file of an older copy: the 56 lines only.
    ls.resize(56);
    // read still holds the changed extras from the first parse, so their return to the defaults
    // shows that missing keys are set and not left as they were.
    ASSERT_EQ(parseSettingsFile(join(ls), read), SettingsLoad::Read);
    Settings expected = changed;
    setDefaultExtraSettingValues(expected);
    EXPECT_TRUE(read == expected);
    for (const auto& e : extraSettingsFields()) {
        EXPECT_EQ(e.field.isText() ? e.field.text(read) : std::to_string(e.field.number(read).get()),
                  e.defaultValue)
            << e.field.key;
    }
}

TEST(SettingsFile, PlainLineFeedsAndAMissingLastLineEndAreRead) {
    std::string content = formatSettingsFile(defaults());
    std::string lf;
    for (char c : content) {
        // Removing every CR and then the final LF gives plain line feeds and no end on the last
        // line.
        if (c != '\r') lf += c;
    }
    lf.pop_back();
    Settings s = defaults();
    EXPECT_EQ(parseSettingsFile(lf, s), SettingsLoad::Read);
}

TEST(SettingsFile, MissingFileIsNotFoundAndTheWavFolderIsMade) {
    TempDir dir;
    std::mutex lock;
    Settings s = defaults();
    // A missing file is reported as not found, and the wav folder is made anyway.
    EXPECT_EQ(loadSettingsFile(dir.path(), s, lock), SettingsLoad::NotFound);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "wav"));
}

TEST(SettingsFile, SaveWritesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    std::mutex lock;
    ASSERT_EQ(saveSettingsFile(dir.path(), defaults(), lock), 0);
    EXPECT_EQ(readFile(dir / "pingvale.ini"), formatSettingsFile(defaults()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "wav"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Only the file and the wav folder remain, so the temporary used while saving is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"pingvale.ini", "wav"}));
    Settings back;
    EXPECT_EQ(loadSettingsFile(dir.path(), back, lock), SettingsLoad::Read);
    EXPECT_TRUE(back == defaults());
}

TEST(SettingsFile, FailedSaveKeepsTheOldFileWhole) {
    TempDir dir;
    std::mutex lock;
    writeFile(dir / "pingvale.ini", "old");
    // A directory with the temporary's name blocks the write; the save returns 1 and the old
    // content stays in place.
    std::filesystem::create_directory(dir / "pingvale.ini.new");  // the temporary cannot be written
    EXPECT_EQ(saveSettingsFile(dir.path(), defaults(), lock), 1);
    EXPECT_EQ(readFile(dir / "pingvale.ini"), "old");
}

TEST(SettingsFile, SaveIntoAMissingDirectoryFails) {
    TempDir dir;
    std::mutex lock;
    // Returns 1, as for any failed save, and 0 on success.
    EXPECT_EQ(saveSettingsFile(dir / "gone" / "deeper", defaults(), lock), 1);
}

TEST(SettingsFile, AFolderInPlaceOfTheFileCountsAsNotFound) {
    TempDir dir;
    std::mutex lock;
    std::filesystem::create_directory(dir / "pingvale.ini");
    Settings s = defaults();
    EXPECT_EQ(loadSettingsFile(dir.path(), s, lock), SettingsLoad::NotFound);
}

TEST(SettingsFile, ADamagedFileIsKeptBesideItReplacingAnEarlierCopy) {
    TempDir dir;
    std::mutex lock;
    writeFile(dir / "pingvale.ini.bad", "older damage");
    writeFile(dir / "pingvale.ini", "ToRadio=SP5XYZ\r\nbroken");
    // The damaged file is copied, not moved, so pingvale.ini keeps its content and the earlier
    // .bad is overwritten.
    EXPECT_EQ(keepDamagedSettingsFile(dir.path(), lock), "The damaged file is kept as pingvale.ini.bad.");
    EXPECT_EQ(readFile(dir / "pingvale.ini.bad"), "ToRadio=SP5XYZ\r\nbroken");
    EXPECT_EQ(readFile(dir / "pingvale.ini"), "ToRadio=SP5XYZ\r\nbroken");

    std::filesystem::remove(dir / "pingvale.ini.bad");
    std::filesystem::create_directories(dir / "pingvale.ini.bad" / "busy");  // cannot be replaced
    // A non-empty directory cannot be replaced, so the message only has to begin with the failure
    // text, which rfind at position 0 tests.
    EXPECT_EQ(keepDamagedSettingsFile(dir.path(), lock).rfind("The damaged file could not be kept", 0), 0u);
}

// What an older copy wrote: the envelope view is on, the Pings window closed
// and never placed, and the 56 values stand as written.
TEST(SettingsFile, AFileOfFiftySixLinesGivesTheViewAndPingsWindowDefaults) {
    Settings written = defaults();
    written.ToRadio = "SP5XYZ";
    written.WaveLine = -2139062144;
    auto ls = lines(formatSettingsFile(written));
    ls.resize(56);
    // read starts with values away from the defaults, so the expectations show that parsing sets
    // them and does not leave them as they were.
    Settings read = defaults();
    read.Envelope = 0;
    read.PingsWindowOpen = 1;
    read.PingsWindowWidth = 400;
    ASSERT_EQ(parseSettingsFile(join(ls), read), SettingsLoad::Read);
    EXPECT_EQ(read.ToRadio, "SP5XYZ");
    EXPECT_EQ(read.WaveLine, -2139062144);
    EXPECT_EQ(read.Envelope, 1);
    EXPECT_EQ(read.PingsWindowOpen, 0);
    EXPECT_EQ(read.PingsWindowWidth, 0);
    EXPECT_EQ(read.PingsWindowHeight, 0);
}
