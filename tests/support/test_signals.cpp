/*
 * Builds Morse test signals. keyedSamples first lays out an on/off key for each sample from the
 * Morse table, measuring elements and gaps in dots. It then turns the key into a sine tone plus
 * seeded noise, clipped to 8-bit samples. fillBuffer loads samples into a SampleBuffer with its
 * block and view reset.
 */
#include "support/test_signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

namespace {

const std::map<char, std::string>& codes() {
    static const std::map<char, std::string> table = {
        {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},    {'E', "."},     {'F', "..-."},
        {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},   {'K', "-.-"},   {'L', ".-.."},
        {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},   {'Q', "--.-"},  {'R', ".-."},
        {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},   {'W', ".--"},   {'X', "-..-"},
        {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"},  {'2', "..---"}, {'3', "...--"},
        {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."},  {'8', "---.."}, {'9', "----."},
        {'/', "-..-."}, {'=', "-.-.-"}, {'-', "-...-"}, {'?', "..--.."},
    };
    return table;
}

}  // namespace

std::vector<int8_t> keyedSamples(const KeyedTone& k, const std::string& text, int32_t leadIn, int32_t tail) {
    // Dot length in samples: at 8000 Hz and speed 1000, 8000 × 6 / 1000 = 48.
    const double dot = k.sampleRate * 6.0 / k.speed;
    std::vector<bool> keyed;
    auto add = [&](double dots, bool on) {
        // Rounds the running end position, not each length, so fractional dots do not drift. At
        // 22050 Hz and speed 2000 a dot is 66.15 samples, and three dots end at 198.
        const size_t target =
            static_cast<size_t>(std::lround(static_cast<double>(keyed.size()) + dots * dot));
        keyed.resize(target, on);
    };
    keyed.resize(static_cast<size_t>(leadIn), false);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            add(4, false);  // with the letter gaps around it: seven dots
            continue;
        }
        // at() throws std::out_of_range for a character missing from the table, such as a
        // lowercase letter.
        const std::string& code = codes().at(text[i]);
        for (size_t e = 0; e < code.size(); ++e) {
            add(code[e] == '-' ? 3 : 1, true);
            // A one-dot gap between the elements of a letter and a three-dot gap between letters,
            // with neither after the last.
            if (e + 1 < code.size()) add(1, false);
        }
        if (i + 1 < text.size()) add(3, false);
    }
    keyed.resize(keyed.size() + static_cast<size_t>(tail), false);

    // A fixed seed, so the same arguments give the same noise every time.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-k.noise, k.noise);
    std::vector<int8_t> out(keyed.size());
    // The phase follows the absolute sample index, so the tone keeps one continuous phase across
    // gaps.
    const double step = 2 * M_PI * k.frequency / k.sampleRate;
    for (size_t i = 0; i < keyed.size(); ++i) {
        double v = keyed[i] ? k.amplitude * std::sin(step * static_cast<double>(i)) : 0.0;
        if (k.noise > 0) v += noise(random);
        // Clamped before narrowing: amplitude 127 plus noise 3 gives 130, stored as 127.
        out[i] = static_cast<int8_t>(std::clamp(std::lround(v), -128L, 127L));
    }
    return out;
}

void fillBuffer(SampleBuffer& b, const std::vector<int8_t>& samples) {
    b.data = std::make_unique<int8_t[]>(samples.size());
    std::memcpy(b.data.get(), samples.data(), samples.size());
    b.length = static_cast<int32_t>(samples.size());
    // Resets the block and view, so no state from an earlier use stays.
    b.blockStart = b.blockEnd = b.pickPos = b.viewStart = 0;
    b.zoom = 1;
}
