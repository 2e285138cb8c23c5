#include "analysis/ping_detector.h"

#include <algorithm>
#include <cmath>

namespace {

// The band as a whole rose when even its quieter quarter of bins stands
// this far over the noise across three frames, and its spectrum is flat:
// the quarter within this share of the loudest bin.
constexpr double raisedLevel = 3;
constexpr double raisedFlatness = 0.12;
// ... and fell when even its louder quarter lies under this.
constexpr double loweredLevel = 0.3;
// A raised noise's quieter quarter within this share of its louder.
constexpr double stepFlatness = 0.25;
// A band raised this far is a new noise after a window's worth of frames.
constexpr double hugeLevel = 100;
// Frames a run of raised (or lowered) band loses for each frame out of it.
constexpr int64_t runForgiveness = 3;
// What a keyed tone's window means hold in the bins beside its own, as a
// share of its own, a quarter of its main lobe (one over the dot) apart:
// through a frame one dot long the keying spreads it wider than a steady
// tone. Measured on the simulator's pings, with some to spare.
constexpr double spreadProfile[] = {1.5, 1.45, 0.9, 0.35, 0.15, 0.1, 0.1, 0.1, 0.1, 0.05, 0.05, 0.05, 0.05};
// A ping is a narrow tone: the quieter quarter of the bins holds under this
// share of what its own holds over the noise.
constexpr double wideShare = 0.15;
// A ping whose tone rises this many times over the most it held in the
// last 150 ms is a new meteor on (or beside) its tone: a ping coming back
// from a fading hole comes back no louder than it went in.
constexpr double newPingJump = 4;
// ... and in the tail of one that faded, at least this share of its loudest.
constexpr double newPingShare = 0.5;
// A ping beside one this many times louder at the same time is its flank.
constexpr double flankRatio = 10;
// A ping opens on the top of its lobe: its tone lies within this many bins
// of where it opened (the bins are a quarter of the lobe apart), and its
// tone is read from them alone.
constexpr int32_t toneBins = 2;
// A steady signal's later level against its first: a meteor's decays.
constexpr double steadyShare = 0.5;

// The spread of a window's mean of noise alone, as a variance: about half
// its frames are independent.
double noiseSwing(int32_t half) { return 2.0 / (2 * half + 1); }

}  // namespace

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames) {
    DetectorLimits l;
    l.longest = std::max<int64_t>(1, longestFrames);
    // Long enough to bridge the dips in a ping's fading tail.
    l.hangover = std::max<int64_t>(g.smoothHalf, g.framesIn(0.06));
    l.lookback = 2 * g.smoothHalf + g.framesIn(0.03);
    l.adapt = g.framesIn(3.0);
    l.bright = zeroDbRatio(g);
    // Soon after a ping can no longer be read, so it is listed soon after
    // its end; never within a window, which a word gap may fill at slow
    // speeds.
    l.fade = std::max<int64_t>(g.framesIn(0.1), 2 * g.smoothHalf + 1);
    // A fading hole of two paths of the trail lasts tens of milliseconds, in
    // a ping's weaker tail more: at a few beats a second, most of a beat.
    // (Longer than what the ping decoder reads after a ping's end: a ping is
    // read the same however the stream came.)
    l.merge = g.framesIn(0.25);
    // A new meteor on a ping's tone is told from what the ping held over
    // this long.
    l.recent = g.framesIn(0.15);
    // Meteor trails that last longer are rare and fade as they go.
    l.steady = g.framesIn(4.0);
    l.memory = g.framesIn(2.0);
    // Longer than any burst of static.
    l.step = g.framesIn(0.4);
    // The keyed tone's main lobe: one over the dot each side.
    l.region = std::max(1, static_cast<int32_t>(std::lround(g.basebandRate / g.frameLength / g.binSpacing)));
    return l;
}

