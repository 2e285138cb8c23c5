/*
 * Tests the meteor-scatter simulator at three levels. First come the library's signal functions
 * (amplitudeForSnr, simulate, planPings, MeteorSignal, writeSimulation), compared sample by
 * sample. Next come the band's added troubles: fading, a second station, crashes and a quiet
 * start. Last is the pingvale-sim program, run through runTool. Many tests simulate the same
 * options twice, once with one feature switched off, and subtract the two sample vectors; the
 * difference holds that feature alone only because each feature draws from its own random stream.
 * keyDown rebuilds the keyer's on/off pattern so that checks can be confined to keyed samples.
 */
#include "buffers/wav_file.h"
#include "meteor_sim.h"
#include "run_tool.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Only the text is set; every other field keeps its default, which the tool test below relies on
// being a rate of 22050 Hz.
MeteorSimOptions withText(const std::string& text = "QZ3RTW QZ7XK <") {
    MeteorSimOptions o;
    o.text = text;
    return o;
}

// One ping of a known SNR, loud enough against its noise to measure, never
// clipped: at 8000 Hz a noise of 20 puts 0 dB at an amplitude of 22.4.
MeteorSimOptions onePing() {
    // A fixed SNR, decay and tone with no offset make the single ping's truth predictable: 9 dB
    // over the 0 dB amplitude of 22.36 is about 63, inside the int8 range.
    MeteorSimOptions o = withText();
    o.rate = 8000;
    o.seconds = 3;
    o.speed = 1000;
    o.tone = 1000;
    o.pings = 1;
    o.snrMin = o.snrMax = 9;
    o.decayMinMs = o.decayMaxMs = 100;
    o.offsetHz = 0;
    o.noise = 20;
    o.seed = 99;
    return o;
}

// Where the program's keyer holds the key down, sample by sample.
std::vector<bool> keyDown(const MeteorSimOptions& o, size_t count) {
    // A fresh keyer is run over the text at the options' rate, speed and tone, with one nextUnit
    // call per sample, so the pattern counts from sample 0 just as the tests assume the simulated
    // file does.
    KeyerState k;
    loadTxText(k, o.text);
    k.unitSamples = keyerUnitSamples({o.rate, o.speed, o.tone});
    loadPattern(k);
    std::vector<bool> down(count);
    for (size_t i = 0; i < count; ++i) down[i] = nextUnit(k);
    return down;
}

// Runs the built PINGVALE_SIM executable with these arguments and returns its exit code, stdout
// and stderr.
ToolRun sim(const std::vector<std::string>& args) { return runTool(PINGVALE_SIM, args); }

}  // namespace

// Inverts the SNR rule: the tone's power a²/2 over the noise power in 2500 Hz, sigma² × 2500 /
// (rate/2). For example, 0 dB with sigma 10 at 22050 Hz gives a² = 2 × 100 × 2500 / 11025 ≈ 45.35,
// so a ≈ 6.7344, the fixed value checked last.
TEST(MeteorSim, AmplitudeFollowsTheSnrConvention) {
    struct Case {
        double snrDb, sigma;
        int32_t rate;
    };
    for (const Case c : std::initializer_list<Case>{{0, 10, 22050}, {6, 4, 8000}, {12, 7.5, 44100}, {-3, 30, 11025}}) {
        const double a = amplitudeForSnr(c.snrDb, c.sigma, c.rate);
        const double snr = (a * a / 2) / (c.sigma * c.sigma * 2500 / (c.rate / 2.0));
        EXPECT_NEAR(10 * std::log10(snr), c.snrDb, 1e-9) << c.snrDb;
    }
    EXPECT_NEAR(amplitudeForSnr(0, 10, 22050), 6.7344, 1e-4);
}

