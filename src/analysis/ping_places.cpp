/*
 * Keeps the marks of listed pings in two maps keyed by buffer, start and id: held_ for places
 * still believed present, overwritten_ for those a check found gone. Each buffer's data pointer
 * and length are remembered. When they change, the buffer's set-aside places go back to held_
 * before any lookup. Lookups check each place with stillHolds as they meet it.
 */
#include "analysis/ping_places.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t lowest = std::numeric_limits<int32_t>::min();

}  // namespace

void PingPlaces::add(uint64_t id, const SampleMark& m) { held_.emplace(Place{m.bufferIndex, m.start, id}, m); }

void PingPlaces::remove(uint64_t id, const SampleMark& m) {
    const Place p{m.bufferIndex, m.start, id};
    held_.erase(p);
    // A place may sit in either map.
    overwritten_.erase(p);
}

void PingPlaces::bringBackIfMadeAnew(const BufferStore& store, int index) {
    const SampleBuffer& b = store.buffers[static_cast<size_t>(index)];
    const Samples now{b.data.get(), b.length};
    Samples& seen = seen_[static_cast<size_t>(index)];
    if (now == seen) return;
    seen = now;
    const auto first = overwritten_.lower_bound({index, lowest, 0});
    const auto last = overwritten_.lower_bound({index + 1, lowest, 0});
    // Every place of the buffer comes back; the next lookups check each again.
    for (auto at = first; at != last;) held_.insert(overwritten_.extract(at++));
}

bool PingPlaces::stillHeld(const BufferStore& store, Held::iterator& at) {
    if (stillHolds(store, at->second)) return true;
    // Extracting advances at, so callers must not step it again.
    overwritten_.insert(held_.extract(at++));
    return false;
}

std::vector<int32_t> PingPlaces::startsHeld(const BufferStore& store, int index, int32_t from, int32_t to,
                                            int32_t columns) {
    std::vector<int32_t> starts;
    if (index < 0 || index >= bufferCount || to < from) return starts;
    bringBackIfMadeAnew(store, index);
    const int64_t width = int64_t{to} - from;
    const int64_t parts = std::max(columns, 1);
    auto at = held_.lower_bound({index, from, 0});
    while (at != held_.end() && at->first.buffer == index && at->first.start <= to) {
        if (!stillHeld(store, at)) continue;
        const int32_t start = at->first.start;
        starts.push_back(start);
        if (width == 0) break;
        // On to the first sample of the next part.
        const int64_t part = (start - int64_t{from}) * parts / width;
        // Rounded up to a whole sample: from 0 to 100 in 4 parts, a start at 30 lies in part 1 and
        // the next part begins at 50.
        const int64_t next = from + ((part + 1) * width + parts - 1) / parts;
        if (next > to) break;
        at = held_.lower_bound({index, static_cast<int32_t>(next), 0});
    }
    return starts;
}

void PingPlaces::setAsideOverwritten(const BufferStore& store, int index, int32_t from, int32_t to) {
    if (index < 0 || index >= bufferCount) return;
    bringBackIfMadeAnew(store, index);
    for (auto at = held_.lower_bound({index, from, 0}); at != held_.end() && at->first.buffer == index &&
                                                        at->first.start < to;) {
        if (stillHeld(store, at)) ++at;
    }
}
