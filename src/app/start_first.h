#pragma once

#include <cstdint>

// The "Start first" box steps unchecked (0) -> checked (1) -> indeterminate
// (2) -> unchecked, by mouse and by key alike; anything else starts over.
constexpr int32_t nextStartFirstState(int32_t state) { return state == 0 ? 1 : state == 1 ? 2 : 0; }
