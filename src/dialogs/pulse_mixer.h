#pragma once

#include "dialogs/mixer.h"

#include <memory>

// The sound server's own volumes through libpulse, for the device "default"
// on PulseAudio and PipeWire: element "Master" is the default sink's
// playback volume and switch, "Capture" the default source's, in that
// order (as ALSA's pulse plugin lists them, so line numbers keep their
// meaning). Values are the server's: 0 silence, 65536 the nominal level
// (100 %, 0 dB), 98304 its usual maximum (150 %), which ALSA's plugin
// cannot reach. Nothing is opened until the first call; a server that
// went away is looked for again at most every two seconds.
std::shared_ptr<Mixer> makePulseMixer();

inline constexpr long pulseNominalVolume = 65536;
inline constexpr long pulseMaximumVolume = 98304;

// Device 0 ("default") through `server` while a sound server answers, else
// through `alsa` (a machine without a sound server); every other device
// through `alsa`.
std::shared_ptr<Mixer> makeDefaultDeviceMixer(std::shared_ptr<Mixer> alsa, std::shared_ptr<Mixer> server);
