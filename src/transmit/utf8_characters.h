#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts of the edit boxes arrive as UTF-8: limits and the keyer count
// characters, never bytes, so no character is cut in half.

// The characters of `text`; a byte that starts no valid sequence counts as
// one character of its own (U+FFFD).
std::u32string utf8Characters(std::string_view text);

// The first `limit` characters of `text`, whole.
std::string firstCharacters(std::string_view text, size_t limit);
