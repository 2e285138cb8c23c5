/*
 * Scales each 8-bit sample in place by percent/100, truncating toward zero and saturating at -128
 * and 127.
 */
#include "dialogs/volume_scaling.h"

#include <algorithm>
#include <cmath>

void scaleVolume(std::span<int8_t> samples, int32_t percent) {
    const double f = percent * 0.01;
    for (int8_t& s : samples) {
        const double scaled = std::trunc(s * f);
        s = static_cast<int8_t>(std::clamp(scaled, -128.0, 127.0));
    }
}
