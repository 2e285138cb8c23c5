#include "dialogs/options_form.h"
#include "app/settings_file.h"
#include "transmit/tx_texts.h"

#include <cstdio>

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
    for (int i = 0; i < 6; ++i) f.templates[i] = s.TX[i];
    return f;
}

namespace {

bool within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

}  // namespace

std::string applyOptionsForm(const OptionsForm& form, Settings& s) {
    s.FullDuplex = form.fullDuplex ? 1 : 0;
    s.SampleRate = parseNumber(form.sampleRate);

    s.PixelDensity = parseNumber(form.pixelDensity);
    if (!within(s.PixelDensity, 1000, 200000)) return "Pixel density must be between 1000 and 200000 !";
    s.SpaceDelay = parseNumber(form.spaceDelay);
    if (!within(s.SpaceDelay, 0, 9999)) return "Space delay must be between 0 and 9999 !";
    s.TXDelay = parseNumber(form.txDelay);
    if (!within(s.TXDelay, 0, 5000)) return "TX Delay must be between 0 and 5000 !";

    s.TXPort = form.txPort.substr(0, optionsPortChars);
    s.QuickView = form.quickView ? 1 : 0;
    s.Period = parseNumber(form.period);
    if (!within(s.Period, 10, 60000)) return "Period must be between 10 and 60000 !";

    s.ReverseAudio = form.reverseAudio ? 1 : 0;
    s.LoopRecording = form.loopRecording ? 1 : 0;
    s.MuteOnExit = form.muteOnExit ? 1 : 0;
    for (int i = 0; i < 6; ++i) s.TX[i] = form.templates[i].substr(0, optionsTemplateChars);
    if (const int n = firstTemplateWithoutEnd(s)) return templateEndMessage(n);
    return {};
}