PingDetector::PingDetector(const SearchGeometry& g, const DetectorLimits& limits)
    : bins_(g.bins()), half_(g.smoothHalf), limits_(limits) {
    sums_.assign(static_cast<size_t>(bins_), 0.0);
    counted_.assign(1, 0);
    usual_.assign(static_cast<size_t>(bins_), 1.0);
    swing_.assign(static_cast<size_t>(bins_), noiseSwing(half_));
}

void PingDetector::add(const float* powers, NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    frames_.insert(frames_.end(), powers, powers + bins_);
    raised_.push_back(0);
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
    while (!open_.empty()) {
        close(open_.front());
        open_.pop_front();
    }
    while (!waiting_.empty()) {
        report(waiting_.front(), noise, ended);
        waiting_.pop_front();
    }
}

void PingDetector::catchUp(NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all) {
    if (!noise.ready()) return;
    // Each frame's band needs the frame after it.
    while (marked_ < count_ && (all || marked_ + 1 < count_)) {
        markBand(marked_++, noise);
        const int64_t run = std::max({raisedRun_, loweredRun_, silentRun_});
        if (run < limits_.step && hugeRun_ < 2 * half_ + 1) continue;
        // The noise changed: what came before is read against the old one.
        const int64_t from = marked_ - run;
        while (next_ < from) evaluate(next_++, noise, ended);
        startAfresh(noise, ended);
        return;
    }
    while (next_ < count_ && (all || next_ + half_ < marked_)) evaluate(next_++, noise, ended);
}

void PingDetector::markBand(int64_t f, const NoiseFloor& noise) {
    const std::vector<float>& level = noise.level();
    std::vector<double>& ratio = scratch_;
    ratio.assign(static_cast<size_t>(bins_), 0.0);
    const int64_t lo = std::max(f - 1, base_), hi = std::min(f + 1, count_ - 1);
    for (int64_t u = lo; u <= hi; ++u) {
        const float* p = frame(u);
        for (int32_t j = 0; j < bins_; ++j) ratio[static_cast<size_t>(j)] += p[j] / level[static_cast<size_t>(j)];
    }
    const auto frames = static_cast<double>(hi - lo + 1);
    // Most frames are plain noise: counting tells them without sorting.
    const auto quarter = ratio.begin() + static_cast<std::ptrdiff_t>(ratio.size() / 4);
    const auto three = ratio.begin() + static_cast<std::ptrdiff_t>(ratio.size() * 3 / 4);
    const auto above = std::count_if(ratio.begin(), ratio.end(), [&](double r) { return r > raisedLevel * frames; });
    const auto below = std::count_if(ratio.begin(), ratio.end(), [&](double r) { return r < loweredLevel * frames; });
    double quieter = 0, louder = 1, top = 0;
    if (above > three - ratio.begin() || below > quarter - ratio.begin()) {
        top = *std::max_element(ratio.begin(), ratio.end()) / frames;
        std::nth_element(ratio.begin(), quarter, ratio.end());
        quieter = *quarter / frames;
        std::nth_element(quarter, three, ratio.end());
        louder = *three / frames;
    }
    const bool raised = quieter > raisedLevel && quieter > raisedFlatness * top;
    // A noise that stays raised: its frames' spectra are not all flat, but
    // their quieter and louder quarters lie close; a run of them may miss one.
    const bool raisedBand = quieter > raisedLevel && quieter > stepFlatness * louder;
    raisedRun_ = raisedBand ? raisedRun_ + 1 : std::max<int64_t>(0, raisedRun_ - runForgiveness);
    // A receiver switched on after silence, or an AGC jumping by tens of dB:
    // no doubt after a few frames.
    hugeRun_ = raisedBand && quieter > hugeLevel ? hugeRun_ + 1 : 0;
    // After digital silence the band need not be flat (a station on the air
    // as the receiver came on fills its bins): no doubt after `step` frames.
    silentRun_ = noise.silent() && quieter > hugeLevel ? silentRun_ + 1 : 0;
    // Digital silence can fall no further: its noise is the estimate's floor.
    const bool lowered = louder < loweredLevel && louder > 0;
    loweredRun_ = lowered ? loweredRun_ + 1 : std::max<int64_t>(0, loweredRun_ - runForgiveness);
    raised_[static_cast<size_t>(f - base_)] = raised ? 1 : 0;
    const size_t last = sums_.size() - static_cast<size_t>(bins_);
    const float* p = frame(f);
    for (int32_t j = 0; j < bins_; ++j) sums_.push_back(sums_[last + static_cast<size_t>(j)] + (raised ? 0.0 : p[j]));
    counted_.push_back(counted_.back() + (raised ? 0 : 1));
}

