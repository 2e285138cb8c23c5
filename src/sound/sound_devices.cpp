/*
 * Builds and releases the capture, playback and transmit device-and-buffer pairs of an
 * AudioBackend, showing each failure through `show` and returning 1 when the caller is to end the
 * program. The probe functions open devices briefly and test which of `probedRates` the capture
 * side accepts, alone or next to an open playback device, storing the result in SoundState. In
 * full duplex, createSoundDevices makes all three pairs up front and leaves their streams stopped.
 * In half duplex, commands make pairs one at a time through createCapturePair and
 * createOutputPair, as pairNeedsMaking asks.
 */
#include "sound/sound_devices.h"

#include <cstdio>

namespace {

// Rebuilds the list from empty, keeping accepted rates in `probedRates` order; when no rate is
// accepted the list stays empty.
void probeCaptureRates(AudioBackend& audio, std::vector<int32_t>& rates) {
    rates.clear();
    for (int32_t rate : probedRates) {
        if (audio.probeCaptureRate(rate)) rates.push_back(rate);
    }
}

// Makes a device and its buffer; the first failure is shown and reported.
int createPair(AudioBackend& audio, SoundPair pair, int32_t rate, const char* deviceMessage,
               const std::string& bufferMessage, const ShowSoundMessage& show) {
    // The buffer is made on the device just created, so a device failure returns before any buffer
    // is tried.
    DeviceResult r = audio.createDevice(pair);
    if (!r.ok) {
        show(deviceMessage, r.reason);
        return 1;
    }
    r = audio.createBuffer(pair, rate);
    if (!r.ok) {
        show(bufferMessage, r.reason);
        return 1;
    }
    return 0;
}

}  // namespace

int checkCaptureDevice(AudioBackend& audio, const ShowSoundMessage& show) {
    const DeviceResult r = audio.probeDevice(SoundPair::Capture);
    if (r.ok) return 0;
    show("The sound device failed: close other programs that use it, or start the sound server.", r.reason);
    return 1;
}

int probeHalfDuplex(AudioBackend& audio, SoundState& sound, const ShowSoundMessage& show) {
    const DeviceResult r = audio.createDevice(SoundPair::Capture);
    if (!r.ok) {
        show("Cannot open the recording device", r.reason);
        return 1;
    }
    // Rates are probed while the capture device is open, and the device is released afterwards, so
    // only the rate list is kept.
    probeCaptureRates(audio, sound.halfDuplexRates);
    audio.releaseDevice(SoundPair::Capture);
    return 0;
}

int probeFullDuplex(AudioBackend& audio, SoundState& sound, const ShowSoundMessage& show) {
    sound.fullDuplexRates.clear();
    DeviceResult r = audio.createDevice(SoundPair::Playback);
    if (!r.ok) {
        show("Cannot open the output device. Program cannot run.", r.reason);
        sound.fullDuplexCapable = false;
        return 1;
    }
    // A capture device that will not open is not fatal here: the list stays empty, so
    // `fullDuplexCapable` ends false and 0 is returned.
    if (audio.createDevice(SoundPair::Capture).ok) {
        // A fixed 22050 Hz playback buffer exists while capture rates are tested; its failure is
        // shown, but probing goes on.
        r = audio.createBuffer(SoundPair::Playback, 22050);
        if (!r.ok) show("CreateSoundBuffer failed (Play)", r.reason);
        probeCaptureRates(audio, sound.fullDuplexRates);
    }
    // Both devices are released whichever steps succeeded.
    audio.releaseDevice(SoundPair::Capture);
    audio.releaseDevice(SoundPair::Playback);
    sound.fullDuplexCapable = !sound.fullDuplexRates.empty();
    return 0;
}

int createSoundDevices(AudioBackend& audio, const Settings& settings, const ShowSoundMessage& show) {
    // Starts from nothing, so a settings change rebuilds every pair; in half duplex nothing more
    // is made here.
    releaseSoundDevices(audio);
    if (settings.FullDuplex == 0) return 0;
    const int32_t rate = settings.SampleRate;
    // `||` stops at the first failing pair, so a capture failure means playback and transmit are
    // never tried; pairs already made are not released here.
    if (createPair(audio, SoundPair::Capture, rate, "Cannot open the recording device",
                   "Cannot CreateCaptureBuffer !", show) != 0 ||
        createPair(audio, SoundPair::Playback, rate, "Cannot open the output device (Play2)",
                   "CreateSoundBuffer failed (Play)", show) != 0 ||
        createPair(audio, SoundPair::Transmit, rate, "Cannot open the output device (TX1)",
                   "CreateSoundBuffer failed (Tx)", show) != 0) {
        return 1;
    }
    // Made and found working, the streams wait stopped for the first command.
    for (SoundPair pair : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit}) audio.stopStream(pair);
    return 0;
}

void releaseSoundDevices(AudioBackend& audio) {
    // Releases in the order capture, transmit, playback.
    for (SoundPair pair : {SoundPair::Capture, SoundPair::Transmit, SoundPair::Playback})
        releasePair(audio, pair);
}

int createCapturePair(AudioBackend& audio, int32_t sampleRate, const ShowSoundMessage& show) {
    char text[64];
    // For 44100 this gives "Cannot CreateCaptureBuffer (44100 Hz)", well inside 64 bytes; snprintf
    // would truncate a longer text.
    std::snprintf(text, sizeof text, "Cannot CreateCaptureBuffer (%ld Hz)", static_cast<long>(sampleRate));
    return createPair(audio, SoundPair::Capture, sampleRate, "Cannot open the recording device", text, show);
}

int createOutputPair(AudioBackend& audio, SoundPair pair, int32_t sampleRate,
                     const std::string& deviceMessage, const std::string& bufferMessage,
                     const ShowSoundMessage& show) {
    const DeviceResult r = audio.createDevice(pair);
    if (!r.ok) {
        show(deviceMessage, r.reason);
        return 1;
    }
    const DeviceResult b = audio.createBuffer(pair, sampleRate);
    // Unlike createPair, a buffer failure is only shown and 0 is still returned.
    if (!b.ok) show(bufferMessage, b.reason);
    return 0;
}

bool pairNeedsMaking(AudioBackend& audio, SoundPair pair, const Settings& settings) {
    // Half duplex remakes the pair for every command; full duplex remakes it only after its stream
    // failed or its buffer was detached.
    if (settings.FullDuplex == 0) return true;
    if (pair == SoundPair::Capture) return audio.captureRing().failed() || !audio.captureRing().attached();
    return audio.outputRing(pair).failed() || !audio.outputRing(pair).attached();
}

void releasePair(AudioBackend& audio, SoundPair pair) {
    // Buffer before device, the reverse of the making order.
    audio.releaseBuffer(pair);
    audio.releaseDevice(pair);
}