// The noise has its own random stream, so the file without pings is the
// file with them less the keyed tone: what is left is the ping alone.
TEST(MeteorSim, PingIsTheKeyedTextUnderItsTrailFromStartToZeroDb) {
    const MeteorSimOptions o = onePing();
    std::vector<SimulatedPing> truth;
    // truth receives one SimulatedPing for each planned ping.
    const std::vector<int8_t> with = simulate(o, &truth);
    // Same seed and options apart from the pings, so its noise is sample for sample the same.
    MeteorSimOptions none = o;
    none.pings = 0;
    const std::vector<int8_t> without = simulate(none);
    ASSERT_EQ(truth.size(), 1u);
    ASSERT_EQ(with.size(), without.size());
    const SimulatedPing& p = truth[0];
    const std::vector<bool> down = keyDown(o, with.size());

    std::vector<int> ping(with.size());
    for (size_t i = 0; i < with.size(); ++i) ping[i] = with[i] - without[i];
    // Nothing before the ping, and nothing while the key is up.
    for (size_t i = 0; i < ping.size(); ++i) {
        // Before p.start, or wherever the key is up, the difference must be exactly zero.
        if (static_cast<int64_t>(i) < p.start || !down[i]) {
            ASSERT_EQ(ping[i], 0) << i;
        }
    }
    // The loudest keyed sample: the peak amplitude, a sample's rounding apart.
    const auto largest = [&](int64_t from, int64_t to) {
        int most = 0;
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, static_cast<int64_t>(ping.size())); ++i)
            most = std::max(most, std::abs(ping[static_cast<size_t>(i)]));
        return most;
    };
    const double peak = amplitudeForSnr(9, 20, 8000);
    EXPECT_NEAR(p.amplitude, peak, 1e-9);
    EXPECT_NEAR(largest(p.start, p.end), peak, 2.0);
    // Round the end the amplitude has fallen to that of 0 dB (a unit each side).
    const int64_t unit = keyerUnitSamples({o.rate, o.speed, o.tone});
    // Near p.end the trail has decayed to the 0 dB amplitude, about 22.4 here, so the end marks
    // where the ping falls to 0 dB.
    EXPECT_NEAR(largest(p.end - unit, p.end + unit), amplitudeForSnr(0, 20, 8000), 2.5);
    EXPECT_EQ(p.toneHz, 1000);
    // truthLine gives start and end in ms, truncated (8 samples a ms at 8000 Hz), then the peak
    // SNR and the tone with one decimal each.
    EXPECT_EQ(truthLine(p, 8000), std::to_string(p.start / 8) + " " + std::to_string(p.end / 8) + " 9.0 1000.0");
}

// The same options must give the same samples twice. A MeteorSignal fed the planned pings must
// give them again in pieces of 1, 997 or 65536 samples, the last piece cut to what remains, so
// nothing depends on where a call to next ends. Another seed must change the samples.
TEST(MeteorSim, SameSeedSameSamplesInAnyPieces) {
    MeteorSimOptions o = withText();
    o.seconds = 5;
    o.perMinute = 60;
    const std::vector<int8_t> whole = simulate(o);
    EXPECT_EQ(simulate(o), whole);
    for (const int64_t piece : {1, 997, 65536}) {
        MeteorSignal signal(o, planPings(o));
        std::vector<int8_t> pieces(whole.size());
        for (int64_t at = 0; at < static_cast<int64_t>(whole.size()); at += piece)
            signal.next(pieces.data() + at, std::min<int64_t>(piece, static_cast<int64_t>(whole.size()) - at));
        EXPECT_EQ(pieces, whole) << piece;
    }
    o.seed = 2;
    EXPECT_NE(simulate(o), whole);
}

// With pings set, planPings must place exactly that many. Each start lies in the file and each end
// no later than its end. Starts lie a second apart, with one sample of slack. The SNR lies in
// snrMin..snrMax and the tone within offsetHz. The cases include one ping a second, a half-second
// file with one ping, and none.
TEST(MeteorSim, ExactlyNPingsAtLeastASecondApart) {
    struct Case {
        int32_t pings;
        double seconds;
    };
    for (const Case c : std::initializer_list<Case>{{60, 60}, {5, 6}, {1, 0.5}, {0, 10}, {40, 60}}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            MeteorSimOptions o = withText();
            o.pings = c.pings;
            o.seconds = c.seconds;
            o.seed = seed;
            const std::vector<SimulatedPing> pings = planPings(o);
            ASSERT_EQ(static_cast<int32_t>(pings.size()), c.pings) << c.pings << " in " << c.seconds;
            for (size_t i = 0; i < pings.size(); ++i) {
                EXPECT_GE(pings[i].start, 0);
                EXPECT_LT(pings[i].start, simSampleCount(o));
                EXPECT_LE(pings[i].end, simSampleCount(o));
                if (i > 0) {
                    EXPECT_GE(pings[i].start - pings[i - 1].start, o.rate - 1);
                }
                EXPECT_GE(pings[i].peakSnrDb, o.snrMin);
                EXPECT_LE(pings[i].peakSnrDb, o.snrMax);
                EXPECT_LE(std::abs(pings[i].toneHz - o.tone), o.offsetHz);
            }
        }
    }
}

