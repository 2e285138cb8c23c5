/*
 * Follows a recording that the capture writes round a loop of samples and hands each new stretch
 * to a PingFinder, turning the pings it reports into local times of day. begin resets all state.
 * Each look measures how far the write place moved round the loop. If the move is plausible, take
 * skips any leading digital silence, feeds the finder and records a guess of when the stream
 * began. If it is not, or on end, the last stretch is fed, open pings are flushed and the finder
 * is dropped, so later looks return nothing until the next begin.
 */
#include "analysis/live_ping_search.h"

#include <algorithm>

namespace {

// Looks whose guess of the stream's start is kept: about six seconds of
// ticks, many captured blocks.
constexpr size_t originsKept = 64;
// What a late look may find beyond the time that passed: the capture hands
// over blocks of a fifth of a second and may catch up a few of them at once.
constexpr double catchUpSeconds = 1.0;

}  // namespace

void LivePingSearch::begin(const PingSearch& search, int32_t loopLength, int32_t from, LookTime now) {
    search_ = search;
    loopLength_ = loopLength;
    // Keeps the start inside the loop, and at 0 when the loop is empty.
    at_ = std::clamp(from, 0, std::max(loopLength - 1, 0));
    // With no loop there is no finder, so look and end return nothing.
    finder_ = loopLength > 0 ? std::make_unique<PingFinder>(search, loopLength) : nullptr;
    lastLook_ = now.steady;
    heard_ = false;
    origins_.clear();
}

std::vector<LivePing> LivePingSearch::look(std::span<const int8_t> loop, int32_t to, LookTime now) {
    if (!finder_) return {};
    if (to < 0 || to >= loopLength_) return end(loop, at_, now);
    // Distance moved forward round the loop: with a loop of 1000, at_ 900 and to 100 it is (100 -
    // 900 + 1000) % 1000 = 200.
    const int64_t advance = (int64_t{to} - at_ + loopLength_) % loopLength_;
    // Samples the capture could have written since the last look, plus the catch-up allowance: 0.2
    // s at 22050 Hz gives (0.2 + 1) * 22050 = 26460.
    const double reachable = (now.steady - lastLook_ + catchUpSeconds) * search_.sampleRate;
    if (static_cast<double>(advance) > reachable) return end(loop, at_, now);
    return take(loop, to, now);
}

std::vector<LivePing> LivePingSearch::end(std::span<const int8_t> loop, int32_t to, LookTime now) {
    if (!finder_) return {};
    std::vector<LivePing> found;
    if (to >= 0 && to < loopLength_) found = take(loop, to, now);
    // finish closes the pings still open at the end of the recording.
    std::vector<LivePing> last = timed(finder_->finish(loop), now);
    found.insert(found.end(), last.begin(), last.end());
    finder_.reset();
    return found;
}

bool LivePingSearch::skipLeadingSilence(std::span<const int8_t> loop, int32_t to) {
    if (heard_) return true;
    // Scans round the loop from the last place up to `to`, wrapping at its end.
    for (int32_t i = at_; i != to; i = (i + 1) % loopLength_) {
        if (loop[static_cast<size_t>(i)] != 0) {
            at_ = i;
            heard_ = true;
            return true;
        }
    }
    // All silent: the place moves past it, so the same samples are not scanned again.
    at_ = to;
    return false;
}

std::vector<LivePing> LivePingSearch::take(std::span<const int8_t> loop, int32_t to, LookTime now) {
    lastLook_ = now.steady;
    // A loop shorter than its stated length is not read.
    if (static_cast<int64_t>(loop.size()) < loopLength_) return {};
    if (to == at_ || !skipLeadingSilence(loop, to) || to == at_) return {};
    std::vector<Ping> pings = finder_->feed(loop, at_, to);
    at_ = to;
    observe(now);
    return timed(std::move(pings), now);
}

void LivePingSearch::observe(LookTime now) {
    // The steady time the stream's first sample would have been heard if the newest one arrived
    // just now.
    origins_.push_back(now.steady - static_cast<double>(finder_->consumed()) / search_.sampleRate);
    if (origins_.size() > originsKept) origins_.pop_front();
}

std::vector<LivePing> LivePingSearch::timed(std::vector<Ping> pings, LookTime now) const {
    std::vector<LivePing> out;
    if (pings.empty()) return out;
    const double origin = origins_.empty() ? now.steady : *std::min_element(origins_.begin(), origins_.end());
    for (Ping& p : pings) {
        const double heard = origin + static_cast<double>(p.streamStart) / search_.sampleRate;
        // Moves the steady time of the ping's first sample onto the clock by the same distance
        // back from the present.
        out.push_back({std::move(p), now.clock - (now.steady - heard)});
    }
    return out;
}
