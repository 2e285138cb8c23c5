#include "audio_proof.h"

#include <algorithm>
#include <fstream>

uint8_t nextPatternValue(uint8_t oldest, uint8_t middle, uint8_t newest) {
    // Taps 24, 23, 22 and 17: a primitive polynomial, so every state but 0 comes round.
    uint32_t s = static_cast<uint32_t>(oldest) << 16 | static_cast<uint32_t>(middle) << 8 | newest;
    for (int bit = 0; bit < 8; ++bit) s = (s << 1 | ((s >> 23 ^ s >> 22 ^ s >> 21 ^ s >> 16) & 1u)) & 0xffffffu;
    return static_cast<uint8_t>(s);
}

bool writePatternFile(const std::filesystem::path& file, int32_t frames) {
    std::ofstream out(file, std::ios::binary);
    uint8_t x[3] = {0, 0, 1};
    std::vector<int16_t> frame(2);
    for (int32_t i = 0; i < frames; ++i) {
        frame[0] = frame[1] = static_cast<int16_t>((x[2] - 128) * 256);
        out.write(reinterpret_cast<const char*>(frame.data()), 4);
        const uint8_t next = nextPatternValue(x[0], x[1], x[2]);
        x[0] = x[1];
        x[1] = x[2];
        x[2] = next;
    }
    return static_cast<bool>(out);
}

PatternCheck checkRecordedPattern(const int8_t* samples, int32_t count) {
    auto byteAt = [samples](int32_t i) { return static_cast<uint8_t>(samples[i] + 128); };
    // Whether the value after `i` follows from `i` and the two before it.
    auto fits = [&](int32_t i) { return nextPatternValue(byteAt(i - 2), byteAt(i - 1), byteAt(i)) == byteAt(i + 1); };
    // The pattern lies between the first and last stretch of 64 fitting steps;
    // silence before and after it does not fit.
    constexpr int32_t stretch = 64;
    int32_t first = -1, last = -1;
    for (int32_t i = 2, run = 0; i + 1 < count; ++i) {
        run = fits(i) ? run + 1 : 0;
        if (run == stretch) {
            if (first < 0) first = i - stretch + 1;
            last = i;
        } else if (run > stretch) {
            last = i;
        }
    }
    PatternCheck c;
    if (first < 0) return c;
    for (int32_t i = first; i <= last; ++i) {
        ++c.checked;
        if (!fits(i)) ++c.breaks;
    }
    return c;
}

namespace {

int expectedLevel(uint8_t keyed) { return (static_cast<int>(keyed) - 128) * 256; }

// Where in `keyed` the heard samples from `at` on continue exactly, nearest
// to `near`; -1 when nowhere within two output rings.
int64_t resync(const std::vector<int16_t>& heard, size_t at, const std::vector<uint8_t>& keyed, int64_t near) {
    constexpr int64_t window = 400, reach = 80000;
    if (at + window > heard.size()) return -1;
    const bool anyTone = std::any_of(heard.begin() + static_cast<ptrdiff_t>(at),
                                     heard.begin() + static_cast<ptrdiff_t>(at + window),
                                     [](int16_t v) { return v != 0; });
    if (!anyTone) return -1;
    for (int64_t d = 0; d <= reach; ++d) {
        for (int64_t m : {near + d, near - d}) {
            if (m < 0 || m + window > static_cast<int64_t>(keyed.size())) continue;
            bool same = true;
            for (int64_t k = 0; k < window && same; ++k)
                same = heard[at + static_cast<size_t>(k)] == expectedLevel(keyed[static_cast<size_t>(m + k)]);
            if (same) return m;
        }
    }
    return -1;
}

}  // namespace

SendCheck checkSentSamples(const std::vector<int16_t>& heard, const std::vector<uint8_t>& keyed) {
    SendCheck c;
    const auto firstHeard = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    const auto firstKeyed = std::find_if(keyed.begin(), keyed.end(), [](uint8_t v) { return v != 128; });
    if (firstHeard == heard.end() || firstKeyed == keyed.end()) return c;
    auto at = static_cast<size_t>(firstHeard - heard.begin());
    auto m = static_cast<int64_t>(firstKeyed - keyed.begin());
    // The last samples may be cut by Send Stop anywhere: the final ring's worth is not judged.
    const size_t end = heard.size() > 40000 ? heard.size() - 40000 : 0;
    while (at < end && m < static_cast<int64_t>(keyed.size())) {
        if (heard[at] == expectedLevel(keyed[static_cast<size_t>(m)])) {
            ++c.matched;
            ++at;
            ++m;
        } else if (heard[at] == 0) {
            ++c.inserted;
            ++at;
        } else if (const int64_t again = resync(heard, at, keyed, m); again >= 0) {
            (again > m ? c.lost : c.repeated) += 1;
            m = again;
        } else {
            ++c.unexplained;
            ++at;
        }
    }
    return c;
}