TEST(MeteorSim, PoissonPingsComeAtTheirMeanRate) {
    MeteorSimOptions o = withText();
    o.perMinute = 30;
    // The counts are summed over 40 seeds; 40 × 30 per minute = 1200 expected implies a default
    // length of 60 s each.
    size_t count = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        o.seed = seed;
        count += planPings(o).size();
    }
    // 1200 expected; a Poisson count that large stays within 10 % (three deviations).
    EXPECT_NEAR(static_cast<double>(count), 1200, 105);
    // A rate of 0 gives no pings at all.
    o.perMinute = 0;
    EXPECT_TRUE(planPings(o).empty());
}

// The WAV must be byte for byte what wavFileBytes makes of simulate's samples and must load back
// unchanged through loadWavFile. The truth file holds one truthLine per ping, in order. Success
// returns an empty string.
TEST(MeteorSim, FileWrittenInPiecesIsTheSimulationAndOpens) {
    TempDir dir;
    MeteorSimOptions o = withText();
    o.seconds = 4.5;
    o.rate = 11025;
    o.perMinute = 40;
    std::vector<SimulatedPing> pings;
    ASSERT_EQ(writeSimulation(o, dir / "a.wav", dir / "a.txt", &pings), "");
    const std::vector<int8_t> samples = simulate(o);
    EXPECT_EQ(readFile(dir / "a.wav"), wavFileBytes(samples.data(), static_cast<int32_t>(samples.size()), o.rate));
    SampleBuffer b;
    ASSERT_EQ(loadWavFile(dir / "a.wav", o.rate, 1000000, b), "");
    ASSERT_EQ(b.length, static_cast<int32_t>(samples.size()));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), b.data.get()));

    std::istringstream lines(readFile(dir / "a.txt"));
    size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        ASSERT_LT(n, pings.size());
        EXPECT_EQ(line, truthLine(pings[n], o.rate));
    }
    EXPECT_EQ(n, pings.size());
    EXPECT_FALSE(pings.empty());
    // An output path in a missing directory fails with "cannot create" and the path, here with no
    // truth file asked for.
    EXPECT_EQ(writeSimulation(o, dir / "none" / "a.wav", std::nullopt), "cannot create " + (dir / "none" / "a.wav").string());
}

