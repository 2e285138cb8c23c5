#pragma once

#include "app/settings.h"

#include <array>
#include <string>

// What the Options dialog's controls hold, as the operator left them.
struct OptionsForm {
    bool fullDuplex = false;
    std::string sampleRate;
    std::string pixelDensity;
    std::string spaceDelay;
    std::string txDelay;
    std::string txPort;
    bool quickView = false;
    std::string period;
    bool reverseAudio = false;
    bool loopRecording = false;
    bool muteOnExit = false;
    bool envelope = false;  // the wave view's columns drawn whole
    std::array<std::string, 6> templates;
};

inline constexpr int optionsPortChars = 8;
inline constexpr int optionsTemplateChars = 99;

// The form of the settings as they stand.
OptionsForm optionsFormOf(const Settings& s);

// Reads the form into `s` in the dialog's order, storing every value that
// passes its check. Returns the message of the first check that fails (what
// passed before it stays stored, the refused value does not), or an empty
// text when all passed. Period must also leave the Main Buffer within its
// limit at the chosen rate.
std::string applyOptionsForm(const OptionsForm& form, Settings& s);

// The two presets of the "Default TX texts".
extern const std::array<const char*, 6> euTemplates;
extern const std::array<const char*, 6> naTemplates;

