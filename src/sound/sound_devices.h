#pragma once

#include "app/app_state.h"
#include "sound/audio_backend.h"

#include <functional>
#include <string>

// Shows a message box: the fixed text, and the system's reason as detail.
using ShowSoundMessage = std::function<void(const std::string& text, const std::string& reason)>;

inline constexpr int32_t probedRates[] = {8000, 11025, 22050, 44100};

// The device layer. Each returns 0 on success and 1 when the program cannot
// go on (the caller ends it); messages are shown through `show`.

// A capture device must be creatable.
int checkCaptureDevice(AudioBackend& audio, const ShowSoundMessage& show);
// Capture rates that work alone, into `halfDuplexRates`.
int probeHalfDuplex(AudioBackend& audio, SoundState& sound, const ShowSoundMessage& show);
// Capture rates that work while playback runs, into `fullDuplexRates`.
int probeFullDuplex(AudioBackend& audio, SoundState& sound, const ShowSoundMessage& show);

// All objects afresh; with `FullDuplex` 1 they are made now and kept,
// otherwise each command makes its own when it starts.
int createSoundDevices(AudioBackend& audio, const Settings& settings, const ShowSoundMessage& show);
// Releases the six objects, each only if it exists.
void releaseSoundDevices(AudioBackend& audio);

// Half duplex: the capture pair when Record starts. Failures end the program.
int createCapturePair(AudioBackend& audio, int32_t sampleRate, const ShowSoundMessage& show);
// Half duplex: an output pair when Play, Pick, Send or Tune start. The device
// failing ends the program (`deviceMessage`); the buffer failing is shown and
// the command goes on.
int createOutputPair(AudioBackend& audio, SoundPair pair, int32_t sampleRate,
                     const std::string& deviceMessage, const std::string& bufferMessage,
                     const ShowSoundMessage& show);
void releasePair(AudioBackend& audio, SoundPair pair);

// The objects of `pair` are to be made before a command uses them: always in
// half duplex, and in full duplex once their stream has failed or their
// buffer is gone.
bool pairNeedsMaking(AudioBackend& audio, SoundPair pair, const Settings& settings);
