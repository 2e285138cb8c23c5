/*
 * Runs the built pingvale-key tool in a child process and checks what it writes. Its WAV samples
 * must match what fillTransmit produces in-process from the same text and settings. The file must
 * decode back to the text. Each rejected argument must give exit code 2 and one line on standard
 * error, with no file left behind. The help must list every option's range and default. Long
 * outputs must survive tight memory and file-size limits. Each test gets its own temporary
 * directory through the fixture.
 */
#include "buffers/wav_file.h"
#include "run_tool.h"
#include "support/temp_dir.h"
#include "transmit/keyer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KeyToolTest : public ::testing::Test {
protected:
    std::string file(const char* name = "sent.wav") const { return (dir / name).string(); }

    ToolRun key(std::vector<std::string> args) { return runTool(PINGVALE_KEY, args); }

    // The file's samples as the device gets them (unsigned).
    std::vector<uint8_t> samples(const std::string& path, int32_t rate) {
        SampleBuffer b;
        EXPECT_EQ(loadWavFile(path, rate, 100000000, b), "");
        std::vector<uint8_t> out(static_cast<size_t>(b.length));
        for (int32_t i = 0; i < b.length; ++i)
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(b.data[i] + 128);
        return out;
    }

    // A fresh directory per test, so one case's files never make another pass or fail.
    TempDir dir;
};

}  // namespace

TEST_F(KeyToolTest, WritesWhatSendPutsOut) {
    struct Case {
        std::vector<std::string> args;
        KeyerSettings keyer;
        int32_t length;
    };
    // Lengths traced through the keyer: "E<" is one keyed unit plus three gap units, 4 × 66 = 264.
    // "et" has no "<", so a pass is E (4 units) plus T (6 units), 10 × 66 = 660. At 8000 Hz and
    // 1000 lpm a unit is 48 samples, and "A" takes 8 units. 0.5 s at 11025 Hz is 5512.5 samples,
    // written as 5513. 20 s at 8000 Hz is 160000. "Ø" keys a 3-unit gap before E's 4 units, 7 ×
    // 66.
    for (const Case& c : std::vector<Case>{
             // One pass: "E" is 4 units of 66 samples at the defaults.
             {{"E<"}, {22050, 2000, 2000}, 264},
             {{"et"}, {22050, 2000, 2000}, 660},
             {{"A<NEVER", "--rate", "8000", "--speed", "1000", "--tone", "700"}, {8000, 1000, 700}, 8 * 48},
             {{"CQ", "--rate", "11025", "--seconds", "0.5"}, {11025, 2000, 2000}, 5513},
             // Longer than a piece the tool writes at a time: the pieces join seamlessly.
             {{"QZ7XK <", "--rate", "8000", "--seconds", "20"}, {8000, 2000, 2000}, 160000},
             // One character per letter typed: the letter beyond ASCII keys a gap.
             {{"\u00d8E<"}, {22050, 2000, 2000}, 66 * 7},
         }) {
        std::vector<std::string> args = c.args;
        // The tool takes the text first and the output path second, so the path goes in after the
        // text and before any options.
        args.insert(args.begin() + 1, file());
        const ToolRun run = key(args);
        ASSERT_EQ(run.exitCode, 0) << c.args[0] << run.err;
        const std::vector<uint8_t> got = samples(file(), c.keyer.sampleRate);
        KeyerState k;
        loadTxText(k, c.args[0]);
        std::vector<uint8_t> want(static_cast<size_t>(c.length));
        // An empty call comes first, as sendText in the keyer tests does, to ready the state (unit
        // length, tone phase) before the one block of the expected length.
        fillTransmit(k, 1, c.keyer, nullptr, 0);
        fillTransmit(k, 1, c.keyer, want.data(), c.length);
        EXPECT_TRUE(got == want) << c.args[0] << " " << got.size();
        // Without this check, a tool that wrote only silence would still pass against a reference
        // that was silent too.
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](uint8_t v) { return v != 128; })) << c.args[0];
    }
}

