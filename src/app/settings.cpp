/*
 * Describes every Settings member as a table row holding its file key and a pointer-to-member, so
 * defaults, equality and file reading and writing can walk the rows instead of naming each member.
 * settingsFields() lists the positional lines in file order, and extraSettingsFields() lists the
 * keyed lines together with their default texts. The variant inside each row tells a text field
 * from a number field and picks the accessor that reaches it.
 */
#include "app/settings.h"

namespace {

using Text = std::string Settings::*;
using TextArray = std::string (Settings::*)[6];
using Number = LiveInt Settings::*;

// A top-level text sits at array index 0. Its capacity counts the terminating zero, so 21 allows
// 20 characters.
SettingsField text(const char* key, Text m, int capacity) { return {key, m, 0, capacity}; }
// Every TX and TC entry has the same capacity of 101.
SettingsField textAt(const char* key, TextArray m, int i) { return {key, m, i, 101}; }
// A capacity of 0 marks a number row.
SettingsField number(const char* key, Number m) { return {key, m, 0, 0}; }

// The order of rows here is the order of lines in the file. The reader matches lines by position,
// so inserting or reordering rows makes existing files read as corrupted. The rows add up to 4 + 6
// + 6 + 40 = 56.
std::vector<SettingsField> makeFields() {
    std::vector<SettingsField> f = {
        text("ToRadio", &Settings::ToRadio, 21),
        text("Report", &Settings::Report, 21),
        text("TXPort", &Settings::TXPort, 21),
        number("Period", &Settings::Period),
    };
    // The keys are string literals, so the const char* stored in each row stays valid for the
    // whole run.
    static const char* const txKeys[6] = {"TX1", "TX2", "TX3", "TX4", "TX5", "TX6"};
    static const char* const tcKeys[6] = {"TC1", "TC2", "TC3", "TC4", "TC5", "TC6"};
    for (int i = 0; i < 6; ++i) f.push_back(textAt(txKeys[i], &Settings::TX, i));
    for (int i = 0; i < 6; ++i) f.push_back(textAt(tcKeys[i], &Settings::TC, i));
    const std::vector<SettingsField> rest = {
        text("NewCall", &Settings::NewCall, 21),       text("FileDir", &Settings::FileDir, 501),
        number("SampleRate", &Settings::SampleRate),   number("PixelDensity", &Settings::PixelDensity),
        number("SpaceDelay", &Settings::SpaceDelay),   number("TXDelay", &Settings::TXDelay),
        number("PTTActive", &Settings::PTTActive),     number("QuickView", &Settings::QuickView),
        number("AutoPeriod", &Settings::AutoPeriod),   number("LoopRecording", &Settings::LoopRecording),
        number("FullDuplex", &Settings::FullDuplex),   number("ReverseAudio", &Settings::ReverseAudio),
        number("DecodeSpeed", &Settings::DecodeSpeed), number("PlaySpeed", &Settings::PlaySpeed),
        number("PlayTone", &Settings::PlayTone),       number("PlayPlus", &Settings::PlayPlus),
        number("TonePlus", &Settings::TonePlus),       number("TXSpeed", &Settings::TXSpeed),
        number("TXTone", &Settings::TXTone),           number("PlayVol", &Settings::PlayVol),
        number("RecVol", &Settings::RecVol),           number("Follow", &Settings::Follow),
        number("CustomTexts", &Settings::CustomTexts), number("WaveBk", &Settings::WaveBk),
        number("WaveLine", &Settings::WaveLine),       number("WaveSignal", &Settings::WaveSignal),
        number("WavePick", &Settings::WavePick),       number("WavePlayPos", &Settings::WavePlayPos),
        number("WaveRecord", &Settings::WaveRecord),   number("WaveAnalyze", &Settings::WaveAnalyze),
        number("ClockBk", &Settings::ClockBk),         number("ClockDate", &Settings::ClockDate),
        number("ClockTime", &Settings::ClockTime),     number("DecodeFreq", &Settings::DecodeFreq),
        number("DecodeWidth", &Settings::DecodeWidth), number("MixerDevice", &Settings::MixerDevice),
        number("MixerLineIn", &Settings::MixerLineIn), number("MixerWaveOut", &Settings::MixerWaveOut),
        number("MixerMute", &Settings::MixerMute),     number("MuteOnExit", &Settings::MuteOnExit),
    };
    // The tail goes after TC6, so its fields take positions 17 to 56.
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

}  // namespace

// A TX/TC row indexes into the member array. Calling this on a number row makes std::get throw
// std::bad_variant_access, so check isText() first.
std::string& SettingsField::text(Settings& s) const {
    if (auto m = std::get_if<TextArray>(&member)) return (s.**m)[arrayIndex];
    return s.*std::get<Text>(member);
}

// The const_cast only reuses the non-const lookup. The result goes back as a const reference, so
// nothing is written through it.
const std::string& SettingsField::text(const Settings& s) const { return text(const_cast<Settings&>(s)); }

// Throws std::bad_variant_access on a text row.
LiveInt& SettingsField::number(Settings& s) const { return s.*std::get<Number>(member); }

const LiveInt& SettingsField::number(const Settings& s) const { return number(const_cast<Settings&>(s)); }

// The table is built once, on first use. A function-local static is initialised safely even if
// several threads call this at the same time.
const std::vector<SettingsField>& settingsFields() {
    static const std::vector<SettingsField> fields = makeFields();
    return fields;
}

// Each default is written the way the file would hold it. A number row's default must be decimal
// text that std::stol accepts, because an empty text makes it throw.
const std::vector<ExtraSettingsField>& extraSettingsFields() {
    static const std::vector<ExtraSettingsField> fields = {
        {text("MixerDeviceName", &Settings::MixerDeviceName, 101), ""},
        {number("Envelope", &Settings::Envelope), "1"},
        {number("PingsWindowOpen", &Settings::PingsWindowOpen), "0"},
        {number("PingsWindowX", &Settings::PingsWindowX), "0"},
        {number("PingsWindowY", &Settings::PingsWindowY), "0"},
        {number("PingsWindowWidth", &Settings::PingsWindowWidth), "0"},
        {number("PingsWindowHeight", &Settings::PingsWindowHeight), "0"},
        {number("RigModel", &Settings::RigModel), "0"},
        {text("RigPort", &Settings::RigPort, 101), ""},
        {number("RigSpeed", &Settings::RigSpeed), "0"},
        {number("PttMethod", &Settings::PttMethod), "0"},
        {text("PttDevice", &Settings::PttDevice, 101), ""},
        {number("AutoSequence", &Settings::AutoSequence), "0"},
        {number("WaterfallShown", &Settings::WaterfallShown), "1"},
        {number("WaterfallZoom", &Settings::WaterfallZoom), "0"},
        {number("WaterfallContrast", &Settings::WaterfallContrast), "50"},
        {number("ClockUtc", &Settings::ClockUtc), "0"},
    };
    return fields;
}

// Used both when all settings are set to defaults and before the extra lines are read, so that any
// key absent from the file keeps its default.
void setDefaultExtraSettingValues(Settings& s) {
    for (const auto& e : extraSettingsFields()) {
        if (e.field.isText()) {
            e.field.text(s) = e.defaultValue;
        } else {
            e.field.number(s) = static_cast<int32_t>(std::stol(e.defaultValue));
        }
    }
}

// Compares field by field through both tables, so a Settings member that has no row in either
// table would never be compared.
bool Settings::operator==(const Settings& other) const {
    const auto same = [&](const SettingsField& f) {
        return f.isText() ? f.text(*this) == f.text(other) : f.number(*this) == f.number(other);
    };
    for (const auto& f : settingsFields()) {
        if (!same(f)) return false;
    }
    for (const auto& e : extraSettingsFields()) {
        if (!same(e.field)) return false;
    }
    return true;
}

// The workingDir is joined as text, so "/data" gives "/data/wav" and an empty workingDir gives
// "/wav".
void setDefaultSettingValues(Settings& s, const std::string& workingDir) {
    s.ToRadio = "QZ3RTW";
    s.Report = "27";
    s.TXPort = "None";
    s.Period = 60;
    for (auto& t : s.TX) t = " ";
    for (auto& t : s.TC) t = "<";
    s.NewCall = "QZ7XK";
    s.FileDir = workingDir + "/wav";
    s.SampleRate = 22050;
    s.PixelDensity = 10000;
    s.SpaceDelay = 1000;
    s.TXDelay = 250;
    s.PTTActive = 0;
    s.QuickView = 1;
    s.AutoPeriod = 0;
    s.LoopRecording = 1;
    s.FullDuplex = 1;
    s.ReverseAudio = 0;
    s.DecodeSpeed = 2000;
    s.PlaySpeed = 1;
    s.PlayTone = 0;
    s.PlayPlus = 1;
    s.TonePlus = 1;
    s.TXSpeed = 2000;
    s.TXTone = 2000;
    s.PlayVol = 5000;
    s.RecVol = 5000;
    s.Follow = 0;
    s.CustomTexts = 0;
    s.WaveBk = 538976288;
    s.WaveLine = -2139062144;
    s.WaveSignal = 65280;
    s.WavePick = -1;
    s.WavePlayPos = 16776960;
    s.WaveRecord = 255;
    s.WaveAnalyze = -16711681;
    s.ClockBk = 538976288;
    s.ClockDate = -1;
    s.ClockTime = 65280;
    s.DecodeFreq = 2000;
    s.DecodeWidth = 1500;
    s.MixerDevice = 0;
    s.MixerLineIn = 0;
    s.MixerWaveOut = 0;
    s.MixerMute = 0;
    s.MuteOnExit = 1;
    // The extra fields get their defaults from their own table, so those defaults are kept in one
    // place.
    setDefaultExtraSettingValues(s);
}

// Each of these must be strictly positive, so negative values are refused as well as zero.
bool settingsAreUsable(const Settings& s) {
    return s.Period > 0 && s.PixelDensity > 0 && s.TXSpeed > 0 && s.DecodeSpeed > 0;
}
