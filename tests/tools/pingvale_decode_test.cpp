/*
 * Tests the pingvale-decode program, run through runDecodeTool, with three fixtures, each in its
 * own TempDir. DecodeToolTest writes a keyed 8000 Hz WAV and checks whole-file decoding, block
 * decoding, wrapped-block decoding, other libsndfile formats and error paths. Each failure must
 * give exit code 2 and nothing on stdout. DecodePingsTest writes a simulated file through
 * writeSimulation, keeps the ping truth, and checks the --pings search line by line against it.
 * DecodeExchangeTest reuses that setup with a longer file carrying calls and a report, and checks
 * the closing "heard:" line.
 */
#include "buffers/wav_file.h"
#include "meteor_sim.h"
#include "run_tool.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"
#include "support/test_signals.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sstream>

namespace {

class DecodeToolTest : public ::testing::Test {
protected:
    // Every test starts from this file. The write is checked with EXPECT, so a failed write still
    // lets the test go on and fail at decoding.
    DecodeToolTest() {
        samples = keyedSamples({8000, 1000, 1000, 100, 0}, "CQ DE QZ3RTW", 400, 1000);
        EXPECT_TRUE(writeWavFile(file(), samples.data(), static_cast<int32_t>(samples.size()), 8000));
    }
    std::string file() const { return (dir / "ping.wav").string(); }
    // Speed, frequency and width are fixed, and the extra arguments follow them.
    ToolRun decode(std::vector<std::string> extra) {
        std::vector<std::string> args{file(), "--speed", "1000", "--freq", "1000", "--width", "500"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runDecodeTool(args);
    }

    TempDir dir;
    std::vector<int8_t> samples;
};

}  // namespace

// The last character comes out as "~", the mark of a character no gap has closed, since the keying
// runs right up to the file's end. With --elements, the second line begins with the element
// string.
TEST_F(DecodeToolTest, DecodesTheWholeFileAndShowsTheElements) {
    ToolRun run = decode({"--rate", "8000"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "[CQ DE QZ3RT~]\n");

    run = decode({"--rate", "8000", "--elements"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "[CQ DE QZ3RT~]\n");
    // Only the first 12 characters of the element line are compared.
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, 12), "-.-.!--.-!!-");
}

TEST_F(DecodeToolTest, ResampledToTheGivenRate) {
    // The default rate of 22050 holds each sample about 2.76 times.
    EXPECT_EQ(decode({}).out, "[CQ DE QZ3RT~]\n");
}

TEST_F(DecodeToolTest, BlockAndWrappedBlock) {
    // The dot length in samples that the block arithmetic below uses.
    const int32_t dot = 48;
    // "CQ" lasts 400 + (11 + 3 + 13) dots and the word gap 7 more. A block
    // that ends in the gap leaves the Q unclosed; one that ends just after
    // the D has begun closes it.
    EXPECT_EQ(decode({"--rate", "8000", "--to", std::to_string(400 + 30 * dot)}).out, "[C~]\n");
    // 400 + 36 dots lies 2 dots into the D, after the gap has closed "CQ ".
    const std::string end = std::to_string(400 + 36 * dot);
    EXPECT_EQ(decode({"--rate", "8000", "--to", end}).out, "[CQ ]\n");
    // Wrapped: the tail of the file, then its start up to the end of "CQ".
    const std::string from = std::to_string(samples.size() - 500);
    EXPECT_EQ(decode({"--rate", "8000", "--from", from, "--to", end}).out, "[CQ ]\n");
    // --from equal to --to is an empty block, so the output is brackets with nothing inside.
    EXPECT_EQ(decode({"--rate", "8000", "--from", "5", "--to", "5"}).out, "[]\n");
}

TEST_F(DecodeToolTest, FaultsGiveOneLineAndExitCode2) {
    // A header beginning RIFX, which the loader must refuse.
    writeFile(dir / "bad.wav", "RIFX0000WAVEfmt ");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Covers a missing file, a directory, /dev/null, option values that are missing, malformed or
    // out of range, a block start past the file, and no file at all.
    for (const Case& c : std::initializer_list<Case>{
             {{(dir / "bad.wav").string()}, "Invalid header in WAV file !"},
             {{(dir / "none.wav").string()}, "Cannot open WAV file !"},
             {{file(), "--speed"}, "--speed needs a value"},
             {{file(), "--speed", "fast"}, "--speed needs a whole number"},
             {{file(), "--colour", "1"}, "unknown option --colour"},
             {{file(), "--colour"}, "unknown option --colour"},
             {{file(), "-x"}, "unknown option -x"},
             {{file(), "--rate", "2147483647"}, "--rate must lie within 8000..192000"},
             {{file(), "--rate", "7999"}, "--rate must lie within 8000..192000"},
             {{file(), "--period", "5"}, "--period must lie within 10..60000"},
             {{dir.path().string()}, "Cannot open WAV file !"},
             {{"/dev/null"}, "Only regular files can be opened as WAV files !"},
             {{file(), "--from", "999999999"}, "must lie within"},
             {{}, "no file given"},
         }) {
        const ToolRun run = runDecodeTool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

TEST_F(DecodeToolTest, OtherProgramsFilesDecodeToTheSameText) {
    struct Format {
        const char* file;
        int format;
    };
    for (const Format& f : std::initializer_list<Format>{
             {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
             {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
         }) {
        SCOPED_TRACE(f.file);
        // The test samples are written through libsndfile as two-channel 8000 Hz files in each
        // format, and their decode must match the 8-bit WAV's exactly.
        ASSERT_TRUE(writeSound(dir / f.file, f.format, 2, 8000, samples.size(), inEveryChannel(samples)));
        const ToolRun run = runDecodeTool(
            {(dir / f.file).string(), "--rate", "8000", "--speed", "1000", "--freq", "1000", "--width", "500"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "[CQ DE QZ3RT~]\n");
    }
}

// A file neither the 8-bit loader nor libsndfile reads: both reasons, on
// the error's one line.
TEST_F(DecodeToolTest, UnreadableFilesGiveBothReasonsOnOneLine) {
    ASSERT_TRUE(writeSound(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, samples.size(),
                           inEveryChannel(samples)));
    const std::string flac = readFile(dir / "whole.flac");
    // Half of a valid FLAC file, then a line of text saved under a .wav name.
    writeFile(dir / "truncated.flac", flac.substr(0, flac.size() / 2));
    writeFile(dir / "notes.wav", "QZ3RTW 26 26 R\n");
    for (const char* name : {"truncated.flac", "notes.wav"}) {
        SCOPED_TRACE(name);
        const ToolRun run = runDecodeTool({(dir / name).string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // The error must begin with the program name, the path and the 8-bit loader's reason. It
        // must go on past that, and it must end in its only newline.
        const std::string start = "pingvale-decode: " + (dir / name).string() + ": Invalid header in WAV file ! ";
        EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
        EXPECT_GT(run.err.size(), start.size() + 1) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

TEST_F(DecodeToolTest, HelpDescribesEveryOption) {
    const ToolRun run = runDecodeTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // "8-bit mono" is looked for as a phrase, not as an option.
    for (const char* option : {"--rate", "--period", "--speed", "--freq", "--width", "--from", "--to",
                               "--elements", "8-bit mono"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(DecodeToolTest, FileIsCutAtThePeriodAsOpenDoes) {
    // 12 s of silence: 96000 samples at 8000 Hz.
    std::vector<int8_t> long12s(8000 * 12, 0);
    ASSERT_TRUE(writeWavFile(dir / "long.wav", long12s.data(), static_cast<int32_t>(long12s.size()), 8000));
    const std::string longFile = (dir / "long.wav").string();
    // A 10 s period keeps 80000 samples, so --to 90000 lies beyond them and is refused, naming
    // that count. With the 60 s default all 96000 samples stay, and 90000 is accepted.
    ToolRun run = runDecodeTool({longFile, "--rate", "8000", "--period", "10", "--to", "90000"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the file's 80000 samples"), std::string::npos) << run.err;
    run = runDecodeTool({longFile, "--rate", "8000", "--to", "90000"});  // 60 s by default
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(DecodeToolTest, DataLengthBeyondTheFileDecodesTheSamplesPresent) {
    std::string bytes = readFile(file());
    // Four header bytes at offset 42 are overwritten with 0xff; decoding must still read the
    // samples present and give the full text.
    bytes.replace(42, 4, "\xff\xff\xff\xff");
    writeFile(dir / "streamed.wav", bytes);
    const ToolRun run = runDecodeTool({(dir / "streamed.wav").string(), "--rate", "8000", "--speed", "1000",
                                       "--freq", "1000", "--width", "500"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "[CQ DE QZ3RT~]\n");
}

// The usage line the manual and the README print is the tool's own, so an
// option added to the tool cannot be missing from them.
TEST(DecodeToolDocuments, ShowTheToolsOwnUsageLine) {
    const ToolRun run = runDecodeTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    const std::string prefix = "Usage: ";
    ASSERT_EQ(run.out.substr(0, prefix.size()), prefix);
    // The usage line is the help's first line without "Usage: ", and each document must hold it
    // followed by a newline.
    const std::string usage = run.out.substr(prefix.size(), run.out.find('\n') - prefix.size());
    for (const char* document : {"manual/index.html", "README.md"}) {
        const std::string text = readFile(std::filesystem::path(PINGVALE_SOURCE_DIR) / document);
        ASSERT_FALSE(text.empty()) << document;
        EXPECT_NE(text.find(usage + "\n"), std::string::npos) << document << " lacks: " << usage;
    }
}

namespace {

// A minute's stretch with pings at known times, as pingvale-sim writes it.
class DecodePingsTest : public ::testing::Test {
protected:
    // 12 s at 11025 Hz with four pings of 12..18 dB, 200 ms trails and seed 8. truth keeps their
    // planned times.
    DecodePingsTest() {
        sim.text = "QZ3RTW QZ7XK <";
        sim.rate = 11025;
        sim.seconds = 12;
        sim.pings = 4;
        sim.snrMin = 12;
        sim.snrMax = 18;
        sim.decayMinMs = sim.decayMaxMs = 200;
        sim.seed = 8;
        EXPECT_EQ(writeSimulation(sim, file(), std::nullopt, &truth), "");
    }
    std::string file() const { return (dir / "pings.wav").string(); }
    ToolRun pings(std::vector<std::string> extra) {
        // "--rate 11025" comes before any extra arguments.
        std::vector<std::string> args{file(), "--pings", "--rate", "11025"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runDecodeTool(args);
    }
    struct Line {
        long startMs, endMs;
        double snrDb, toneHz;
        int speed;
        std::string text;
    };
    // Each output line is parsed as start_ms end_ms snr_db tone_hz speed, then the text with its
    // leading spaces skipped. A line that does not parse fails the test but is still kept.
    static std::vector<Line> lines(const std::string& out) {
        std::vector<Line> parsed;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            Line l;
            std::istringstream fields(line);
            fields >> l.startMs >> l.endMs >> l.snrDb >> l.toneHz >> l.speed;
            EXPECT_FALSE(fields.fail()) << line;
            std::getline(fields >> std::ws, l.text);
            parsed.push_back(l);
        }
        return parsed;
    }
    // Converts samples to whole ms, truncated; 11025 samples give 1000.
    long ms(int64_t samples) const { return static_cast<long>(samples * 1000 / sim.rate); }

    TempDir dir;
    MeteorSimOptions sim;
    std::vector<SimulatedPing> truth;
};

}  // namespace

TEST_F(DecodePingsTest, OneLinePerPingInTimeOrder) {
    const ToolRun run = pings({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Line> found = lines(run.out);
    ASSERT_EQ(found.size(), truth.size()) << run.out;
    for (size_t i = 0; i < found.size(); ++i) {
        // Tolerances are 30 ms on the start, 100 ms on the end, 2.5 dB and 15 Hz. Each ping must
        // carry text and must start after the previous one ends.
        EXPECT_NEAR(found[i].startMs, ms(truth[i].start), 30) << run.out;
        EXPECT_NEAR(found[i].endMs, ms(truth[i].end), 100) << run.out;
        EXPECT_NEAR(found[i].snrDb, truth[i].peakSnrDb, 2.5) << run.out;
        EXPECT_NEAR(found[i].toneHz, truth[i].toneHz, 15) << run.out;
        // The keyer's dot of 33 samples: a hair faster than 2000 lpm.
        EXPECT_NEAR(found[i].speed, 2004, 3) << run.out;
        EXPECT_FALSE(found[i].text.empty());
        if (i > 0) {
            EXPECT_GT(found[i].startMs, found[i - 1].endMs);
        }
    }
}

TEST_F(DecodePingsTest, SearchesTheBlockRoundTheEndToo) {
    // A block that holds only the second ping.
    const int64_t from = truth[1].start - sim.rate / 4, to = truth[1].end + sim.rate / 2;
    std::vector<Line> found = lines(pings({"--from", std::to_string(from), "--to", std::to_string(to)}).out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].startMs, ms(truth[1].start), 30);
    // Wrapped round the end, from just before the last ping to just after the
    // first: the last comes first, as a recording would have heard them.
    const int64_t tail = truth.back().start - sim.rate / 4, head = truth.front().end + sim.rate / 2;
    found = lines(pings({"--from", std::to_string(tail), "--to", std::to_string(head)}).out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].startMs, ms(truth.back().start), 30);
    EXPECT_NEAR(found[1].startMs, ms(truth.front().start), 30);
    // An empty block finds no pings.
    EXPECT_TRUE(lines(pings({"--from", "100", "--to", "100"}).out).empty());
}

TEST_F(DecodePingsTest, SearchThatCannotWorkIsRefused) {
    // A frequency of 200 or 5400 Hz, or a speed of 20000 lpm, must each be refused with the same
    // message.
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
             {"--freq", "200"}, {"--freq", "5400"}, {"--speed", "20000"}}) {
        const ToolRun run = pings(extra);
        EXPECT_EQ(run.exitCode, 2) << extra[1];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("needs --freq within"), std::string::npos) << run.err;
    }
}

TEST_F(DecodePingsTest, HelpDescribesIt) {
    const ToolRun run = runDecodeTool({"--help"});
    EXPECT_NE(run.out.find("[--pings"), std::string::npos);
    // The help must name the output columns, the speed range and 2500 Hz.
    for (const char* words : {"--pings", "start_ms end_ms snr_db tone_hz speed_lpm text", "1000..20000 lpm", "2500 Hz"}) {
        EXPECT_NE(run.out.find(words), std::string::npos) << words;
    }
}

namespace {

// Strong pings of the other station sending calls and report all the time.
class DecodeExchangeTest : public DecodePingsTest {
protected:
    // The base constructor has already written pings.wav; this one overwrites it with 20 s at
    // 22050 Hz, five pings of 12..16 dB, 500 ms trails and seed 21.
    DecodeExchangeTest() {
        sim.text = "QZ7XKQZ3RTW383838 <";
        sim.rate = 22050;
        sim.seconds = 20;
        sim.pings = 5;
        sim.snrMin = 12;
        sim.snrMax = 16;
        sim.decayMinMs = sim.decayMaxMs = 500;
        sim.seed = 21;
        EXPECT_EQ(writeSimulation(sim, file(), std::nullopt, &truth), "");
    }
    ToolRun heard(std::vector<std::string> extra) {
        // No --rate is given here, so the decoder's default rate applies.
        std::vector<std::string> args{file(), "--pings"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runDecodeTool(args);
    }
    // Returns the last line without its trailing newlines. For example, with "heard:\n", end is 5
    // and rfind finds nothing (npos). The start npos + 1 wraps to 0 and the length 5 − npos wraps
    // to 6, giving "heard:".
    static std::string lastLine(const std::string& out) {
        const size_t end = out.find_last_not_of('\n');
        return out.substr(out.rfind('\n', end) + 1, end - out.rfind('\n', end));
    }
};

}  // namespace

TEST_F(DecodeExchangeTest, OneLineOfWhatThePingsCarried) {
    // --mycall is given in lower case and still accepted.
    ToolRun run = heard({"--mycall", "qz7xk", "--tocall", "QZ3RTW"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lastLine(run.out), "heard: QZ3RTW QZ7XK 38");
    // The ping lines come first, as without the calls.
    EXPECT_EQ(run.out.substr(0, run.out.rfind("heard:")), pings({"--rate", "22050"}).out);
    // A call one letter off is not the call the pings carried.
    EXPECT_EQ(lastLine(heard({"--mycall", "QZ7XK", "--tocall", "QZ3RTM"}).out), "heard: QZ7XK 38");
    // With neither call matching, only the report 38 is left.
    EXPECT_EQ(lastLine(heard({"--mycall", "QZ9AA", "--tocall", "QZ8BB"}).out), "heard: 38");
    // A stretch without pings hears nothing.
    run = heard({"--mycall", "QZ7XK", "--tocall", "QZ3RTW", "--from", "100", "--to", "200"});
    // Nothing but the bare "heard:" line.
    EXPECT_EQ(run.out, "heard:\n");
}

TEST_F(DecodeExchangeTest, CallsThatCannotWorkAreRefused) {
    // Refused cases: one call without the other, calls without --pings, a --tocall that is
    // --mycall in lower case, a call of "<<", and --tocall without a value. Each error must name
    // an option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {file(), "--pings", "--mycall", "QZ7XK"},
             {file(), "--pings", "--tocall", "QZ7XK"},
             {file(), "--mycall", "QZ7XK", "--tocall", "QZ3RTW"},
             {file(), "--pings", "--mycall", "QZ7XK", "--tocall", "qz7xk"},
             {file(), "--pings", "--mycall", "<<", "--tocall", "QZ3RTW"},
             {file(), "--pings", "--mycall", "QZ7XK", "--tocall"}}) {
        const ToolRun run = runDecodeTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--"), std::string::npos) << run.err;
    }
    const ToolRun help = runDecodeTool({"--help"});
    // The help must show the call options, the "heard:" line and the phrase about R, RRR and 73.
    for (const char* words : {"[--mycall CALL --tocall CALL]", "heard:", "R (before a report), RRR, 73"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
}
