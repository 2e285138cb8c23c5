#include "analysis/ping_finder.h"
#include "analysis/ping_decoder.h"
#include "analysis/ping_measure.h"

#include <algorithm>
#include <cmath>

namespace {

// Shorter bursts are noise: no Morse letter fits in them.
constexpr double shortestPingSeconds = 0.02;
// Longer than any meteor trail.
constexpr double longestPingSeconds = 20;
// What is read of a tail heard on after the measured end, at most: the
// decoder's time goes with the length it reads.
constexpr double heardTailSeconds = 0.15;
// Input samples handed down the chain at a time: keeps the scratch small.
constexpr size_t piece = 1 << 15;

}  // namespace

DecodeParameters pingDecodeParameters(const PingSearch& s, double toneHz) {
    return {s.sampleRate, s.speed, static_cast<int32_t>(std::lround(toneHz)), std::max(s.speed / 6, 1)};
}

PingFinder::PingFinder(const PingSearch& search, int32_t loopLength)
    : search_(search),
      g_(searchGeometry(search)),
      loopLength_(std::max(loopLength, 1)),
      band_(g_, search.sampleRate, search.frequency),
      spectrum_(g_),
      noise_(g_, g_.bins()),
      detector_(g_, detectorLimits(g_, g_.framesIn(longestPingSeconds))),
      fits_(searchFits(search)) {}

void PingFinder::take(std::span<const int8_t> samples, std::vector<PingCandidate>& ended) {
    const int32_t bins = g_.bins();
    for (size_t at = 0; at < samples.size(); at += piece) {
        baseband_.clear();
        powers_.clear();
        band_.push(samples.subspan(at, std::min(piece, samples.size() - at)), baseband_);
        spectrum_.push(baseband_, powers_);
        for (size_t f = 0; f + static_cast<size_t>(bins) <= powers_.size(); f += static_cast<size_t>(bins)) {
            detector_.add(powers_.data() + f, noise_, ended);
        }
    }
}

std::vector<Ping> PingFinder::feed(std::span<const int8_t> loop, int32_t from, int32_t to) {
    if (!fits_ || finished_ || static_cast<int64_t>(loop.size()) < loopLength_ || from == to) return {};
    if (from < 0 || to < 0 || from > loopLength_ || to > loopLength_) return {};
    if (!origin_) origin_ = from % loopLength_;
    std::vector<PingCandidate> ended;
    if (to > from) {
        take(loop.subspan(static_cast<size_t>(from), static_cast<size_t>(to - from)), ended);
    } else {
        take(loop.subspan(static_cast<size_t>(from), static_cast<size_t>(loopLength_ - from)), ended);
        take(loop.subspan(0, static_cast<size_t>(to)), ended);
    }
    return report(loop, ended);
}

std::vector<Ping> PingFinder::finish(std::span<const int8_t> loop) {
    if (finished_ || !fits_) return {};
    finished_ = true;
    std::vector<PingCandidate> ended;
    noise_.settle();
    detector_.finish(noise_, ended);
    if (static_cast<int64_t>(loop.size()) < loopLength_) return {};
    return report(loop, ended);
}

std::vector<Ping> PingFinder::report(std::span<const int8_t> loop, const std::vector<PingCandidate>& ended) const {
    std::vector<Ping> pings;
    for (const PingCandidate& c : ended) {
        if (std::optional<Ping> p = toPing(c, loop)) pings.push_back(std::move(*p));
    }
    return pings;
}

std::optional<Ping> PingFinder::toPing(const PingCandidate& c, std::span<const int8_t> loop) const {
    const std::optional<PingMeasure> m = measurePing(c, g_);
    if (!m) return std::nullopt;
    // From the start of the first frame to the end of the last.
    const double halfFrame = g_.frameLength * g_.decimation / 2.0;
    const int64_t taken = band_.consumed();
    Ping p;
    p.streamStart = std::clamp<int64_t>(std::llround(g_.frameCentre(m->firstFrame) - halfFrame), 0, taken);
    p.streamEnd = std::clamp<int64_t>(std::llround(g_.frameCentre(m->lastFrame) + halfFrame), p.streamStart, taken);
    // Only what the loop still holds can be decoded.
    p.streamStart = std::max(p.streamStart, taken - loopLength_);
    const double seconds = static_cast<double>(p.streamEnd - p.streamStart) / search_.sampleRate;
    if (seconds < shortestPingSeconds) return std::nullopt;
    p.snrDb = m->snrDb;
    p.toneHz = search_.frequency + m->offsetHz;

    const int32_t origin = origin_.value_or(0);
    p.start = static_cast<int32_t>((origin + p.streamStart) % loopLength_);
    p.end = static_cast<int32_t>((origin + p.streamEnd) % loopLength_);
    // The detector's end reaches over a fading hole in the tail that the
    // measured end stops before: what is read reaches it too.
    const auto tail = static_cast<int64_t>(heardTailSeconds * search_.sampleRate);
    const auto heardTo = std::clamp<int64_t>(std::llround(g_.frameCentre(c.lastFrame) + halfFrame), p.streamEnd,
                                             std::min(taken, p.streamEnd + tail));
    decode(loop, p, heardTo);
    return p;
}

void PingFinder::decode(std::span<const int8_t> loop, Ping& p, int64_t heardTo) const {
    // With the noise before it and its tail after it, as far as the loop
    // holds them, all in one piece even where the ping runs round its end.
    const int64_t taken = band_.consumed();
    const auto before = static_cast<int64_t>(pingReadBeforeSeconds * search_.sampleRate);
    const auto after = static_cast<int64_t>(pingReadAfterSeconds * search_.sampleRate);
    const int64_t from = std::max({p.streamStart - before, taken - loopLength_, int64_t{0}});
    const int64_t to = std::min(heardTo + after, taken);
    const int32_t origin = origin_.value_or(0);
    std::vector<int8_t> stretch(static_cast<size_t>(std::max<int64_t>(to - from, 0)));
    for (size_t i = 0; i < stretch.size(); ++i)
        stretch[i] = loop[static_cast<size_t>((origin + from + static_cast<int64_t>(i)) % loopLength_)];
    const PingCopy copy = decodePing(stretch, 0, static_cast<int64_t>(stretch.size()), search_.sampleRate, p.toneHz,
                                     search_.speed);
    p.text = copy.text;
    p.speed = copy.speed;
}

std::vector<Ping> findPings(std::span<const int8_t> samples, const PingSearch& search,
                            const SearchProgress& progress) {
    const auto length = static_cast<int32_t>(samples.size());
    if (length <= 0) return {};
    PingFinder finder(search, length);
    std::vector<Ping> pings;
    const auto add = [&pings](std::vector<Ping> more) {
        pings.insert(pings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    // As the stream would come, a second at a time; the finder's result does
    // not depend on the pieces.
    const int32_t second = std::max(search.sampleRate, 1);
    for (int32_t at = 0; at < length;) {
        const int32_t to = length - at > second ? at + second : length;
        add(finder.feed(samples, at, to));
        at = to;
        if (progress && !progress(static_cast<double>(at) / length)) return pings;
    }
    add(finder.finish(samples));
    return pings;
}