// The band's troubles, each on its own random stream: the file with one of
// them less the file without it is that trouble alone.
std::vector<int> difference(const MeteorSimOptions& with, const MeteorSimOptions& without) {
    const std::vector<int8_t> a = simulate(with);
    const std::vector<int8_t> b = simulate(without);
    std::vector<int> d(a.size());
    // Differences are kept as int, so two int8 samples of opposite sign cannot overflow.
    for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

// The largest |sample| while the key is down in each stretch of `step`
// samples that holds some keying.
std::vector<int> keyedPeaks(const std::vector<int>& d, const std::vector<bool>& down, int64_t from, int64_t to,
                            int64_t step) {
    // A stretch that would run past `to` is dropped. A stretch with fewer than 16 keyed samples
    // adds no entry, so key-up gaps do not look like fading holes. d and down must cover [from,
    // to).
    std::vector<int> out;
    for (int64_t at = from; at + step <= to; at += step) {
        int most = 0, keyed = 0;
        for (int64_t i = at; i < at + step; ++i) {
            if (!down[static_cast<size_t>(i)]) continue;
            ++keyed;
            most = std::max(most, std::abs(d[static_cast<size_t>(i)]));
        }
        if (keyed >= 16) out.push_back(most);
    }
    return out;
}

// A 3000 ms trail keeps the 20 dB ping nearly level over the half second examined, so the 4 Hz
// fading is the main change. The reported fadeDepth must lie in 0.5..0.8.
TEST(MeteorSimBand, FadingBeatsTheTrailAtItsRateWithDeepHoles) {
    MeteorSimOptions o = onePing();
    o.decayMinMs = o.decayMaxMs = 3000;
    o.snrMin = o.snrMax = 20;
    o.seconds = 4;
    o.noise = 5;
    o.fadeHz = 4;
    MeteorSimOptions none = o;
    none.pings = 0;
    std::vector<SimulatedPing> truth;
    simulate(o, &truth);
    ASSERT_EQ(truth.size(), 1u);
    EXPECT_GE(truth[0].fadeDepth, 0.5);
    EXPECT_LE(truth[0].fadeDepth, 0.8);
    // Half a second of the ping in stretches of 10 ms: two holes and two
    // crests, the holes at least 9 dB under the crests.
    const std::vector<bool> down = keyDown(o, static_cast<size_t>(simSampleCount(o)));
    // 800 to 4800 samples after the start at 8000 Hz spans 0.1 s to 0.6 s: 50 stretches of 80
    // samples.
    const std::vector<int> p = keyedPeaks(difference(o, none), down, truth[0].start + 800, truth[0].start + 4800, 80);
    const auto [low, high] = std::minmax_element(p.begin(), p.end());
    // A ratio of 2.8 is about 8.9 dB in amplitude, since 20·log10(2.8) ≈ 8.9.
    EXPECT_LT(*low * 2.8, *high);
    int crossings = 0;
    const double middle = (*low + *high) / 2.0;
    // Counts changes of side about the midpoint; 4 Hz over 0.5 s is two cycles, so four crossings,
    // give or take one.
    for (size_t i = 1; i < p.size(); ++i) crossings += (p[i - 1] < middle) != (p[i] < middle);
    EXPECT_NEAR(crossings, 4, 1);
    // Without fading the same ping holds its level.
    o.fadeHz = 0;
    const std::vector<int> steady =
        keyedPeaks(difference(o, none), down, truth[0].start + 800, truth[0].start + 4800, 80);
    const auto [sl, sh] = std::minmax_element(steady.begin(), steady.end());
    // Without fading, the weakest stretch must stay above 70 % of the strongest.
    EXPECT_GT(*sl * 10, *sh * 7);
}

// The steady second station (qrmSnrDb set, no per-minute rate) is isolated by subtracting a file
// without qrmSnrDb. It must be zero wherever its own keyer is up and must peak at the 9 dB
// amplitude.
TEST(MeteorSimBand, SteadySecondStationKeysItsTextAtItsToneAllTheTime) {
    MeteorSimOptions o = onePing();
    o.pings = 0;
    o.qrmSnrDb = 9;
    o.qrmOffsetHz = -400;
    o.qrmSpeed = 500;
    MeteorSimOptions none = o;
    none.qrmSnrDb.reset();
    const std::vector<int> d = difference(o, none);
    // The second station's keyer uses its text and its speed of 500 at the same rate.
    MeteorSimOptions keyer = o;
    keyer.text = o.qrmText;
    keyer.speed = 500;
    const std::vector<bool> down = keyDown(keyer, d.size());
    const double amplitude = amplitudeForSnr(9, 20, 8000);
    int most = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        if (!down[i]) {
            ASSERT_EQ(d[i], 0) << i;
        }
        most = std::max(most, std::abs(d[i]));
    }
    EXPECT_NEAR(most, amplitude, 2.5);
    // Its tone: 600 Hz, a period of 13.3 samples, zero crossings 6.67 apart.
    int crossings = 0;
    // Only sign changes between two keyed samples count, so key edges add no crossings.
    // keyed/crossings is then the number of samples per half period.
    for (size_t i = 1; i < 8000; ++i) crossings += down[i] && down[i - 1] && (d[i - 1] < 0) != (d[i] < 0);
    int keyed = 0;
    for (size_t i = 1; i < 8000; ++i) keyed += down[i] && down[i - 1];
    EXPECT_NEAR(static_cast<double>(keyed) / crossings, 8000 / 1200.0, 0.4);
}

