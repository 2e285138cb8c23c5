/*
 * Keeps the line-in level that a transmission set aside in savedLineInLevel (-1 for none) and
 * mirrors it in the lock file's note. The held level replaces PlayVol in the settings that are
 * stored. A note left by an earlier run names a level that can replace a line-in found muted at 0.
 */
#include "transmit/line_in_hold.h"
#include "app/app_state.h"
#include "app/instance_lock.h"
#include "app/settings_file.h"
#include "dialogs/mixer_control.h"

namespace {

constexpr const char* heldLineInKey = "savedLineInLevel=";

}  // namespace

void holdLineInLevel(AppState& state, int32_t level) {
    state.savedLineInLevel = level;
    if (state.instanceLock) state.instanceLock->note(heldLineInNote(level));
}

Settings settingsToStore(const AppState& state) {
    Settings s = state.settings;
    // While a level is held, the live PlayVol is the mute, so the file gets the held level.
    if (state.savedLineInLevel != -1) s.PlayVol = state.savedLineInLevel;
    return s;
}

void keepLineInHeldAfterLoad(AppState& state, int32_t liveLevel) {
    if (state.savedLineInLevel == -1) return;
    // The loaded file's PlayVol is the held level: it is held again, and the live value goes back
    // into PlayVol.
    holdLineInLevel(state, state.settings.PlayVol);
    state.settings.PlayVol = liveLevel;
}

std::string heldLineInNote(int32_t level) {
    return level == -1 ? std::string() : heldLineInKey + std::to_string(level) + "\r\n";
}

int32_t heldLineInLevelOf(const std::string& note) {
    const std::string_view key = heldLineInKey;
    if (note.compare(0, key.size(), key) != 0) return -1;
    const int32_t level = parseNumber(std::string_view(note).substr(key.size()));
    // A note without the key, or naming a level outside 0..10000, counts as no held level.
    return level >= 0 && level <= 10000 ? level : -1;
}

void rememberHeldLevelOverMute(MixerState& mixer, const Settings& s, int32_t heldByLastRun) {
    if (heldByLastRun == -1) return;
    RememberedLevel* lineIn = rememberedLevelOfLine(mixer, s.MixerLineIn);
    // Only a remembered level of exactly 0 is taken as the last run's mute.
    if (lineIn && lineIn->raw == 0) lineIn->raw = levelToRaw(heldByLastRun);
}
