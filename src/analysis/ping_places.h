#pragma once

#include "analysis/sample_mark.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Where the listed pings begin, by buffer and place, so that the ticks over
// the wave view look only at the pings in view, however long the list has
// grown. A ping its buffer was seen to no longer hold is set aside until
// the buffer's samples are made anew (cleared, loaded, resized): the
// capture that went over it never brings it back, but a file loaded again
// may.
class PingPlaces {
public:
    void add(uint64_t id, const SampleMark& m);
    void remove(uint64_t id, const SampleMark& m);

    // The first samples of the pings that buffer `index` still holds within
    // from..to, in order, at most one in each of `columns` equal parts of
    // from..to (where the view draws one tick however many begin there).
    std::vector<int32_t> startsHeld(const BufferStore& store, int index, int32_t from, int32_t to, int32_t columns);
    // Looks at every ping of buffer `index` that begins within from..to-1:
    // what the capture has just written over.
    void setAsideOverwritten(const BufferStore& store, int index, int32_t from, int32_t to);

private:
    struct Place {
        int buffer = 0;
        int32_t start = 0;
        uint64_t id = 0;
        auto operator<=>(const Place&) const = default;
    };
    // What a buffer's samples are: the same block of the same length. Only
    // compared, never read through.
    struct Samples {
        const int8_t* data = nullptr;
        int32_t length = 0;
        bool operator==(const Samples&) const = default;
    };
    using Held = std::map<Place, SampleMark>;
    void bringBackIfMadeAnew(const BufferStore& store, int index);
    // Whether `at` is still held; one that is not is set aside, `at` moving on.
    bool stillHeld(const BufferStore& store, Held::iterator& at);

    Held held_;  // held when last looked at, or not looked at yet
    std::map<Place, SampleMark> overwritten_;  // seen gone from the samples their buffer has now
    std::array<Samples, bufferCount> seen_{};
};
