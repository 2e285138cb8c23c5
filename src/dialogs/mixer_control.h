#pragma once

#include "app/settings.h"
#include "dialogs/mixer.h"
#include "dialogs/mixer_state.h"

#include <cstdint>
#include <string>

// The program's mixer logic: which lines carry the recording level, the
// playback level and the mute switch, and writing the settings to them.

inline constexpr const char* lineInGetFailed = "Mixer Control Get Details NOT ok (LineIn).";
inline constexpr const char* lineInSetFailed = "Mixer Control Set Details NOT ok (LineIn).";
inline constexpr const char* waveOutGetFailed = "Mixer Control Get Details NOT ok (WaveOut).";
inline constexpr const char* waveOutSetFailed = "Mixer Control Set Details NOT ok (WaveOut).";
inline constexpr const char* muteGetFailed = "Mixer Control Get Details NOT ok (Muted).";
inline constexpr const char* muteSetFailed = "Mixer Control Set Details NOT ok (muted).";

// Levels 0..10000 against the raw 0..65535 scale.
int32_t levelToRaw(int32_t level);  // trunc(level x 6.5535)
int32_t rawToLevel(int32_t raw);    // raw x 10000 / 65536
// The raw scale spread linearly over an element's own range, and back.
long rawToElement(int32_t raw, long min, long max);
int32_t elementToRaw(long value, long min, long max);
// The same for an element with a nominal level inside its range (a sound
// server's volume): the raw scale's middle, level 5000, is the nominal level
// and its top the element's maximum, so a first start records at the level
// other programs use. Without one, linear as above.
long rawToElement(int32_t raw, const MixerVolume& v);
int32_t elementToRaw(long value, const MixerVolume& v);

// Rebuilds state.lines from the elements of `device`: every element with a
// playback volume gives a "[Playback] NAME" line, every one with a capture
// volume a "[Capture] NAME" line.
void scanMixerLines(Mixer& mixer, int device, MixerState& state);

// Chooses MixerWaveOut (playback "Master" or "PCM") and MixerLineIn (capture
// "Capture", "Line" or "Mic"); with `withMute` also MixerMute (playback
// "Line" or "Mic" with a switch, the receiver's path to the speakers), kept
// when nothing matches. Without it MixerMute becomes 0. The last match wins.
void pickMixerLines(const MixerState& state, Settings& s, bool withMute);

// Finds the settings' device again by its ALSA name (MixerDeviceName), as
// card numbers change when cards come and go; a file without a name keeps
// its number and gets the name. Returns the device, or -1 when the named one
// is not there (its lines must then drive no other card).
int32_t findMixerDevice(Mixer& mixer, Settings& s);

// Writes PlayVol, RecVol and the mute flag to their lines, each only when
// the mixer holds another value. Empty on success, else the error text; the
// failing line's number is then 0 and later lines are not touched. A device
// that does not answer is left alone: that is no failing line. A line's
// level before the program first sets it is remembered.
std::string applyMixer(Mixer& mixer, MixerState& state, Settings& s);

// Reads the two levels found at start; a line that cannot be read is set to
// 0 and the rest skipped. Silent.
void rememberMixerLevels(Mixer& mixer, MixerState& state, Settings& s);

// The level remembered for the line `number` names, if any.
RememberedLevel* rememberedLevelOfLine(MixerState& state, int32_t number);

// Puts back the remembered levels of the lines the program set, whatever
// device and line numbers are in use now, and gives the mute line the
// program set its state (muted with MuteOnExit). Lines the program never
// set are not touched. Silent.
void restoreMixer(Mixer& mixer, MixerState& state, const Settings& s);
