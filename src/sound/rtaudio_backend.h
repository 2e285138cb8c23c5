#pragma once

#include "sound/audio_backend.h"

#include <memory>

// The sound card through RtAudio: the PulseAudio API first (PipeWire answers
// it too), ALSA when no PulseAudio server answers; the default devices. Its
// device calls are time-limited (TimeLimitedAudio).
std::unique_ptr<AudioBackend> makeRtAudioBackend();
