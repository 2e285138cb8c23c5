#include "buffers/wav_file.h"
#include "run_tool.h"
#include "support/temp_dir.h"
#include "support/test_signals.h"

#include <gtest/gtest.h>

namespace {

class DecodeToolTest : public ::testing::Test {
protected:
    DecodeToolTest() {
        samples = keyedSamples({8000, 1000, 1000, 100, 0}, "CQ DE QZ3RTW", 400, 1000);
        EXPECT_TRUE(writeWavFile(file(), samples.data(), static_cast<int32_t>(samples.size()), 8000));
    }
    std::string file() const { return (dir / "ping.wav").string(); }
    ToolRun decode(std::vector<std::string> extra) {
        std::vector<std::string> args{file(), "--speed", "1000", "--freq", "1000", "--width", "500"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runDecodeTool(args);
    }

    TempDir dir;
    std::vector<int8_t> samples;
};

}  // namespace

TEST_F(DecodeToolTest, DecodesTheWholeFileAndShowsTheElements) {
    ToolRun run = decode({"--rate", "8000"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "[CQ DE QZ3RT~]\n");

    run = decode({"--rate", "8000", "--elements"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "[CQ DE QZ3RT~]\n");
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, 12), "-.-.!--.-!!-");
}

TEST_F(DecodeToolTest, ResampledToTheGivenRate) {
    // The default rate of 22050 holds each sample about 2.76 times.
    EXPECT_EQ(decode({}).out, "[CQ DE QZ3RT~]\n");
}

TEST_F(DecodeToolTest, BlockAndWrappedBlock) {
    const int32_t dot = 48;
    // "CQ" lasts 400 + (11 + 3 + 13) dots and the word gap 7 more. A block
    // that ends in the gap leaves the Q unclosed; one that ends just after
    // the D has begun closes it.
    EXPECT_EQ(decode({"--rate", "8000", "--to", std::to_string(400 + 30 * dot)}).out, "[C~]\n");
    const std::string end = std::to_string(400 + 36 * dot);
    EXPECT_EQ(decode({"--rate", "8000", "--to", end}).out, "[CQ ]\n");
    // Wrapped: the tail of the file, then its start up to the end of "CQ".
    const std::string from = std::to_string(samples.size() - 500);
    EXPECT_EQ(decode({"--rate", "8000", "--from", from, "--to", end}).out, "[CQ ]\n");
    EXPECT_EQ(decode({"--rate", "8000", "--from", "5", "--to", "5"}).out, "[]\n");
}

TEST_F(DecodeToolTest, FaultsGiveOneLineAndExitCode2) {
    writeFile(dir / "bad.wav", "RIFX0000WAVEfmt ");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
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

TEST_F(DecodeToolTest, HelpDescribesEveryOption) {
    const ToolRun run = runDecodeTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--rate", "--period", "--speed", "--freq", "--width", "--from", "--to",
                               "--elements", "8-bit mono"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(DecodeToolTest, FileIsCutAtThePeriodAsOpenDoes) {
    std::vector<int8_t> long12s(8000 * 12, 0);
    ASSERT_TRUE(writeWavFile(dir / "long.wav", long12s.data(), static_cast<int32_t>(long12s.size()), 8000));
    const std::string longFile = (dir / "long.wav").string();
    ToolRun run = runDecodeTool({longFile, "--rate", "8000", "--period", "10", "--to", "90000"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the file's 80000 samples"), std::string::npos) << run.err;
    run = runDecodeTool({longFile, "--rate", "8000", "--to", "90000"});  // 60 s by default
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(DecodeToolTest, DataLengthBeyondTheFileDecodesTheSamplesPresent) {
    std::string bytes = readFile(file());
    bytes.replace(42, 4, "\xff\xff\xff\xff");
    writeFile(dir / "streamed.wav", bytes);
    const ToolRun run = runDecodeTool({(dir / "streamed.wav").string(), "--rate", "8000", "--speed", "1000",
                                       "--freq", "1000", "--width", "500"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "[CQ DE QZ3RT~]\n");
}
