#pragma once

#include <cstdint>
#include <span>

// Change Volume: every sample becomes trunc(s x percent / 100), worked in
// double precision. Products beyond the 8-bit range saturate rather than
// wrap to the other sign.
void scaleVolume(std::span<int8_t> samples, int32_t percent);
