/*
 * Computes the Decode settings pictures: for each band, a row of tone powers over 20 dot lengths
 * from a start chosen in the shown buffer, plus a grey shade for each value. spectrumStart picks
 * the position and its title. powersFrom feeds the tone detector round the buffer's end.
 * computeSpectrogram fills the band rows and the ceiling that shadeOf scales against.
 */
#include "analysis/spectrogram.h"
#include "analysis/morse_decoder.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

SpectrumStart spectrumStart(const SampleBuffer& b) {
    const int32_t zoom = b.zoom > 0 ? b.zoom : 1;
    SpectrumStart s;
    const char* format;
    if (b.pickPos > 1) {
        s.position = b.pickPos;
        format = "Spectrum at pick (%06ld)";
    } else if (b.hasBlock() && b.blockStart > b.viewStart && b.length / zoom > 0) {
        s.position = b.blockStart;
        format = "Spectrum at block (%06ld)";
    } else {
        s.position = b.viewStart;
        format = "Spectrum at view (%06ld)";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<long>(s.position));
    s.title = text;
    return s;
}

int32_t spectrumLength(int32_t sampleRate, int32_t speed) {
    return static_cast<int32_t>(20 * dotLengths(sampleRate, speed).D);
}

std::vector<int64_t> powersFrom(const SampleBuffer& b, const ToneDetector& d, int32_t start, int32_t count) {
    std::vector<int64_t> out(static_cast<size_t>(std::max(count, 0)), 0);
    if (!b.holdsSamples() || b.length <= 0) return out;
    const std::span<const int8_t> samples(b.data.get(), static_cast<size_t>(b.length));
    int64_t done = 0;
    // Brings start into 0..length-1, negative values included, before the first run up to the
    // buffer's end.
    int64_t position = ((start % b.length) + b.length) % b.length;
    while (done < count) {
        // Each run stops at the buffer's end and the next starts again at 0, so a count longer
        // than the buffer wraps more than once. The windows of a run's last positions still read
        // past the end as silence.
        const int64_t n = std::min<int64_t>(count - done, b.length - position);
        tonePowers(d, samples, position, n, out.data() + done);
        done += n;
        position = 0;
    }
    return out;
}

std::optional<Spectrogram> computeSpectrogram(const SampleBuffer& b, int32_t sampleRate, int32_t speed) try {
    Spectrogram s;
    s.length = std::max(spectrumLength(sampleRate, speed), 0);
    s.values.assign(static_cast<size_t>(spectrogramBands) * s.length, 0);
    const int32_t start = spectrumStart(b).position;
    // Band 0 is skipped and stays 0. Band b is centred at 100 + 200·b Hz with a 500 Hz width, so
    // band 1 is centred at 300 Hz.
    for (int band = 1; band < spectrogramBands; ++band) {
        const ToneDetector d = makeToneDetector(sampleRate, 500, 100 + 200 * band);
        const std::vector<int64_t> v = powersFrom(b, d, start, s.length);
        std::copy(v.begin(), v.end(), s.values.begin() + static_cast<ptrdiff_t>(band) * s.length);
    }
    // One above the largest value; a picture with no positions gets ceiling 1.
    s.ceiling = (s.values.empty() ? 0 : *std::max_element(s.values.begin(), s.values.end())) + 1;
    return s;
} catch (const std::bad_alloc&) {
    return std::nullopt;  // a hand-edited slow speed can ask for gigabytes
}

int shadeOf(int64_t value, int64_t ceiling) {
    if (ceiling == 0) return 15;
    // The value's share of the ceiling in 32 steps, capped at 15, so any value at or above half
    // the ceiling gets shade 15: value 100 against ceiling 400 gives 8. The 128-bit product keeps
    // value times 32 from overflowing.
    return static_cast<int>(std::clamp<__int128>(static_cast<__int128>(value) * 32 / ceiling, 0, 15));
}
