#pragma once

#include "app/settings.h"

#include <cstdint>
#include <string>

struct AppState;
struct MixerState;

// A transmission mutes the line-in and holds the operator's level aside
// (savedLineInLevel, -1 when none is held). The held level is the operator's
// wherever the settings leave the running program: the settings file keeps
// it rather than the muted level, and the lock file notes it, so that a run
// that ends without its shutdown leaves it for the next start.

// Sets savedLineInLevel and notes it in the lock file.
void holdLineInLevel(AppState& state, int32_t level);

// The settings as the file keeps them: PlayVol is the held level while a
// transmission holds one.
Settings settingsToStore(const AppState& state);

// The settings were read back while a transmission holds the level: the
// file's PlayVol becomes the held level, and PlayVol is `liveLevel` again.
void keepLineInHeldAfterLoad(AppState& state, int32_t liveLevel);

// The lock file's note of a held level, and the level a note names (-1 for
// none).
std::string heldLineInNote(int32_t level);
int32_t heldLineInLevelOf(const std::string& note);

// A line-in found at 0 at start, when the last run ended holding a level, is
// that run's mute and not the operator's: the held level is remembered
// instead, so the end of this run gives it back.
void rememberHeldLevelOverMute(MixerState& mixer, const Settings& s, int32_t heldByLastRun);
