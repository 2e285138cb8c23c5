#pragma once

#include "app/app_state.h"
#include "sound/sound_events.h"

#include <string>
#include <vector>

// Keeps what the workers reported, as the window would receive it.
struct RecordedSoundEvents : SoundEvents {
    int recordingEnds = 0;
    int playbackEnds = 0;
    std::vector<std::string> errors;
    std::vector<std::string> reasons;

    void recordingEnded() override { ++recordingEnds; }
    void playbackEnded() override { ++playbackEnds; }
    void workerFailed(const std::string& text, const std::string& reason) override {
        errors.push_back(text);
        reasons.push_back(reason);
    }
};

// Gives buffer `index` the samples `values`, repeated to `length`.
inline void fillBuffer(SampleBuffer& b, int32_t length, const std::vector<int8_t>& values) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    for (int32_t i = 0; i < length; ++i) b.data[i] = values[static_cast<size_t>(i) % values.size()];
}
