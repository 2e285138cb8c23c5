// "Find pings" on its own thread: the same pings as on the window thread,
// how far it got, and a stop that holds.
#include "analysis/ping_find_job.h"
#include "meteor_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Pings at a single peak SNR of 18 dB, with no list of the true pings asked for.
std::vector<int8_t> simulatedMinutes(double seconds, int pings) {
    MeteorSimOptions o;
    o.text = "QZ3RTW QZ7XK <";
    o.seconds = seconds;
    o.pings = pings;
    o.snrMin = o.snrMax = 18;
    o.seed = 31;
    return simulate(o, nullptr);
}

const PingSearch search{22050, 2000, 2000};

// Long enough that a stop comes well before the end.
const std::vector<int8_t>& tenMinutesOfNoise() {
    // Built once on first use and shared by both stop tests, so the ten minutes are simulated only
    // once.
    static const std::vector<int8_t> samples = simulatedMinutes(600, 0);
    return samples;
}

}  // namespace

TEST(PingFindJob, FindsWhatTheWindowThreadWouldAndSaysWhenItEnded) {
    const std::vector<int8_t> samples = simulatedMinutes(20, 4);
    std::atomic<int> ended{0};
    // The callback counts how often the job reports its end; each test expects exactly once.
    PingFindJob job(samples, search, [&ended] { ++ended; });
    const std::optional<std::vector<Ping>> found = job.result();
    ASSERT_TRUE(found);
    // The reference is the same search run directly on this thread, matched ping for ping by start
    // and text.
    const std::vector<Ping> expected = findPings(samples, search);
    ASSERT_EQ(found->size(), expected.size());
    ASSERT_GE(found->size(), 4u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*found)[i].start, expected[i].start);
        EXPECT_EQ((*found)[i].text, expected[i].text);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(job.searched(), 1.0);
}

TEST(PingFindJob, AStopEndsTheSearchWithNothing) {
    const std::vector<int8_t>& samples = tenMinutesOfNoise();
    std::atomic<int> ended{0};
    PingFindJob job(samples, search, [&ended] { ++ended; });
    while (job.searched() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The stop comes only after some progress is reported, so it lands mid-search: no result, yet
    // the end is still reported once.
    job.stop();
    EXPECT_LT(job.searched(), 1.0);
    EXPECT_FALSE(job.result());
    EXPECT_EQ(ended, 1);
}

TEST(PingFindJob, GoingAwayStopsIt) {
    const std::vector<int8_t>& samples = tenMinutesOfNoise();
    std::atomic<PingFindJob*> running{nullptr};
    std::atomic<double> searchedAtItsEnd{-1};
    {
        // The callback may run before `running` is set, hence the spin; -1 marks that it never
        // ran.
        PingFindJob job(samples, search, [&] {
            while (!running) std::this_thread::yield();
            searchedAtItsEnd = running.load()->searched();
        });
        running = &job;
        while (job.searched() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Leaving the block destroys the job, which must have reported its end by then, short of the
    // whole stream.
    EXPECT_GE(searchedAtItsEnd, 0.0) << "it had not ended";
    EXPECT_LT(searchedAtItsEnd, 1.0) << "it searched to the end";
}
