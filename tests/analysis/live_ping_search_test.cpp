#include "analysis/live_ping_search.h"
#include "support/simulated_pings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t rate = 22050;
constexpr int32_t block = 4000;  // what the capture hands over at a time
constexpr double noon = 12 * 3600;
// A block reaches the loop this long after its last sample was heard.
constexpr double deliverySeconds = 0.02;
constexpr double tickSeconds = 0.1;

struct Reported {
    LivePing live;
    double at;  // steady time of the look that listed it
};

// The capture writing a recording into a loop block by block, and the window
// thread looking every 100 ms, with the stream's first sample heard at
// steady time 0 and local time noon.
class Recording {
public:
    Recording(std::vector<int8_t> samples, int32_t loopLength)
        : samples_(std::move(samples)), loop_(static_cast<size_t>(loopLength)) {
        search_.begin({rate, 2000, 2000}, loopLength, 0, when(0));
    }

    static LookTime when(double steady) { return {steady, noon + steady}; }

    // Runs the looks until `seconds` of steady time.
    void runUntil(double seconds) {
        while (now_ + tickSeconds <= seconds + 1e-9) {
            now_ += tickSeconds;
            // Blocks whose last sample was heard long enough ago.
            while (written_ + block <= static_cast<int64_t>(samples_.size()) &&
                   static_cast<double>(written_ + block) / rate + deliverySeconds <= now_) {
                for (int32_t i = 0; i < block; ++i)
                    loop_[static_cast<size_t>((written_ + i) % length())] = samples_[static_cast<size_t>(written_ + i)];
                written_ += block;
            }
            keep(search_.look(loop_, static_cast<int32_t>(written_ % length()), when(now_)));
        }
    }

    void stop() { keep(search_.end(loop_, static_cast<int32_t>(written_ % length()), when(now_))); }

    LivePingSearch& search() { return search_; }
    std::vector<int8_t>& loop() { return loop_; }
    const std::vector<Reported>& reported() const { return reported_; }
    double now() const { return now_; }
    int64_t written() const { return written_; }

private:
    int32_t length() const { return static_cast<int32_t>(loop_.size()); }
    void keep(std::vector<LivePing> found) {
        for (LivePing& p : found) reported_.push_back({std::move(p), now_});
    }

    std::vector<int8_t> samples_;
    std::vector<int8_t> loop_;
    LivePingSearch search_;
    std::vector<Reported> reported_;
    double now_ = 0;
    int64_t written_ = 0;
};

const Reported* nearest(const std::vector<Reported>& found, const SimulatedPing& t) {
    const Reported* best = nullptr;
    for (const Reported& r : found) {
        if (!best || std::abs(r.live.ping.streamStart - t.start) < std::abs(best->live.ping.streamStart - t.start))
            best = &r;
    }
    return best;
}

}  // namespace

// Through a ten-second loop that the recording runs round four times. A
// ping is listed once 250 ms passed without its tone coming back (a fading
// hole), and the capture hands over blocks of a fifth of a second.
TEST(LivePingSearch, PingsComeWithinThreeQuartersOfASecondOfTheirEndAtTheTimeTheyWereHeard) {
    const MeteorSimOptions o = strongPings(rate, 8, 40, 21);
    std::vector<SimulatedPing> truth;
    Recording r(simulate(o, &truth), 10 * rate);
    r.runUntil(41);
    r.stop();
    ASSERT_EQ(truth.size(), 8u);
    for (const SimulatedPing& t : truth) {
        if (t.end > r.written()) continue;  // the file ended in it
        const Reported* found = nearest(r.reported(), t);
        ASSERT_NE(found, nullptr);
        const Ping& p = found->live.ping;
        EXPECT_NEAR(static_cast<double>(p.streamStart - t.start) / rate, 0, 0.03) << t.start;
        const double heard = static_cast<double>(t.start) / rate;
        EXPECT_NEAR(found->live.clockSeconds, noon + heard, 0.1) << t.start;
        EXPECT_LE(found->at - static_cast<double>(t.end) / rate, 0.75) << t.start;
        // Its place in the loop, where the list finds it again.
        EXPECT_EQ(p.start, p.streamStart % (10 * rate));
    }
    for (size_t i = 1; i < r.reported().size(); ++i)
        EXPECT_GT(r.reported()[i].live.ping.streamStart, r.reported()[i - 1].live.ping.streamStart);
}

