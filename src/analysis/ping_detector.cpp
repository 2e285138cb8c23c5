#include "analysis/ping_detector.h"

#include <algorithm>

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames) {
    DetectorLimits l;
    l.longest = std::max<int64_t>(1, longestFrames);
    // Long enough to bridge the dips in a ping's fading tail.
    l.hangover = std::max<int64_t>(g.smoothHalf, g.framesIn(0.06));
    l.lookback = 2 * g.smoothHalf + g.framesIn(0.03);
    l.adapt = g.framesIn(3.0);
    l.bright = zeroDbRatio(g);
    // Soon after a ping can no longer be read, so it is listed within half a
    // second of its end; never within a window, which a word gap may fill
    // at slow speeds.
    l.fade = std::max<int64_t>(g.framesIn(0.1), 2 * g.smoothHalf + 1);
    return l;
}

PingDetector::PingDetector(const SearchGeometry& g, const DetectorLimits& limits)
    : bins_(g.bins()), half_(g.smoothHalf), limits_(limits) {
    sums_.assign(static_cast<size_t>(bins_), 0.0);
    brightRecent_.assign(static_cast<size_t>(2 * half_ + 1), 0);
}

void PingDetector::add(const float* powers, NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    frames_.insert(frames_.end(), powers, powers + bins_);
    const size_t last = sums_.size() - static_cast<size_t>(bins_);
    for (int32_t j = 0; j < bins_; ++j) sums_.push_back(sums_[last + static_cast<size_t>(j)] + powers[j]);
    ++count_;
    if (!noise.ready()) {
        noise.add(powers, count_ - 1);
        noised_ = count_;
    }
    catchUp(noise, ended, false);
    trim();
}

void PingDetector::finish(NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    catchUp(noise, ended, true);
    if (open_) {
        current_.lastFrame = lastAbove_;
        close(noise, ended);
    }
}

void PingDetector::catchUp(NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all) {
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

void PingDetector::evaluate(int64_t t, NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    if (t >= noised_) {
        if (!open_ || t - current_.firstFrame >= limits_.adapt) noise.add(frame(t), t);
        noised_ = t + 1;
    }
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
        // The tail of a ping that faded opens nothing until it has gone.
        if (!armed_ && (nearMean(t, fadedBin_, noise) <= limits_.hold || std::abs(bin - fadedBin_) > 2)) armed_ = true;
        if (armed_ && best > limits_.open) open(t, bin, noise);
        return;
    }
    addRow(t, noise);
    const auto strongest = std::max_element(current_.energy.begin(), current_.energy.end());
    bin_ = static_cast<int32_t>(strongest - current_.energy.begin());
    noteBrightness(t);
    if (nearMean(t, bin_, noise) > limits_.hold) {
        lastAbove_ = t;
        for (int32_t j = 0; j < bins_; ++j) {
            current_.energy[static_cast<size_t>(j)] += pendingEnergy_[static_cast<size_t>(j)];
            pendingEnergy_[static_cast<size_t>(j)] = 0;
        }
    }
    const bool faded = lastBright_ >= 0 && t - lastBright_ > limits_.fade;
    if (t - lastAbove_ > limits_.hangover || faded || t - current_.firstFrame + 1 >= limits_.longest) {
        current_.lastFrame = lastAbove_;
        if (faded) {
            armed_ = false;
            fadedBin_ = bin_;
        }
        close(noise, ended);
    }
}

void PingDetector::noteBrightness(int64_t t) {
    const bool bright = current_.row(t, bins_)[bin_] - 1 >= limits_.bright;
    uint8_t& slot = brightRecent_[static_cast<size_t>(t % static_cast<int64_t>(brightRecent_.size()))];
    brightCount_ += (bright ? 1 : 0) - slot;
    slot = bright ? 1 : 0;
    // As the measuring of the end counts it: a fifth of the window bright.
    if (brightCount_ >= std::max<int32_t>(2, static_cast<int32_t>(brightRecent_.size()) / 5)) lastBright_ = t;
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
    current_.rowsFrom = std::max({first - half_, base_, lastEnd_ + 1});
    current_.energy.assign(static_cast<size_t>(bins_), 0.0);
    pendingEnergy_.assign(static_cast<size_t>(bins_), 0.0);
    // The rows before the ping count for nothing.
    for (int64_t f = current_.rowsFrom; f < first; ++f) addRow(f, noise);
    std::fill(pendingEnergy_.begin(), pendingEnergy_.end(), 0.0);
    for (int64_t f = first; f <= t; ++f) addRow(f, noise);
    current_.energy.swap(pendingEnergy_);
    std::fill(brightRecent_.begin(), brightRecent_.end(), 0);
    brightCount_ = 0;
    lastBright_ = -1;
    for (int64_t f = first; f <= t; ++f) noteBrightness(f);
    lastAbove_ = t;
}

void PingDetector::addRow(int64_t t, const NoiseFloor& noise) {
    const float* p = frame(t);
    for (int32_t j = 0; j < bins_; ++j) {
        const float level = noise.level()[static_cast<size_t>(j)];
        current_.ratios.push_back(p[j] / level);
        pendingEnergy_[static_cast<size_t>(j)] += p[j] - level;
    }
}

void PingDetector::close(NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    if (!open_) return;
    open_ = false;
    if (current_.lastFrame < current_.firstFrame) current_.lastFrame = current_.firstFrame;
    if (current_.lastFrame - current_.firstFrame < limits_.adapt) takeOutOfNoise(noise);
    lastEnd_ = current_.lastFrame;
    ended.push_back(std::move(current_));
    current_ = PingCandidate{};
}

void PingDetector::takeOutOfNoise(NoiseFloor& noise) {
    const std::vector<float> before = noise.level();
    if (!noise.forget(current_.firstFrame, current_.lastFrame)) return;
    // The ping measured against the noise without it.
    const int64_t frames = current_.lastFrame - current_.firstFrame + 1;
    for (int32_t j = 0; j < bins_; ++j) {
        const auto b = static_cast<size_t>(j);
        const double now = noise.level()[b];
        current_.energy[b] += static_cast<double>(frames) * (before[b] - now);
        const auto scale = static_cast<float>(before[b] / now);
        for (size_t i = b; i < current_.ratios.size(); i += static_cast<size_t>(bins_)) current_.ratios[i] *= scale;
    }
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