// At 8000 Hz and 1000 lpm a unit is 48 samples. Six seconds hold the text more than once, so two
// passes must decode back to back, upper-cased and joined by the blank before "<".
TEST_F(KeyToolTest, DecodesBackToTheText) {
    const ToolRun sent = key(
        {"cq de qz7xk <", file(), "--rate", "8000", "--speed", "1000", "--tone", "1000", "--seconds", "6"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const ToolRun decoded = runDecodeTool({file(), "--rate", "8000", "--speed", "1000", "--freq", "1000"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("CQ DE QZ7XK CQ DE QZ7XK"), std::string::npos) << decoded.out;
}

TEST_F(KeyToolTest, FaultsGiveOneLineAndExitCode2) {
    // A directory with a WAV name makes creating the output file fail, once the arguments have
    // passed.
    std::filesystem::create_directory(dir / "folder.wav");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // For the first "too long" case, 192000 Hz × 22370 s = 4295040000 samples, which is past the
    // quoted limit.
    for (const Case& c : std::vector<Case>{
             {{}, "TEXT and OUT.wav are needed"},
             {{"CQ"}, "TEXT and OUT.wav are needed"},
             {{"CQ", file(), "extra"}, "only TEXT and OUT.wav"},
             {{"CQ", file(), "--speed"}, "--speed needs a value"},
             {{"CQ", file(), "--speed", "fast"}, "--speed needs a whole number from 50 to 20000"},
             {{"CQ", file(), "--speed", "20001"}, "--speed needs a whole number from 50 to 20000"},
             {{"CQ", file(), "--rate", "4000"}, "--rate needs a whole number from 8000"},
             {{"CQ", file(), "--tone", "99"}, "--tone needs a whole number from 100 to 3000"},
             {{"CQ", file(), "--seconds", "0"}, "--seconds needs a number above 0"},
             {{"CQ", file(), "--seconds", "-1"}, "--seconds needs a number above 0"},
             {{"CQ", file(), "--seconds", "nan"}, "--seconds needs a number above 0"},
             {{"CQ", file(), "--colour", "1"}, "unknown option --colour"},
             {{"CQ", file(), "--colour"}, "unknown option --colour"},
             {{"CQ", file("folder.wav")}, "Cannot create WAV file !"},
             // Only what a WAV file cannot hold is too long.
             {{"CQ", file(), "--rate", "192000", "--seconds", "22370"},
              "a WAV file holds at most 4294967257"},
             {{"CQ", file(), "--rate", "8000", "--seconds", "1e300"}, "a WAV file holds at most 4294967257"},
             // Nothing to key: no silent file that looks like success.
             {{"", file()}, "the text has nothing to key"},
             {{"<", file(), "--seconds", "2"}, "the text has nothing to key"},
             {{" :;!<CQ", file()}, "the text has nothing to key"},
             {{"\u00d8\u00df", file()}, "the text has nothing to key"},
         }) {
        const ToolRun run = key(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // Exactly one newline means the fault is reported on a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // None of the rejected runs left sent.wav behind, including those that got past argument
    // checking.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(KeyToolTest, HelpDescribesEveryOptionWithItsDefaultAndRange) {
    const ToolRun run = key({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: pingvale-key TEXT OUT.wav", 0), 0u) << run.out;
    struct Line {
        const char* option;
        const char* says;
    };
    for (const Line l :
         {Line{"--rate HZ", "8000..192000 (default 22050)"}, Line{"--speed LPM", "50..20000 (default 2000)"},
          Line{"--tone HZ", "100..3000 (default 2000)"}, Line{"--seconds S", "above 0 and up to what a"},
          Line{"--help, -h", "show this text"}}) {
        // Option lines are found by two leading spaces plus the option. The line runs to the next
        // newline, or to the end of the text if there is none.
        const size_t at = run.out.find(std::string("  ") + l.option);
        ASSERT_NE(at, std::string::npos) << l.option;
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(line.find(l.says), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("(default: one pass of the text)"), std::string::npos);
}

// The samples go to the file in pieces: a long file is written where memory
// is short (three copies of ten minutes at 48000 Hz would not fit), and a
// file that cannot be finished is not left behind.
TEST_F(KeyToolTest, LongFilesAreWrittenInPieces) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow alone needs more address space than the limit.
    const std::string addressSpace = "--as=unlimited";
#else
    const std::string addressSpace = "--as=40000000";
#endif
    // The address-space limit is 40000000 bytes. Ten minutes at 48000 Hz is 28800000 one-byte
    // samples, so three whole copies in memory would not fit.
    const ToolRun run = runTool("/usr/bin/prlimit", {addressSpace, PINGVALE_KEY, "CQ DE QZ7XK <", file(), "--rate",
                                                     "48000", "--seconds", "600"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The expected size is one byte per sample plus 46 further bytes: 46 + 28800000.
    EXPECT_EQ(std::filesystem::file_size(file()), 46u + 600u * 48000u);

    // A write that fails half way (a file size limit here, a full disk on the air).
    const std::string command = "trap '' XFSZ; exec /usr/bin/prlimit --fsize=100000 " +
                                std::string(PINGVALE_KEY) + " CQ " + file("cut.wav") + " --seconds 60";
    const ToolRun cut = runTool("/bin/sh", {"-c", command});
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_NE(cut.err.find("Cannot create WAV file !"), std::string::npos) << cut.err;
    // The partly written file must be deleted, not left looking like a finished recording.
    EXPECT_FALSE(std::filesystem::exists(file("cut.wav")));
}