void PingDetector::startAfresh(NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    const int64_t from = next_;
    // What the step itself opened is no ping; what ended before it is.
    open_.clear();
    while (!waiting_.empty()) {
        if (waiting_.front().c.lastFrame + limits_.lookback < from) report(waiting_.front(), noise, ended);
        waiting_.pop_front();
    }
    noise.restart();
    for (int64_t f = from; f < count_; ++f) noise.add(frame(f), f);
    noised_ = count_;
    marked_ = from;
    sums_.resize(static_cast<size_t>((from - base_ + 1) * bins_));
    counted_.resize(static_cast<size_t>(from - base_ + 1));
    std::fill(usual_.begin(), usual_.end(), 1.0);
    std::fill(swing_.begin(), swing_.end(), noiseSwing(half_));
    learned_ = 0;
    raisedRun_ = loweredRun_ = hugeRun_ = silentRun_ = 0;
    disarmed_.clear();
    lastEnd_ = from - 1;
    begun_ = from;
}

double PingDetector::windowMean(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    if (t == meansAt_) return means_[static_cast<size_t>(bin)];
    const int64_t lo = std::max(t - half_, base_);
    const int64_t hi = std::min(t + half_ + 1, marked_);
    const auto row = [&](int64_t f) { return static_cast<size_t>(f - base_); };
    const int64_t n = counted_[row(hi)] - counted_[row(lo)];
    if (n <= 0) return usual_[static_cast<size_t>(bin)];
    const double sum = sums_[row(hi) * static_cast<size_t>(bins_) + static_cast<size_t>(bin)] -
                       sums_[row(lo) * static_cast<size_t>(bins_) + static_cast<size_t>(bin)];
    return sum / (static_cast<double>(n) * noise.level()[static_cast<size_t>(bin)]);
}

double PingDetector::excess(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    return windowMean(t, bin, noise) - usual_[static_cast<size_t>(bin)];
}

double PingDetector::openLimit(int32_t bin) const {
    return std::max(limits_.open - 1, limits_.spread * std::sqrt(swing_[static_cast<size_t>(bin)]));
}

double PingDetector::holdLimit(int32_t bin) const {
    return std::max(limits_.hold - 1, limits_.spread / 2 * std::sqrt(swing_[static_cast<size_t>(bin)]));
}

double PingDetector::nearHold(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    double best = -1e300;
    for (int32_t j = std::max(bin - 2, 0); j <= std::min(bin + 2, bins_ - 1); ++j)
        best = std::max(best, excess(t, j, noise) - holdLimit(j));
    return best;
}

double PingDetector::leakage(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    double leak = 0;
    const int32_t last = static_cast<int32_t>(std::size(spreadProfile)) - 1;
    for (const Track& k : open_) {
        // A station's spread is what its bins and their neighbours usually hold.
        if (k.steady) continue;
        const double quarters = std::abs(bin - k.bin) * 4.0 / limits_.region;
        const auto i = static_cast<int32_t>(quarters);
        if (i >= last) continue;
        const double part = quarters - i;
        const double share = (1 - part) * spreadProfile[i] + part * spreadProfile[i + 1];
        leak += share * std::max(0.0, excess(t, k.bin, noise));
    }
    return leak;
}

