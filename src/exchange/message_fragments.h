#pragma once

#include <string>
#include <vector>

// The other station sends the same text all period; each ping gives a
// piece of it. Pieces are put together where they overlap: at least
// `minimumOverlap` characters read alike ("~", a character the decoder was
// unsure of, reads like anything but does not count), the longest overlap
// first. Pieces that meet nowhere are kept apart, joined by " ... ".

inline constexpr size_t minimumOverlap = 4;
inline constexpr const char* fragmentSeparator = " ... ";

std::string combineFragments(const std::vector<std::string>& fragments);