// With qrmPerMinute set, the second station comes in pings of its own, marked by a nonzero station
// and merged in start order. Its tone is tone + qrmOffsetHz (2000 + 500 = 2500 with the default
// tone) within offsetHz, and its peak SNR lies within 8 dB below qrmSnrDb.
TEST(MeteorSimBand, SecondStationInPingsOfItsOwnAtItsTone) {
    MeteorSimOptions o = withText();
    o.seconds = 120;
    o.qrmSnrDb = 14;
    o.qrmPerMinute = 20;
    o.qrmOffsetHz = 500;
    o.snrMin = 4;
    o.snrMax = 12;
    const std::vector<SimulatedPing> pings = planPings(o);
    MeteorSimOptions alone = o;
    alone.qrmSnrDb.reset();
    const std::vector<SimulatedPing> wanted = planPings(alone);
    int second = 0;
    for (size_t i = 0; i < pings.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(pings[i - 1].start, pings[i].start);
        }
        if (pings[i].station == 0) continue;
        ++second;
        EXPECT_LE(std::abs(pings[i].toneHz - 2500), o.offsetHz);
        EXPECT_GE(pings[i].peakSnrDb, 14 - 8);
        EXPECT_LE(pings[i].peakSnrDb, 14);
    }
    // Its pings are added; the wanted station's stay as they were.
    EXPECT_EQ(pings.size() - static_cast<size_t>(second), wanted.size());
    // 120 s at 20 per minute gives 40 expected, give or take 20.
    EXPECT_NEAR(second, 40, 20);
}

TEST(MeteorSimBand, CrashesAreShortWidebandBurstsAtTheirRate) {
    MeteorSimOptions o = withText();
    o.seconds = 60;
    o.pings = 0;
    o.crashesPerMinute = 60;
    MeteorSimOptions none = o;
    none.crashesPerMinute = 0;
    const std::vector<int> d = difference(o, none);
    // Bursts: runs of changed samples, those closer than 25 ms one; now and
    // then two crashes come that close.
    std::vector<int64_t> lengths;
    // Starting a whole rate before sample 0 makes the first changed sample always open a burst.
    int64_t last = -o.rate;
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == 0) continue;
        const auto n = static_cast<int64_t>(i);
        // A gap of over rate/40 samples (551 at 22050 Hz, about 25 ms) starts a new burst.
        if (n - last > o.rate / 40) lengths.push_back(0);
        // Adds the distance from the last changed sample, so a burst spans its first to its last
        // changed sample with any zero samples inside included; an adjacent sample adds 1.
        lengths.back() += n - std::max(last, n - 1);
        last = n;
    }
    EXPECT_NEAR(static_cast<double>(lengths.size()), 60, 25);
    // At most two bursts may run over 3 % of the rate, 661 samples or 30 ms.
    EXPECT_LE(std::count_if(lengths.begin(), lengths.end(), [&](int64_t n) { return n > o.rate * 3 / 100; }), 2);
    // Loud: far above the noise of 10 steps.
    EXPECT_GT(*std::max_element(d.begin(), d.end()), 60);
}

// 1500 ms at 22050 Hz is 33075 samples of exact zeros. After them the file must equal the one with
// no quiet start, so the silence does not shift the noise stream. Pings, counted or Poisson, must
// start no earlier than its end.
TEST(MeteorSimBand, QuietStartIsDigitalSilenceThenTheSameNoise) {
    MeteorSimOptions o = withText();
    o.seconds = 5;
    o.pings = 0;
    o.quietMs = 1500;
    MeteorSimOptions none = o;
    none.quietMs = 0;
    const std::vector<int8_t> a = simulate(o);
    const std::vector<int8_t> b = simulate(none);
    const auto quiet = static_cast<size_t>(quietSamples(o));
    EXPECT_EQ(quiet, 33075u);
    EXPECT_TRUE(std::all_of(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(quiet), [](int8_t v) { return v == 0; }));
    EXPECT_TRUE(std::equal(a.begin() + static_cast<std::ptrdiff_t>(quiet), a.end(), b.begin() + static_cast<std::ptrdiff_t>(quiet)));
    // Pings come after it, Poisson or counted.
    o.pings = 3;
    for (const SimulatedPing& p : planPings(o)) EXPECT_GE(p.start, static_cast<int64_t>(quiet));
    // Clearing the count makes planPings fall back to the Poisson process at perMinute.
    o.pings.reset();
    o.perMinute = 120;
    for (const SimulatedPing& p : planPings(o)) EXPECT_GE(p.start, static_cast<int64_t>(quiet));
}

