/*
 * Decodes UTF-8 by hand: sequenceAt checks one sequence, utf8Characters turns each into a code
 * point with U+FFFD for a bad byte, and firstCharacters steps the same way to cut on a character
 * boundary while keeping the original bytes.
 */
#include "transmit/utf8_characters.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

// The length of the valid sequence at `at`, and its character; 0 when none starts there.
size_t sequenceAt(std::string_view text, size_t at, char32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t length = 0;
    char32_t lowest = 0;
    // The lead byte sets the length and the lowest value allowed: for C3 A9 the length is 2, and c
    // starts at 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        lowest = 0x80;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        lowest = 0x10000;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are no characters.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::u32string utf8Characters(std::string_view text) {
    std::u32string out;
    for (size_t at = 0; at < text.size();) {
        char32_t c = replacement;
        const size_t length = sequenceAt(text, at, c);
        out.push_back(length == 0 ? replacement : c);
        // A bad byte moves on by one, so each byte of a broken sequence becomes its own U+FFFD.
        at += length == 0 ? 1 : length;
    }
    return out;
}

std::string firstCharacters(std::string_view text, size_t limit) {
    size_t at = 0;
    for (size_t n = 0; n < limit && at < text.size(); ++n) {
        char32_t c = 0;
        const size_t length = sequenceAt(text, at, c);
        at += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, at));
}