// A recording that ends by itself puts the capture's place back to the start
// before the window hears of it: that is no new stretch to search.
TEST(LivePingSearch, APlaceThatCouldNotHaveBeenReachedEndsTheSearch) {
    const int32_t loopLength = 10 * rate;
    MeteorSimOptions quiet = strongPings(rate, 0, 10, 3);
    MeteorSimOptions loud = strongPings(rate, 1, 10, 4);
    std::vector<SimulatedPing> planted;
    const std::vector<int8_t> older = simulate(loud, &planted);
    ASSERT_EQ(planted.size(), 1u);
    Recording r(simulate(quiet, nullptr), loopLength);
    // What an earlier pass left in the loop, the ping included.
    std::copy(older.begin(), older.end(), r.loop().begin());
    r.runUntil(0.5);
    const int64_t fedTo = r.written();
    ASSERT_GT(fedTo, 0);
    ASSERT_LT(fedTo, planted[0].start);

    std::vector<LivePing> found = r.search().look(r.loop(), 0, Recording::when(r.now() + 0.1));
    EXPECT_FALSE(r.search().running());
    EXPECT_TRUE(found.empty()) << found.size() << " pings from samples never recorded";
    EXPECT_TRUE(r.search().look(r.loop(), 100, Recording::when(r.now() + 0.2)).empty());
}

TEST(LivePingSearch, APingStillGoingWhenTheRecordingStopsIsListed) {
    MeteorSimOptions o = strongPings(rate, 1, 6, 8);
    o.decayMinMs = o.decayMaxMs = 2000;  // a long trail
    std::vector<SimulatedPing> truth;
    Recording r(simulate(o, &truth), 10 * rate);
    ASSERT_EQ(truth.size(), 1u);
    const double middle = static_cast<double>(truth[0].start + truth[0].end) / 2 / rate;
    r.runUntil(middle);
    ASSERT_TRUE(r.reported().empty());
    r.stop();
    ASSERT_EQ(r.reported().size(), 1u);
    EXPECT_FALSE(r.search().running());
    EXPECT_NEAR(static_cast<double>(r.reported()[0].live.ping.streamStart - truth[0].start) / rate, 0, 0.03);
}

// A recording started before its source plays opens with digital silence;
// the noise that follows is no ping.
TEST(LivePingSearch, SilenceBeforeTheFirstSoundTeachesTheSearchNothing) {
    std::vector<SimulatedPing> truth;
    std::vector<int8_t> samples = simulate(strongPings(rate, 3, 8, 31), &truth);
    const int32_t silence = 2 * rate;
    samples.insert(samples.begin(), static_cast<size_t>(silence), int8_t{0});
    Recording r(std::move(samples), 20 * rate);
    r.runUntil(11);
    r.stop();
    ASSERT_FALSE(r.reported().empty());
    for (const Reported& found : r.reported()) {
        const Ping& p = found.live.ping;
        const bool planted = std::any_of(truth.begin(), truth.end(), [&](const SimulatedPing& t) {
            return std::abs(p.start - (silence + t.start)) <= rate * 3 / 100;
        });
        EXPECT_TRUE(planted) << "a ping at " << p.start << ", " << p.snrDb << " dB, "
                             << (p.streamEnd - p.streamStart) * 1000 / rate << " ms";
    }
    size_t strong = 0;
    for (const Reported& found : r.reported()) strong += found.live.ping.snrDb >= 10;
    EXPECT_EQ(strong, truth.size());
    // Its times count from when the sound began, not from the silence.
    for (const Reported& found : r.reported()) {
        EXPECT_NEAR(found.live.clockSeconds, noon + static_cast<double>(found.live.ping.start) / rate, 0.1);
    }
}

TEST(LivePingSearch, NothingIsSearchedBeforeItBegins) {
    LivePingSearch search;
    std::vector<int8_t> loop(1000);
    EXPECT_FALSE(search.running());
    EXPECT_TRUE(search.look(loop, 500, {1, 1}).empty());
    EXPECT_TRUE(search.end(loop, 500, {1, 1}).empty());
}
