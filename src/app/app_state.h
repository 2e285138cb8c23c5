#pragma once

#include "analysis/decode_band.h"
#include "app/run_state.h"
#include "app/settings.h"
#include "buffers/sample_buffer.h"
#include "dialogs/mixer_state.h"
#include "sound/sound_state.h"
#include "transmit/keyer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

class InstanceLock;

// Everything the program shares between its parts and threads. One instance
// lives from start-up to the end; tests make their own.
struct AppState {
    std::filesystem::path workingDir;

    Settings settings;
    std::mutex settingsLock;  // serialises loading and saving the settings file

    BufferStore store;

    // Run-state words: written by the window thread, answered by their worker.
    RunState RecordState{0};  // 0 idle, 1 recording, -1 stop, -2 stopped at end, -100 quit
    RunState PlayState{0};    // 0 idle, 1 Play, 2 Pick, -1 stop, -100 quit
    RunState TxState{0};      // 0 idle, 1..6 text, 10 tune, -1 stop, -100 quit

    std::atomic<int32_t> CaptureWritePos{0};   // Main Buffer index of the next captured block
    std::atomic<int32_t> PlayShownPos{0};      // index of the sample being heard
    std::atomic<int32_t> LastActionSecond{0};  // seconds past the hour of the last start

    int32_t AutoSendIndex = 0;      // TX text ticked for automatic sending, 0 none
    int32_t StartFirstState = 2;    // "Start first" box: 0, 1, 2 indeterminate
    int32_t savedLineInLevel = -1;  // line-in level held during a transmission

    InstanceLock* instanceLock = nullptr;  // where a run notes what its end must put right
    int32_t lineInHeldByLastRun = -1;      // noted by a run that ended without its shutdown

    std::array<std::string, 6> expandedTexts;  // the standard templates with their macros filled in

    BandSelection decodeBand;  // the Decode settings' mouse selection, kept between openings
    SoundState sound;          // probed rates and the playback generator
    KeyerState keyer;          // the text being sent and the keyer's place in it
    MixerState mixer;          // lines, mute flag and the levels found at start
};