// The tool prints one summary line and writes the same samples and truth lines that simulate and
// planPings give for the matching options at the default 22050 Hz.
TEST(MeteorSimTool, WritesTheFileTheTruthAndTheSeed) {
    TempDir dir;
    const std::vector<std::string> args{(dir / "a.wav").string(), "--text", "CQ QZ7XK <", "--seconds", "3",
                                        "--pings", "2", "--seed", "42", "--truth", (dir / "a.txt").string()};
    const ToolRun run = sim(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, (dir / "a.wav").string() + ": 3 s at 22050 Hz, 2 pings, seed 42\n");
    MeteorSimOptions o = withText("CQ QZ7XK <");
    o.seconds = 3;
    o.pings = 2;
    o.seed = 42;
    const std::vector<int8_t> samples = simulate(o);
    EXPECT_EQ(readFile(dir / "a.wav"), wavFileBytes(samples.data(), static_cast<int32_t>(samples.size()), 22050));
    std::string truth;
    for (const SimulatedPing& p : planPings(o)) truth += truthLine(p, 22050) + "\n";
    EXPECT_EQ(readFile(dir / "a.txt"), truth);
    // Without a seed each run draws its own, and says which.
    const ToolRun drawn = sim({(dir / "b.wav").string(), "--text", "CQ <", "--seconds", "1"});
    EXPECT_EQ(drawn.exitCode, 0);
    EXPECT_NE(drawn.out.find(", seed "), std::string::npos);
}

