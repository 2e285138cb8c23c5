#pragma once

// Lets a test make the next nothrow array allocation fail, as a machine out
// of memory would. Include it in one file of a test program only: it
// replaces the program's nothrow operator new[].
#include <cstdint>
#include <new>

inline bool failNextAllocation = false;

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failNextAllocation) {
        failNextAllocation = false;
        return nullptr;
    }
    // As the standard's own version: the array form, which the delete[] of
    // the caller matches (a plain new freed with delete[] is a mismatch).
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Samples that differ from their neighbours, so a moved stretch is seen.
inline int8_t sampleFor(int32_t i) { return static_cast<int8_t>(i % 251 - 125); }
