#pragma once

#include "sound/audio_backend.h"

#include <memory>

// The sound card: the PulseAudio API first (PipeWire answers it too), with
// streams of libpulse's own, and ALSA through RtAudio when no PulseAudio
// server answers; the default devices. Its device calls are time-limited
// (TimeLimitedAudio).
std::unique_ptr<AudioBackend> makeRtAudioBackend();