TEST(MeteorSimTool, BadValuesGiveOneLineAndExitCode2) {
    TempDir dir;
    const std::string out = (dir / "a.wav").string();
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // 90 characters, one over the 89 that the tool allows.
    const std::string longText(90, 'E');
    // Each bad command line must give exit code 2, nothing on stdout and exactly one newline on
    // stderr holding the phrase. A 3000 Hz tone plus a 1000 Hz offset at 8000 Hz reaches half the
    // rate. Six pings a second apart do not fit in the 5 s left after a 5000 ms quiet start in a
    // 10 s file.
    for (const Case& c : std::vector<Case>{
             {{out}, "--text is needed"},
             {{out, "--text", "<"}, "nothing to key"},
             {{out, "--text", longText}, "at most 89 characters"},
             {{out, "--text", "CQ", "--rate", "7999"}, "--rate must lie within 8000..192000"},
             {{out, "--text", "CQ", "--rate", "fast"}, "--rate needs a whole number"},
             {{out, "--text", "CQ", "--seconds", "0"}, "--seconds must lie above 0"},
             {{out, "--text", "CQ", "--seconds", "3601"}, "--seconds must lie above 0"},
             {{out, "--text", "CQ", "--speed", "49"}, "--speed must lie within 50..20000"},
             {{out, "--text", "CQ", "--tone", "3001"}, "--tone must lie within 100..3000"},
             {{out, "--text", "CQ", "--pings", "61"}, "--pings must lie within"},
             {{out, "--text", "CQ", "--pings", "-1"}, "--pings must lie within"},
             {{out, "--text", "CQ", "--per-minute", "601"}, "--per-minute must lie within 0..600"},
             {{out, "--text", "CQ", "--snr-min", "10", "--snr-max", "5"}, "--snr-min must not lie above --snr-max"},
             {{out, "--text", "CQ", "--snr-max", "61"}, "must lie within -30..60"},
             {{out, "--text", "CQ", "--decay-min", "0.5"}, "must lie within 1..10000"},
             {{out, "--text", "CQ", "--decay-min", "300", "--decay-max", "20"}, "--decay-min must not lie above"},
             {{out, "--text", "CQ", "--offset", "1001"}, "--offset must lie within 0..1000"},
             {{out, "--text", "CQ", "--rate", "8000", "--tone", "3000", "--offset", "1000"}, "below half of --rate"},
             {{out, "--text", "CQ", "--noise", "0"}, "--noise must lie within 0.1..60"},
             {{out, "--text", "CQ", "--noise", "nan"}, "--noise must lie within"},
             {{out, "--text", "CQ", "--seed", "-1"}, "--seed needs a whole number"},
             {{out, "--text", "CQ", "--colour", "1"}, "unknown option --colour"},
             {{out, "--text"}, "--text needs a value"},
             {{out, out, "--text", "CQ"}, "only one OUT.wav"},
             {{"--text", "CQ"}, "no OUT.wav given"},
             {{(dir / "none" / "a.wav").string(), "--text", "CQ"}, "cannot create"},
             {{out, "--text", "CQ", "--fade-hz", "51"}, "--fade-hz must lie within 0..50"},
             {{out, "--text", "CQ", "--crashes", "-1"}, "--crashes must lie within 0..600"},
             {{out, "--text", "CQ", "--quiet-ms", "60000"}, "--quiet-ms must lie within"},
             {{out, "--text", "CQ", "--seconds", "10", "--quiet-ms", "5000", "--pings", "6"}, "after --quiet-ms"},
             {{out, "--text", "CQ", "--qrm-snr", "61"}, "--qrm-snr must lie within -30..60"},
             {{out, "--text", "CQ", "--qrm-snr", "10", "--qrm-text", "<"}, "--qrm-text needs something to key"},
             {{out, "--text", "CQ", "--qrm-snr", "10", "--qrm-offset", "-1001"}, "--qrm-offset must lie within"},
             {{out, "--text", "CQ", "--qrm-snr", "10", "--rate", "8000", "--tone", "3000", "--qrm-offset", "1000"},
              "--tone + --qrm-offset"},
             {{out, "--text", "CQ", "--qrm-snr", "10", "--qrm-speed", "20001"}, "--qrm-speed must lie within"},
             {{out, "--text", "CQ", "--qrm-snr", "10", "--qrm-per-minute", "-2"}, "--qrm-per-minute must lie within"},
         }) {
        const ToolRun run = sim(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.error << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Each option's help entry must name its range and its default, and the SNR formula must appear
// somewhere in the help.
TEST(MeteorSimTool, HelpGivesEveryOptionWithItsDefaultAndRange) {
    const ToolRun run = sim({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    struct Case {
        const char* option;
        const char* range;
        const char* fallback;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"--rate HZ", "8000..192000", "(default 22050)"},
             {"--seconds S", "up to 3600", "(default 60)"},
             {"--speed LPM", "50..20000", "(default 2000)"},
             {"--tone HZ", "100..3000", "(default 2000)"},
             {"--pings N", "one per second of the file", "(default: a Poisson process)"},
             {"--per-minute R", "0..600", "(default 10)"},
             {"--snr-min DB", "-30..60", "(default 0)"},
             {"--snr-max DB", "-30..60", "(default 20)"},
             {"--decay-min MS", "1..10000", "(default 20)"},
             {"--decay-max MS", "1..10000", "(default 1000)"},
             {"--offset HZ", "0..1000", "(default 100)"},
             {"--noise SIGMA", "0.1..60", "(default 10)"},
             {"--seed S", "0..18446744073709551615", "(default: from the clock)"},
             {"--text TEXT", "89 characters", "(needed)"},
             {"--truth FILE", "start_ms end_ms peak_snr_db tone_hz", ""},
             {"--fade-hz HZ", "0..50", "(default 0: none)"},
             {"--qrm-snr DB", "-30..60", "(default: none)"},
             {"--qrm-offset HZ", "-1000..1000", "(default 300)"},
             {"--qrm-text TEXT", "89 characters", "(default \"QZ5QRM QZ5QRM TEST <\")"},
             {"--qrm-speed LPM", "50..20000", "(default: --speed)"},
             {"--qrm-per-minute R", "0..600", "(default: steady)"},
             {"--crashes N", "0..600", "(default 0)"},
             {"--quiet-ms MS", "the file's length", "(default 0)"},
         }) {
        const size_t at = run.out.find("  " + std::string(c.option));
        ASSERT_NE(at, std::string::npos) << c.option;
        // The option's description runs to the next option.
        const std::string entry = run.out.substr(at, run.out.find("\n  --", at + 1) - at);
        EXPECT_NE(entry.find(c.range), std::string::npos) << entry;
        EXPECT_NE(entry.find(c.fallback), std::string::npos) << entry;
    }
    EXPECT_NE(run.out.find("(A^2/2) / (SIGMA^2 x 2500 / (rate/2))"), std::string::npos);
}
