#pragma once

#include "app/app_state.h"

#include <cstdint>

// The playback sample generator. With a block it writes `count` unsigned
// 8-bit output samples from the active buffer, each source sample repeated
// `PlaySpeed` times while `PlayPlus` is on and mixed with a `PlayTone` sine
// while `TonePlus` is on. Without a block it positions the generator at
// source index `count`.
void fillPlayback(AppState& app, uint8_t* block, int32_t count);

// Index of the sample being heard: the generator is `40000 - cursor % 20000`
// outputs ahead of the play cursor. Always inside 0 .. length - 1.
int32_t playShownPosition(int32_t playReadPos, int32_t playCursor, int32_t playPlus, int32_t playSpeed,
                          int32_t length);