bool PingDetector::peak(int64_t t, int32_t bin, const NoiseFloor& noise) const {
    for (const Hush& h : hushed_) {
        if (t < h.until && std::abs(bin - h.bin) <= 2) return false;
    }
    // A ping open there already.
    for (const Track& k : open_) {
        if (!k.steady && (std::abs(bin - k.bin) <= 2 || std::abs(bin - k.home) <= 2)) return false;
    }
    const double here = excess(t, bin, noise);
    for (int32_t j = std::max(bin - 2, 0); j <= std::min(bin + 2, bins_ - 1); ++j) {
        if (j != bin && excess(t, j, noise) > here) return false;
    }
    return true;
}

void PingDetector::evaluate(int64_t t, NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    const bool raised = raised_[static_cast<size_t>(t - base_)] != 0;
    if (t >= noised_) {
        const bool young = std::any_of(open_.begin(), open_.end(), [&](const Track& k) {
            return !k.steady && t - k.c.firstFrame < limits_.adapt;
        });
        if (!young && !raised) noise.add(frame(t), t);
        noised_ = t + 1;
    }
    while (!waiting_.empty() && (waiting_.front().split || t - waiting_.front().c.lastFrame > limits_.merge)) {
        report(waiting_.front(), noise, ended);
        waiting_.pop_front();
    }
    // Every bin's window is looked at many times over for this frame.
    means_.resize(static_cast<size_t>(bins_));
    meansAt_ = -1;
    for (int32_t j = 0; j < bins_; ++j) means_[static_cast<size_t>(j)] = windowMean(t, j, noise);
    meansAt_ = t;
    for (Track& k : open_) follow(k, t, noise);
    // Two that opened on one ping as it rose (its rise spreads wide) meet on
    // its tone: the one whose bins are centred on it goes on, from the
    // earlier start of the two.
    for (size_t a = 0; a < open_.size(); ++a) {
        for (size_t b = a + 1; b < open_.size();) {
            Track& x = open_[a];
            Track& y = open_[b];
            if (std::abs(x.bin - y.bin) > 2) {
                ++b;
                continue;
            }
            const bool keepY = std::abs(y.bin - y.home) < std::abs(x.bin - x.home);
            if (keepY) std::swap(x, y);
            extendBack(x, y, noise);
            // Its flank opens nothing again while the rise is in the window.
            hushed_.push_back({y.home, t + 2 * half_ + 1});
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
    std::vector<int32_t> risen;
    for (auto k = open_.begin(); k != open_.end();) {
        if (newPingOn(*k, t)) {
            // Ends where the new one's window began to rise.
            k->lastAbove = std::max(k->c.firstFrame, std::min(k->lastAbove, t - 2 * half_ - 1));
            k->split = true;
            risen.push_back(k->bin);
        } else if (!ends(*k, t)) {
            ++k;
            continue;
        }
        close(*k);
        k = open_.erase(k);
    }
    for (const int32_t bin : risen) openAt(t, bin, noise);
    // The tail of a ping that faded opens nothing until it has gone.
    std::erase_if(disarmed_, [&](const Faded& d) { return nearHold(t, d.bin, noise) <= 0; });
    std::erase_if(hushed_, [&](const Hush& h) { return t >= h.until; });
    // A station whose bin still holds it, far over the noise, as its usual
    // is still there.
    for (Hush& h : stations_) {
        const auto b = static_cast<size_t>(h.bin);
        if (usual_[b] * noise.level()[b] > limits_.open * noise.clearLevel()[b]) h.until = std::max(h.until, t + limits_.memory);
    }
    std::erase_if(stations_, [&](const Hush& h) { return t >= h.until; });
    int32_t bin = -1;
    double best = 0;
    // A ping opens on a tone of its own: the top of its own lobe, standing
    // out of what the pings already open spread there.
    for (int32_t j = 0; j < bins_; ++j) {
        const double alone = excess(t, j, noise) - openLimit(j);
        if (alone <= best) continue;
        const double over = alone - leakage(t, j, noise);
        if (over > best && peak(t, j, noise)) {
            best = over;
            bin = j;
        }
    }
    // ... unless a new meteor rose there, far over what the tail held and
    // near what the ping held at its loudest: a tail back from a fade comes
    // back weaker.
    const bool quiet = bin >= 0 && std::any_of(disarmed_.begin(), disarmed_.end(), [&](const Faded& d) {
        if (std::abs(d.bin - bin) > limits_.region) return false;
        const double now = excess(t, bin, noise);
        return now <= newPingJump * std::max(d.level, holdLimit(d.bin)) || now < newPingShare * d.loudest;
    });
    if (bin >= 0 && !quiet) {
        const auto back = std::find_if(waiting_.begin(), waiting_.end(), [&](const Track& k) {
            return !k.split && std::abs(bin - k.home) <= limits_.region;
        });
        if (back != waiting_.end()) {
            resume(*back, t, noise);
            open_.push_back(std::move(*back));
            waiting_.erase(back);
        } else {
            openAt(t, bin, noise);
        }
    }
    if (!raised) learnUsual(t, noise);
    meansAt_ = -1;
}

void PingDetector::learnUsual(int64_t t, const NoiseFloor& noise) {
    // Every other frame: the frames overlap by half.
    if (t % 2 != 0) return;
    const double rate = std::max(2.0 / static_cast<double>(limits_.memory), 1.0 / static_cast<double>(learned_ + 2));
    ++learned_;
    for (int32_t j = 0; j < bins_; ++j) {
        // A ping is not what its bins usually hold; a station that stays is.
        const bool pinged = std::any_of(open_.begin(), open_.end(), [&](const Track& k) {
            return !k.steady && (std::abs(j - k.bin) <= toneBins || std::abs(j - k.home) <= toneBins);
        });
        if (pinged) continue;
        const auto b = static_cast<size_t>(j);
        const double d = windowMean(t, j, noise) - usual_[b];
        // Never under half the noise: silence would make anything a ping.
        usual_[b] = std::max(usual_[b] + rate * d, 0.5);
        swing_[b] = (1 - rate) * (swing_[b] + rate * d * d);
    }
}

void PingDetector::noteBrightness(Track& k, int64_t t) const {
    const bool bright = k.c.row(t, bins_)[k.bin] - 1 >= limits_.bright;
    uint8_t& slot = k.brightRecent[static_cast<size_t>(t % static_cast<int64_t>(k.brightRecent.size()))];
    k.brightCount += (bright ? 1 : 0) - slot;
    slot = bright ? 1 : 0;
    // As the measuring of the end counts it: a fifth of the window bright.
    if (k.brightCount >= std::max<int32_t>(2, static_cast<int32_t>(k.brightRecent.size()) / 5)) k.lastBright = t;
}

void PingDetector::follow(Track& k, int64_t t, const NoiseFloor& noise) {
    addRow(k, t, noise);
    const int32_t lo = std::max(k.home - toneBins, 0), hi = std::min(k.home + toneBins, bins_ - 1);
    // A station stays on its tone: a ping passing beside it draws it nowhere.
    for (int32_t j = lo; j <= hi && !k.steady; ++j) {
        if (k.c.energy[static_cast<size_t>(j)] > k.c.energy[static_cast<size_t>(k.bin)]) k.bin = j;
    }
    // A ping that opened on the side of its lobe as it rose: its bins follow
    // its tone.
    if (std::abs(k.bin - k.home) >= toneBins) k.home = k.bin;
    noteBrightness(k, t);
    k.levels.push_back(excess(t, k.bin, noise));
    if (k.levels.size() > static_cast<size_t>(limits_.recent)) k.levels.pop_front();
    if (nearHold(t, k.bin, noise) > 0) {
        k.lastAbove = t;
        for (int32_t j = 0; j < bins_; ++j) {
            k.c.energy[static_cast<size_t>(j)] += k.pendingEnergy[static_cast<size_t>(j)];
            k.pendingEnergy[static_cast<size_t>(j)] = 0;
        }
    }
    // Is it a station? Its level now against its level at first.
    const double level = excess(t, k.bin, noise);
    k.loudest = std::max(k.loudest, level);
    const int64_t age = t - k.c.firstFrame;
    if (age < limits_.steady / 4) {
        k.early += level;
        ++k.earlyFrames;
        k.recent = k.early / static_cast<double>(k.earlyFrames);
    } else {
        k.recent += (level - k.recent) * 4.0 / static_cast<double>(limits_.steady);
    }
    if (!k.steady && age >= limits_.steady && k.recent >= steadyShare * k.early / static_cast<double>(k.earlyFrames))
        k.steady = true;
}

bool PingDetector::newPingOn(const Track& k, int64_t t) const {
    // Not its own rise, and lately heard for long enough to tell.
    const auto span = static_cast<size_t>(limits_.recent);
    if (k.steady || k.levels.size() < span || t - k.c.firstFrame < 2 * limits_.recent) return false;
    // Every level before the last window under this (most frames of a ping
    // fail on the first one looked at).
    const double under = k.levels.back() / newPingJump;
    if (under <= holdLimit(k.bin)) return false;
    for (size_t i = 0; i + static_cast<size_t>(2 * half_ + 1) < k.levels.size(); ++i) {
        if (k.levels[i] >= under) return false;
    }
    return true;
}

bool PingDetector::ends(const Track& k, int64_t t) const {
    const bool faded = k.lastBright >= 0 && t - k.lastBright > limits_.fade;
    const bool tooLong = !k.steady && t - k.c.firstFrame + 1 >= limits_.longest;
    return t - k.lastAbove > limits_.hangover || (faded && !k.steady) || tooLong;
}

void PingDetector::openAt(int64_t t, int32_t bin, const NoiseFloor& noise) {
    // Back to where the window first rose, but never into the last ping on
    // this tone.
    int64_t earliest = std::max(t - limits_.lookback, base_);
    if (lastEnd_ >= 0 && std::abs(bin - lastEndBin_) <= limits_.region) earliest = std::max(earliest, lastEnd_ + 1);
    int64_t first = t;
    while (first - 1 >= earliest && nearHold(first - 1, bin, noise) > 0) --first;
    Track k;
    k.home = k.bin = bin;
    // A station heard there a while ago is back, not a meteor.
    k.steady = std::any_of(stations_.begin(), stations_.end(), [&](const Hush& h) { return std::abs(bin - h.bin) <= 2; });
    // Heard from the noise's first frame on, it was never seen to rise: a
    // station already on the air (a ping in progress is cut off anyway).
    if (first <= begun_) k.steady = true;
    k.c.firstFrame = first;
    // A window's width before the ping, for the measuring of its start.
    k.c.rowsFrom = std::max({first - half_, earliest, base_});
    k.c.energy.assign(static_cast<size_t>(bins_), 0.0);
    k.pendingEnergy.assign(static_cast<size_t>(bins_), 0.0);
    k.brightRecent.assign(static_cast<size_t>(2 * half_ + 1), 0);
    // The rows before the ping count for nothing.
    for (int64_t f = k.c.rowsFrom; f < first; ++f) addRow(k, f, noise);
    std::fill(k.pendingEnergy.begin(), k.pendingEnergy.end(), 0.0);
    for (int64_t f = first; f < t; ++f) {
        addRow(k, f, noise);
        noteBrightness(k, f);
    }
    k.c.energy.swap(k.pendingEnergy);
    k.lastAbove = t;
    open_.push_back(std::move(k));
    follow(open_.back(), t, noise);
}

void PingDetector::extendBack(Track& k, const Track& other, const NoiseFloor& noise) {
    const int64_t first = other.c.firstFrame;
    if (first >= k.c.firstFrame) return;
    // The other may have begun before the frames still kept: those rows are
    // read from its own.
    const int64_t rowsFrom = std::max(first - half_, std::min(base_, other.c.rowsFrom));
    if (rowsFrom < k.c.rowsFrom) {
        Track earlier;
        earlier.home = k.home;
        earlier.pendingEnergy.assign(static_cast<size_t>(bins_), 0.0);
        for (int64_t f = rowsFrom; f < k.c.rowsFrom; ++f) {
            if (f >= base_) {
                addRow(earlier, f, noise);
            } else {
                const float* r = other.c.row(f, bins_);
                earlier.c.ratios.insert(earlier.c.ratios.end(), r, r + bins_);
            }
        }
        k.c.ratios.insert(k.c.ratios.begin(), earlier.c.ratios.begin(), earlier.c.ratios.end());
        k.c.rowsFrom = rowsFrom;
    }
    for (int64_t f = first; f < k.c.firstFrame; ++f) {
        const float* r = k.c.row(f, bins_);
        for (int32_t j = std::max(k.home - toneBins, 0); j <= std::min(k.home + toneBins, bins_ - 1); ++j)
            k.c.energy[static_cast<size_t>(j)] += (r[j] - 1) * noise.clearLevel()[static_cast<size_t>(j)];
    }
    k.c.firstFrame = first;
}

void PingDetector::resume(Track& k, int64_t t, const NoiseFloor& noise) {
    // The hole's frames belong to the ping.
    for (int64_t f = k.c.rowsFrom + k.c.rows(bins_); f < t; ++f) addRow(k, f, noise);
    k.faded = false;
    k.lastBright = -1;
    follow(k, t, noise);
    k.lastAbove = t;
}

void PingDetector::addRow(Track& k, int64_t t, const NoiseFloor& noise) {
    const float* p = frame(t);
    const bool raised = raised_[static_cast<size_t>(t - base_)] != 0;
    for (int32_t j = 0; j < bins_; ++j) {
        const auto b = static_cast<size_t>(j);
        // A frame of raised band counts as the bin's usual.
        const double usual = noise.level()[b] * usual_[b];
        const double power = raised ? usual : p[j];
        k.c.ratios.push_back(static_cast<float>((power - usual) / noise.clearLevel()[b] + 1));
        if (std::abs(j - k.home) <= toneBins) k.pendingEnergy[b] += power - usual;
    }
}

void PingDetector::close(Track& k) {
    if (k.steady) {
        const auto known = std::find_if(stations_.begin(), stations_.end(), [&](const Hush& h) { return h.bin == k.bin; });
        if (known == stations_.end()) stations_.push_back({k.bin, k.lastAbove + limits_.memory});
        else known->until = std::max(known->until, k.lastAbove + limits_.memory);
    }
    k.c.lastFrame = std::max(k.lastAbove, k.c.firstFrame);
    k.faded = k.lastBright >= 0 && k.c.lastFrame - k.lastBright > limits_.fade;
    const double lately = k.levels.empty() ? 0.0 : *std::max_element(k.levels.begin(), k.levels.end());
    if (k.faded) disarmed_.push_back({k.bin, lately, k.loudest});
    lastEnd_ = std::max(lastEnd_, k.c.lastFrame);
    lastEndBin_ = k.home;
    // A station is no meteor's ping: its bins have learnt it by now.
    if (k.steady) return;
    waiting_.push_back(std::move(k));
}

bool PingDetector::flank(const Track& k) const {
    const double own = k.c.energy[static_cast<size_t>(k.bin)];
    const auto louder = [&](int32_t bin, double energy, int64_t first, int64_t last) {
        const int64_t shared = std::min(last, k.c.lastFrame) - std::max(first, k.c.firstFrame);
        return std::abs(bin - k.bin) <= 2 * limits_.region && energy > flankRatio * own &&
               2 * shared >= k.c.lastFrame - k.c.firstFrame;
    };
    for (const Track& o : open_) {
        if (!o.steady && louder(o.bin, o.c.energy[static_cast<size_t>(o.bin)], o.c.firstFrame, o.lastAbove)) return true;
    }
    for (const Track& o : waiting_) {
        if (&o != &k && louder(o.bin, o.c.energy[static_cast<size_t>(o.bin)], o.c.firstFrame, o.c.lastFrame)) return true;
    }
    return std::any_of(recent_.begin(), recent_.end(),
                       [&](const Heard& h) { return louder(h.bin, h.energy, h.first, h.last); });
}

bool PingDetector::narrow(const Track& k) const {
    std::vector<double> over(static_cast<size_t>(bins_), 0.0);
    for (int64_t f = k.c.firstFrame; f <= k.c.lastFrame && f < k.c.rowsFrom + k.c.rows(bins_); ++f) {
        const float* r = k.c.row(f, bins_);
        for (int32_t j = 0; j < bins_; ++j) over[static_cast<size_t>(j)] += r[j] - 1;
    }
    const double top = *std::max_element(over.begin(), over.end());
    std::nth_element(over.begin(), over.begin() + static_cast<std::ptrdiff_t>(over.size() / 4), over.end());
    return over[over.size() / 4] < wideShare * top;
}

void PingDetector::report(Track& k, NoiseFloor& noise, std::vector<PingCandidate>& ended) {
    // Beside a far louder ping at the same time: the spread of its rise.
    if (flank(k)) return;
    // The whole band rose with it: a crash the frames did not show.
    if (!narrow(k)) return;
    recent_.push_back({k.bin, k.c.energy[static_cast<size_t>(k.bin)], k.c.firstFrame, k.c.lastFrame});
    while (recent_.size() > 8) recent_.pop_front();
    if (k.c.lastFrame - k.c.firstFrame < limits_.adapt) takeOutOfNoise(k, noise);
    // Rows after its end are the merge's wait: not the ping's.
    const int64_t rows = std::min(k.c.rows(bins_), k.c.lastFrame + half_ + 1 - k.c.rowsFrom);
    k.c.ratios.resize(static_cast<size_t>(std::max<int64_t>(rows, 0) * bins_));
    ended.push_back(std::move(k.c));
}

void PingDetector::takeOutOfNoise(Track& k, NoiseFloor& noise) {
    const std::vector<float> before = noise.level();
    const std::vector<float> clearBefore = noise.clearLevel();
    if (!noise.forget(k.c.firstFrame, k.c.lastFrame)) return;
    // The ping measured against the noise without it.
    const int64_t frames = k.c.lastFrame - k.c.firstFrame + 1;
    for (int32_t j = 0; j < bins_; ++j) {
        const auto b = static_cast<size_t>(j);
        const double now = noise.level()[b];
        if (k.c.energy[b] != 0) k.c.energy[b] += static_cast<double>(frames) * (before[b] - now);
        const auto scale = static_cast<float>(clearBefore[b] / noise.clearLevel()[b]);
        for (size_t i = b; i < k.c.ratios.size(); i += static_cast<size_t>(bins_)) k.c.ratios[i] *= scale;
    }
}

void PingDetector::trim() {
    // What the window and the look back of the next opening can still reach,
    // and the rows a ping waiting for its tone may still take.
    int64_t keepFrom = std::max<int64_t>(0, std::min(next_, marked_ - 1) - half_ - limits_.lookback - 2);
    for (const Track& k : waiting_) keepFrom = std::min(keepFrom, k.c.rowsFrom + k.c.rows(bins_));
    if (keepFrom - base_ < 4096) return;
    const auto drop = static_cast<std::ptrdiff_t>(keepFrom - base_);
    frames_.erase(frames_.begin(), frames_.begin() + drop * bins_);
    raised_.erase(raised_.begin(), raised_.begin() + drop);
    sums_.erase(sums_.begin(), sums_.begin() + drop * bins_);
    counted_.erase(counted_.begin(), counted_.begin() + drop);
    base_ = keepFrom;
}
