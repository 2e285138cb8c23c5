#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

// Morse keyed as a test signal: a tone at `frequency` keyed at `speed`
// letters per minute (a dot lasts SampleRate x 6 / speed samples), with
// `amplitude` and uniform noise of +-`noise` from a fixed seed.
struct KeyedTone {
    int32_t sampleRate = 8000;
    int32_t speed = 1000;
    int32_t frequency = 1000;
    int amplitude = 100;
    int noise = 0;
};

// `text` uses letters, digits and spaces; silence of `leadIn` and `tail`
// samples surrounds it.
std::vector<int8_t> keyedSamples(const KeyedTone& k, const std::string& text, int32_t leadIn, int32_t tail);

// The samples as a side buffer with the whole view and no block.
void fillBuffer(SampleBuffer& b, const std::vector<int8_t>& samples);
