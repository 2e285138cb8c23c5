#include "analysis/ping_detector.h"

#include <algorithm>

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames) {
    DetectorLimits l;
    l.hangover = g.smoothHalf;
    l.longest = std::max<int64_t>(1, longestFrames);
    l.lookback = 2 * g.smoothHalf + g.framesIn(0.03);
    return l;
}

PingDetector::PingDetector(const SearchGeometry& g, const DetectorLimits& limits)
    : bins_(g.bins()), half_(g.smoothHalf), limits_(limits) {
    sums_.assign(static_cast<size_t>(bins_), 0.0);
}

void PingDetector::add(const float* powers, const NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    frames_.insert(frames_.end(), powers, powers + bins_);
    const size_t last = sums_.size() - static_cast<size_t>(bins_);
    for (int32_t j = 0; j < bins_; ++j) sums_.push_back(sums_[last + static_cast<size_t>(j)] + powers[j]);
    ++count_;
    catchUp(noise, ended, false);
    trim();
}

void PingDetector::finish(const NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    catchUp(noise, ended, true);
    if (open_) close(ended);
}

void PingDetector::catchUp(const NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all) {
    if (!noise.ready()) return;
    while (next_ < count_ && (all || next_ + half_ < count_)) evaluate(next_++, noise, ended);
}

double PingDetector::windowMean(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    const int64_t lo = std::max(t - half_, base_);
    const int64_t hi = std::min<int64_t>(t + half_ + 1, count_);
    const auto at = [&](int64_t f) { return sums_[static_cast<size_t>((f - base_) * bins_ + bin)]; };
    return (at(hi) - at(lo)) / (static_cast<double>(hi - lo) * noise.level()[static_cast<size_t>(bin)]);
}

double PingDetector::nearMean(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    double best = 0;
    for (int32_t j = std::max(bin - 2, 0); j <= std::min(bin + 2, bins_ - 1); ++j)
        best = std::max(best, windowMean(t, j, noise));
    return best;
}

void PingDetector::evaluate(int64_t t, const NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    if (!open_) {
        int32_t bin = 0;
        double best = 0;
        for (int32_t j = 0; j < bins_; ++j) {
            const double m = windowMean(t, j, noise);
            if (m > best) {
                best = m;
                bin = j;
            }
        }
        if (best > limits_.open) open(t, bin, noise);
        return;
    }
    addRow(t, noise);
    const auto strongest = std::max_element(current_.energy.begin(), current_.energy.end());
    bin_ = static_cast<int32_t>(strongest - current_.energy.begin());
    if (nearMean(t, bin_, noise) > limits_.hold) {
        lastAbove_ = t;
        for (int32_t j = 0; j < bins_; ++j) {
            current_.energy[static_cast<size_t>(j)] += pendingEnergy_[static_cast<size_t>(j)];
            pendingEnergy_[static_cast<size_t>(j)] = 0;
        }
    }
    if (t - lastAbove_ > limits_.hangover) {
        current_.lastFrame = lastAbove_;
        close(ended);
    } else if (t - current_.firstFrame + 1 >= limits_.longest) {
        current_.lastFrame = t;
        close(ended);
    }
}

void PingDetector::open(int64_t t, int32_t bin, const NoiseFloor& noise) {
    // Back to where the window first rose, but never into the ping before.
    const int64_t earliest = std::max({lastEnd_ + 1, t - limits_.lookback, base_});
    int64_t first = t;
    while (first - 1 >= earliest && nearMean(first - 1, bin, noise) > limits_.hold) --first;
    open_ = true;
    bin_ = bin;
    current_ = PingCandidate{};
    current_.firstFrame = first;
    // A window's width before the ping, for the measuring of its start.
    current_.rowsFrom = std::max(first - half_, base_);
    current_.energy.assign(static_cast<size_t>(bins_), 0.0);
    pendingEnergy_.assign(static_cast<size_t>(bins_), 0.0);
    for (int64_t f = current_.rowsFrom; f <= t; ++f) addRow(f, noise);
    // The rows before the ping count for nothing.
    std::fill(pendingEnergy_.begin(), pendingEnergy_.end(), 0.0);
    for (int64_t f = first; f <= t; ++f) {
        const float* r = current_.row(f, bins_);
        for (int32_t j = 0; j < bins_; ++j) current_.energy[static_cast<size_t>(j)] += r[j] - 1.0;
    }
    lastAbove_ = t;
}

void PingDetector::addRow(int64_t t, const NoiseFloor& noise) {
    const float* p = frame(t);
    for (int32_t j = 0; j < bins_; ++j) {
        const float r = p[j] / noise.level()[static_cast<size_t>(j)];
        current_.ratios.push_back(r);
        pendingEnergy_[static_cast<size_t>(j)] += r - 1.0;
    }
}

void PingDetector::close(std::vector<PingCandidate>& ended) {
    if (!open_) return;
    open_ = false;
    if (current_.lastFrame < current_.firstFrame) current_.lastFrame = current_.firstFrame;
    lastEnd_ = current_.lastFrame;
    ended.push_back(std::move(current_));
    current_ = PingCandidate{};
}

void PingDetector::trim() {
    // What the window and the look back of the next opening can still reach.
    const int64_t keepFrom = std::max<int64_t>(0, next_ - half_ - limits_.lookback - 2);
    if (keepFrom - base_ < 4096) return;
    const auto drop = static_cast<std::ptrdiff_t>((keepFrom - base_) * bins_);
    frames_.erase(frames_.begin(), frames_.begin() + drop);
    sums_.erase(sums_.begin(), sums_.begin() + drop);
    base_ = keepFrom;
}
