/*
 * Turns 8-bit samples into Morse text. The tone power of the range is filled and peak-held, then
 * normalised over ten-dot segments and smoothed. The resulting envelope is cut into dots, dashes
 * and gap marks with run lengths derived from the speed. The element string is finally read letter
 * by letter against a table of Morse codes. decodeSamples runs these steps in order and turns a
 * failed allocation into a status naming the step that failed.
 */
#include "analysis/morse_decoder.h"

#include <array>
#include <cmath>
#include <new>
#include <span>
#include <string_view>

DotLengths dotLengths(int32_t sampleRate, int32_t speed) {
    DotLengths l;
    // A sixth as the single-precision constant, the rest in double.
    const double sixth = static_cast<double>(0.16666667f);
    // D is 6 * rate / speed samples: at 22050 Hz and 2000 letters per minute about 66.15, so T2 =
    // 132, T05 = 33 and T10 = 661.
    l.D = speed > 0 ? static_cast<double>(sampleRate) / (static_cast<double>(speed) * sixth) : 0;
    l.T2 = static_cast<int64_t>(2 * l.D);
    l.T05 = static_cast<int64_t>(l.D * 0.5);
    l.T10 = static_cast<int64_t>(10 * l.D);
    return l;
}

std::string cutIntoRuns(const ToneEnvelope& e, int64_t total, const DotLengths& l) {
    std::string text;
    bool tone = false;
    // Counts samples since the last change of state; a change needs more than T05 of them, so
    // shorter flickers are ignored.
    int64_t c = 0;
    for (int64_t p = 0; p < total && static_cast<int>(text.size()) < maxElements; ++p) {
        const uint32_t v = e[static_cast<size_t>(p)];
        if (!tone) {
            if (v > 35000 && c > l.T05) {
                tone = true;
                // A silence longer than T2 ends the letter and one longer than 2 * T2 also ends
                // the word. No gap mark is written before the first element or after one already
                // there.
                if (!text.empty() && text.back() != '!' && c > l.T2) {
                    text += '!';
                    if (c > 2 * l.T2) text += '!';
                }
                c = 0;
            }
        } else if (v < 35000 && c > l.T05) {
            tone = false;
            // A tone run longer than T2 is a dash, otherwise a dot.
            text += c > l.T2 ? '-' : '.';
            c = 0;
        }
        ++c;
    }
    return text;
}

namespace {

constexpr MorseLetter morseTable[] = {
    {'A', ".-"},     {'B', "-..."},  {'C', "-.-."},   {'D', "-.."},   {'E', "."},      {'F', "..-."},
    {'G', "--."},    {'H', "...."},  {'I', ".."},     {'J', ".---"},  {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},     {'N', "-."},    {'O', "---"},    {'P', ".--."},  {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},    {'T', "-"},     {'U', "..-"},    {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},   {'Z', "--.."},  {'1', ".----"},  {'2', "..---"}, {'3', "...--"},  {'4', "....-"},
    {'5', "....."},  {'6', "-...."}, {'7', "--..."},  {'8', "---.."}, {'9', "----."},  {'0', "-----"},
    {'?', "..--.."}, {'/', "-..-."}, {'.', ".-.-.-"}, {'+', ".-.-."}, {',', "--..--"}, {'-', "-...-"},
    {'=', "-.-.-"},
};

// The letter whose elements and closing "!" start `rest`, or 0.
char letterAt(std::string_view rest) {
    for (const MorseLetter& m : morseTable) {
        // The group must be followed at once by "!", so ".-!" gives A but ".-" at the end of the
        // text or ".--!" does not.
        if (rest.size() > m.elements.size() && rest.substr(0, m.elements.size()) == m.elements &&
            rest[m.elements.size()] == '!') {
            return m.letter;
        }
    }
    return 0;
}

}  // namespace

std::span<const MorseLetter> morseLetters() { return morseTable; }

std::string translateElements(const std::string& elements) {
    std::string text;
    const std::string_view all(elements);
    size_t t = 0;
    // Reading ".-!!-..." gives "A ", then "~" for the unclosed "-...", and stops. The second "!"
    // of a word gap becomes the space. Output stops at maxDecodedCharacters.
    while (t < all.size() && static_cast<int>(text.size()) < maxDecodedCharacters) {
        if (const char letter = letterAt(all.substr(t))) {
            text += letter;
            t += all.substr(t).find('!') + 1;
        } else if (all[t] == '!') {
            text += ' ';
            ++t;
        } else {
            text += '~';
            // An unknown group is skipped up to and past its closing "!", or to the end.
            const size_t bang = all.find('!', t);
            t = (bang == std::string_view::npos ? all.size() : bang) + 1;
        }
    }
    return text;
}

namespace {

std::span<const int8_t> samplesOf(const SampleBuffer& b) {
    // A buffer without samples gives an empty span.
    return {b.data.get(), b.holdsSamples() ? static_cast<size_t>(b.length) : 0};
}

}  // namespace

ToneEnvelope heldToneEnvelope(std::span<const int8_t> samples, const AnalysisRange& range,
                              const DecodeParameters& p, ProgressTrace* trace) {
    // One more entry than the range holds, all zero before filling.
    ToneEnvelope e(static_cast<size_t>(range.total() + 1), 0);
    const ToneDetector d = makeToneDetector(p.sampleRate, p.width, p.frequency);
    fillEnvelope(e, d, samples, range, trace);
    progressLine(trace);
    peakHold(e, range.total(), trace);
    return e;
}

ToneEnvelope heldToneEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                              ProgressTrace* trace) {
    return heldToneEnvelope(samplesOf(b), range, p, trace);
}

ToneEnvelope decodeEnvelope(std::span<const int8_t> samples, const AnalysisRange& range,
                            const DecodeParameters& p, ProgressTrace* trace) {
    const int64_t total = range.total();
    ToneEnvelope e = heldToneEnvelope(samples, range, p, trace);
    normaliseSegments(e, total, dotLengths(p.sampleRate, p.speed).T10);
    smoothEnvelope(e, total, trace);
    progressLine(trace);
    return e;
}

ToneEnvelope decodeEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                            ProgressTrace* trace) {
    return decodeEnvelope(samplesOf(b), range, p, trace);
}

DecodeResult decodeBuffer(const SampleBuffer& b, const DecodeParameters& p, ProgressTrace* trace) {
    return decodeSamples(samplesOf(b), analysisRange(b), p, trace);
}

DecodeResult decodeSamples(std::span<const int8_t> samples, const AnalysisRange& range,
                           const DecodeParameters& p, ProgressTrace* trace) {
    DecodeResult r;
    ToneEnvelope e;
    try {
        e = decodeEnvelope(samples, range, p, trace);
    } catch (const std::bad_alloc&) {
        r.status = DecodeStatus::NoEnvelopeMemory;
        return r;
    }
    try {
        // Each step is reserved separately so the status tells which one ran out of memory.
        // cutIntoRuns can write one character past maxElements, which the extra room covers.
        r.elements.reserve(maxElements + 2);
    } catch (const std::bad_alloc&) {
        r.status = DecodeStatus::NoElementMemory;
        return r;
    }
    r.elements = cutIntoRuns(e, range.total(), dotLengths(p.sampleRate, p.speed));
    try {
        r.text.reserve(maxDecodedCharacters + 2);
    } catch (const std::bad_alloc&) {
        r.status = DecodeStatus::NoTextMemory;
        return r;
    }
    r.text = translateElements(r.elements);
    return r;
}
