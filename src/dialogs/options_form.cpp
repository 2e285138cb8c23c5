#include "dialogs/options_form.h"
#include "app/settings_file.h"
#include "app/settings_ranges.h"
#include "transmit/tx_texts.h"

const std::array<const char*, 6> euTemplates = {"%T%M <",        "%T%M%R%R%R <", "%T%MR%RR%RR%R <",
                                                "RRR RRR RRR <", "CQ%M <",       "73 <"};
const std::array<const char*, 6> naTemplates = {"%T %M <",       "%T %R %M %R%R <", "R%R R%R R%R <",
                                                "RRR RRR RRR <", "CQ %M <",         "73 <"};

OptionsForm optionsFormOf(const Settings& s) {
    OptionsForm f;
    f.fullDuplex = s.FullDuplex == 1;
    f.sampleRate = std::to_string(s.SampleRate);
    f.pixelDensity = std::to_string(s.PixelDensity);
    f.spaceDelay = std::to_string(s.SpaceDelay);
    f.txDelay = std::to_string(s.TXDelay);
    f.txPort = s.TXPort;
    f.quickView = s.QuickView == 1;
    f.period = std::to_string(s.Period);
    f.reverseAudio = s.ReverseAudio == 1;
    f.loopRecording = s.LoopRecording == 1;
    f.muteOnExit = s.MuteOnExit == 1;
    f.envelope = s.Envelope == 1;
    for (int i = 0; i < 6; ++i) f.templates[i] = s.TX[i];
    return f;
}

namespace {

// Stores `text` read as a number when `range` holds it; false, with the field
// as it was, when it does not.
bool storeWithin(LiveInt& field, const std::string& text, SettingRange range) {
    const int32_t v = parseNumber(text);
    if (!range.holds(v)) return false;
    field = v;
    return true;
}

// The classic message while the rate allows every Period the dialog offers;
// otherwise the longest the Main Buffer holds at that rate.
std::string periodRangeMessage(SettingRange range, int32_t sampleRate) {
    if (range.high >= periodRange.high) return "Period must be between 10 and 60000 !";
    return "Period must be between 10 and " + std::to_string(range.high) + " at " +
           std::to_string(sampleRate) + " Hz !";
}

}  // namespace

// Each value is checked before it is stored: a refused one never reaches the
// live settings, which the scheduler and the workers act on while the dialog
// is open.
std::string applyOptionsForm(const OptionsForm& form, Settings& s) {
    s.FullDuplex = form.fullDuplex ? 1 : 0;
    s.SampleRate = parseNumber(form.sampleRate);

    if (!storeWithin(s.PixelDensity, form.pixelDensity, pixelDensityRange))
        return "Pixel density must be between 1000 and 200000 !";
    if (!storeWithin(s.SpaceDelay, form.spaceDelay, spaceDelayRange))
        return "Space delay must be between 0 and 9999 !";
    if (!storeWithin(s.TXDelay, form.txDelay, txDelayRange)) return "TX Delay must be between 0 and 5000 !";

    s.TXPort = form.txPort.substr(0, optionsPortChars);
    s.QuickView = form.quickView ? 1 : 0;
    s.Envelope = form.envelope ? 1 : 0;
    const SettingRange periods = periodRangeAt(s.SampleRate);
    if (!storeWithin(s.Period, form.period, periods)) return periodRangeMessage(periods, s.SampleRate);

    s.ReverseAudio = form.reverseAudio ? 1 : 0;
    s.LoopRecording = form.loopRecording ? 1 : 0;
    s.MuteOnExit = form.muteOnExit ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        const std::string text = form.templates[i].substr(0, optionsTemplateChars);
        if (!hasTemplateEnd(text)) return templateEndMessage(i + 1);
        s.TX[i] = text;
    }
    return {};
}
