#pragma once

#include <cstdint>

// "Start first" by key: unchecked, checked, indeterminate, and round again.
inline int32_t nextStartFirstState(int32_t state) { return ((state + 1) % 3 + 3) % 3; }
