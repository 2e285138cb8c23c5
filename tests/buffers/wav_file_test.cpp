/*
 * Tests the 8-bit mono WAV loader and writer, the choice of buffer Open loads into, and how many
 * samples a save writes. WavSpec and build make a file field by field, load writes it to ping.wav
 * and loads it into target, and loaded reads target back as signed samples. The cases cover
 * resampling by the ratio of rates and cutting at a maximum length. They also cover one message
 * per broken header field with the buffer left untouched, refusing files that are not regular, and
 * reading only part of a huge sparse file.
 */
#include "buffers/wav_file.h"
#include "support/temp_dir.h"
#include "support/test_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>

namespace {

// A file built field by field, so each header check can be broken alone.
struct WavSpec {
    std::string riff = "RIFF";
    std::string wave = "WAVEfmt ";
    // Length written for the format chunk; build pads the 16-byte body with zeros up to it or cuts
    // the body short.
    uint32_t formatSize = 16;
    // 1 marks PCM; tags 2 and 3 are refused below.
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    int64_t bytesPerSecond = -1;  // -1: the rate
    uint16_t blockAlign = 1;
    std::string between;  // chunks between the format chunk and the data
    std::string dataTag = "data";
    int64_t dataLength = -1;  // -1: the number of samples
    std::vector<uint8_t> samples;
};

// Appends the low bytes of v, least significant first, as WAV stores numbers.
void put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

std::string build(const WavSpec& w) {
    std::string out = w.riff;
    put(out, 0, 4);  // the RIFF size is never looked at
    out += w.wave;
    put(out, w.formatSize, 4);
    std::string body;
    put(body, w.tag, 2);
    put(body, w.channels, 2);
    put(body, w.rate, 4);
    put(body, static_cast<uint32_t>(w.bytesPerSecond < 0 ? w.rate : w.bytesPerSecond), 4);
    put(body, w.blockAlign, 2);
    // Bits per sample, always 8.
    put(body, 8, 2);
    // Past 16 bytes this pads with zeros, so sizes 18 and 49 carry extra bytes the loader must
    // pass over.
    body.resize(w.formatSize, '\0');
    out += body + w.between + w.dataTag;
    put(out, static_cast<uint32_t>(w.dataLength < 0 ? w.samples.size() : w.dataLength), 4);
    out.append(w.samples.begin(), w.samples.end());
    return out;
}

std::vector<uint8_t> ramp(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    // i × 7 + 3 wraps at 256, so neighbouring bytes always differ.
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// 8-bit WAV samples are unsigned around 0x80; flipping the top bit gives the signed value, e.g.
// 0x80 → 0, 0x00 → -128, 0xff → 127.
int8_t asSample(uint8_t u) { return static_cast<int8_t>(u ^ 0x80); }

class WavFileTest : public ::testing::Test {
protected:
    // Writes w and loads it at sampleRate with at most maxLength samples into target, returning
    // the loader's message, empty on success.
    std::string load(const WavSpec& w, int32_t sampleRate = 8000, int64_t maxLength = 1000000) {
        writeFile(dir / "ping.wav", build(w));
        return loadWavFile(dir / "ping.wav", sampleRate, maxLength, target);
    }
    std::vector<int8_t> loaded() const { return {target.data.get(), target.data.get() + target.length}; }

    TempDir dir;
    SampleBuffer target;
};

}  // namespace

TEST_F(WavFileTest, EqualHalfAndDoubleRates) {
    WavSpec w;
    w.samples = ramp(10);
    ASSERT_EQ(load(w), "");
    std::vector<int8_t> same;
    for (uint8_t u : w.samples) same.push_back(asSample(u));
    EXPECT_EQ(loaded(), same);
    // The name kept is the file name without its folder.
    EXPECT_EQ(target.name, "ping.wav");

    w.rate = 4000;  // half the rate: every sample twice
    ASSERT_EQ(load(w), "");
    ASSERT_EQ(target.length, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(loaded()[i], same[i / 2]) << i;

    w.rate = 16000;  // double: the odd-numbered ones win
    ASSERT_EQ(load(w), "");
    ASSERT_EQ(target.length, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loaded()[i], same[2 * i + 1]) << i;
}

// The target rate 33075 is three times 11025, so each file sample is repeated three times.
TEST_F(WavFileTest, UnevenUpsamplingHoldsEachSample) {
    WavSpec w;
    w.rate = 11025;
    w.samples = ramp(4);
    ASSERT_EQ(load(w, 22050 + 11025), "");  // r = 3
    ASSERT_EQ(target.length, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(loaded()[i], asSample(w.samples[i / 3]));
}

TEST_F(WavFileTest, CutToThePeriod) {
    WavSpec w;
    w.samples = ramp(500);
    // maxLength 300 cuts the 500 samples off after index 299.
    ASSERT_EQ(load(w, 8000, 300), "");
    EXPECT_EQ(target.length, 300);
    EXPECT_EQ(loaded()[299], asSample(w.samples[299]));
}

TEST_F(WavFileTest, FormatChunkSizesAndChunksBeforeTheData) {
    // Format chunks of 16, 18 and 49 bytes all load; 50 is refused further down.
    for (uint32_t size : {16u, 18u, 49u}) {
        WavSpec w;
        w.formatSize = size;
        w.samples = ramp(8);
        EXPECT_EQ(load(w), "") << size;
        EXPECT_EQ(target.length, 8);
    }
    std::string fact = "fact";
    put(fact, 4, 4);
    put(fact, 8, 4);
    std::string list = "LIST";
    put(list, 6, 4);
    list += "INFOxx";
    WavSpec w;
    // A fact chunk and a LIST chunk between the format chunk and the data must be passed over.
    w.between = fact + list;
    w.samples = ramp(9);
    EXPECT_EQ(load(w), "");
    EXPECT_EQ(target.length, 9);
    EXPECT_EQ(loaded()[0], asSample(w.samples[0]));
}

TEST_F(WavFileTest, EveryHeaderCheckHasItsMessageAndLeavesTheBufferAlone) {
    struct Case {
        void (*breakIt)(WavSpec&);
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {[](WavSpec& w) { w.riff = "RIFX"; }, "Invalid header in WAV file !"},
             {[](WavSpec& w) { w.wave = "WAVEfmt_"; }, "Invalid header in WAV file !"},
             {[](WavSpec& w) { w.formatSize = 50; }, "Invalid lenght of header in WAV file !"},
             {[](WavSpec& w) { w.tag = 3; }, "Invalid format, not PCM file !"},
             {[](WavSpec& w) { w.channels = 2; }, "Not mono file !"},
             {[](WavSpec& w) { w.bytesPerSecond = 16000; }, "Samplerate do not match bytes per second !"},
             {[](WavSpec& w) { w.blockAlign = 2; }, "Not 8bit WAV file !"},
             {[](WavSpec& w) { w.tag = 2, w.channels = 2; }, "Invalid format, not PCM file !"},  // first wins
             {[](WavSpec& w) { w.rate = 0; }, "Samplerate of 0 in WAV file !"},
             {[](WavSpec& w) { w.dataTag = "dat_"; }, "No data in WAV file !"},
             // A byte that breaks a partial match does not start a new one.
             {[](WavSpec& w) { w.dataTag = "ddata"; }, "No data in WAV file !"},
         }) {
        // Refills the buffer each round so that every case shows on its own that a refused file
        // changes neither samples nor name.
        fillBuffer(target, {1, 2, 3});
        target.name = "old.wav";
        WavSpec w;
        w.samples = ramp(20);
        c.breakIt(w);
        EXPECT_EQ(load(w), c.message);
        EXPECT_EQ(loaded(), (std::vector<int8_t>{1, 2, 3}));
        EXPECT_EQ(target.name, "old.wav");
    }
    EXPECT_EQ(loadWavFile(dir / "missing.wav", 8000, 100, target), "Cannot open WAV file !");
}

TEST_F(WavFileTest, FoldersAndEmptyFilesGiveTheLoadersMessage) {
    std::filesystem::create_directory(dir / "folder.wav");
    writeFile(dir / "empty.wav", "");
    for (const auto& [name, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"folder.wav", "Cannot open WAV file !"},
             {"empty.wav", "Invalid header in WAV file !"},
         }) {
        fillBuffer(target, {1, 2, 3});
        EXPECT_EQ(loadWavFile(dir / name, 8000, 100, target), message) << name;
        EXPECT_EQ(loaded(), (std::vector<int8_t>{1, 2, 3})) << name;
    }
}

// A data length beyond the file loads only the bytes present: 100 at equal rates, 200 when 4000 Hz
// samples are doubled.
TEST_F(WavFileTest, DataLengthBeyondTheFileLoadsTheSamplesPresent) {
    WavSpec w;
    w.samples = ramp(100);
    w.dataLength = 0xFFFFFFFF;  // what a streaming writer leaves
    ASSERT_EQ(load(w, 8000, 480000), "");
    ASSERT_EQ(target.length, 100);
    EXPECT_EQ(loaded()[99], asSample(w.samples[99]));

    w.rate = 4000;
    ASSERT_EQ(load(w, 8000, 480000), "");
    EXPECT_EQ(target.length, 200);
}

TEST_F(WavFileTest, LoadingResetsTheMarkers) {
    fillBuffer(target, std::vector<int8_t>(50, 9));
    target.blockStart = 3, target.blockEnd = 9, target.pickPos = 4, target.zoom = 4, target.viewStart = 7;
    WavSpec w;
    w.samples = ramp(30);
    ASSERT_EQ(load(w), "");
    EXPECT_EQ(target.length, 30);
    // All four markers are expected back at 0 and zoom at 1.
    EXPECT_EQ(target.blockStart + target.blockEnd + target.pickPos + target.viewStart, 0);
    EXPECT_EQ(target.zoom, 1);
}

// Bytes this process has read from files so far.
uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

TEST_F(WavFileTest, OnlyRegularFilesAreReadAndOpeningNeverWaits) {
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    for (const std::filesystem::path& path : {dir / "pipe.wav", std::filesystem::path("/dev/null")}) {
        fillBuffer(target, {1, 2, 3});
        // Runs the load on another thread with a 20-second limit, so a loader blocked opening the
        // FIFO shows as a failure.
        auto loading = std::async(std::launch::async, [&] { return loadWavFile(path, 8000, 100, target); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let a reader stuck on the FIFO go, so that the test fails instead of hanging.
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << path << ": opening waited for a writer";
        }
        EXPECT_EQ(loading.get(), wavNotRegularFile) << path;
        EXPECT_EQ(loaded(), (std::vector<int8_t>{1, 2, 3})) << path;
    }
}

TEST_F(WavFileTest, AHugeFileIsReadOnlyAsFarAsThePeriodNeeds) {
    if (bytesReadSoFar() == 0) GTEST_SKIP() << "no read count in /proc/self/io";
    struct Case {
        uint32_t fileRate;
        int32_t sampleRate;
        bool dataTag;
        const char* message;
        int32_t length;
        size_t byteAtSample4;  // the file byte that sample 4 comes from
        uint64_t mostBytesRead;
    };
    constexpr uint64_t piece = 65536;  // what the reader may read ahead
    // Each row bounds the bytes read while filling 80000 samples. At 32000 → 8000 every fourth
    // byte survives, so 4 × 80000 bytes are needed and sample 4 comes from byte 4 × 4 + 3 = 19. At
    // 2000 → 8000 each byte is held four times, so 20000 bytes suffice and sample 4 comes from
    // byte 1. Without a data tag the loader must return wavNoData having read at most 1 MiB plus
    // read-ahead.
    const Case cases[] = {
        {8000, 8000, true, "", 80000, 4, 80000 + 2 * piece},
        {32000, 8000, true, "", 80000, 19, 4 * 80000 + 2 * piece},  // the last of four bytes wins
        {2000, 8000, true, "", 80000, 1, 80000 / 4 + 2 * piece},    // each byte held four times
        {8000, 8000, false, wavNoData, 0, 0, (1 << 20) + 2 * piece},
    };
    for (const Case& c : cases) {
        // A gigabyte, nearly all of it a hole: streamed data of unknown length.
        WavSpec w;
        w.rate = c.fileRate;
        // 0xFFFFFFFF as the data length, as a streaming writer leaves it, so the length field
        // cannot end the read.
        w.dataLength = 0xFFFFFFFF;
        if (!c.dataTag) w.dataTag = "junk";
        w.samples = ramp(1000);
        writeFile(dir / "huge.wav", build(w));
        // Extends the file to 1 GiB; everything after the 1000 written samples is a hole that
        // reads as zeros.
        std::filesystem::resize_file(dir / "huge.wav", uint64_t{1} << 30);

        fillBuffer(target, {1, 2, 3});
        const uint64_t before = bytesReadSoFar();
        EXPECT_EQ(loadWavFile(dir / "huge.wav", c.sampleRate, 80000, target), c.message) << c.fileRate;
        const uint64_t read = bytesReadSoFar() - before;
        EXPECT_LE(read, c.mostBytesRead) << c.fileRate;
        if (c.length > 0) {
            ASSERT_EQ(target.length, c.length) << c.fileRate;
            EXPECT_EQ(loaded()[4], asSample(w.samples[c.byteAtSample4])) << c.fileRate;
        }
    }
}

// A shown side buffer is the target; with the main buffer shown it is the first side buffer
// without samples, and 10 when all of 1..10 hold samples.
TEST(OpenTarget, ActiveSideBufferElseFirstEmptyElseTen) {
    BufferStore store;
    store.activeIndex = 4;
    EXPECT_EQ(openTargetBuffer(store), 4);
    store.activeIndex = 0;
    EXPECT_EQ(openTargetBuffer(store), 1);
    fillBuffer(store.buffers[1], {1});
    fillBuffer(store.buffers[2], {1});
    EXPECT_EQ(openTargetBuffer(store), 3);
    for (int n = 1; n <= 9; ++n) fillBuffer(store.buffers[static_cast<size_t>(n)], {1});
    EXPECT_EQ(openTargetBuffer(store), 10);
    fillBuffer(store.buffers[10], {1});
    EXPECT_EQ(openTargetBuffer(store), 10);
}

TEST(SavedLength, TrailingSilenceTrimmedButNeverBelow101) {
    struct Case {
        int length, silentTail;
        int32_t saved;
    };
    for (const Case& c : std::initializer_list<Case>{
             {8000, 500, 7500}, {8000, 8000, 101}, {60, 60, 60}, {101, 101, 101}, {200, 0, 200}}) {
        std::vector<int8_t> v(static_cast<size_t>(c.length), 5);
        std::fill(v.end() - c.silentTail, v.end(), 0);
        SampleBuffer b;
        fillBuffer(b, v);
        EXPECT_EQ(savedSampleCount(b), c.saved) << c.length << " " << c.silentTail;
    }
    EXPECT_EQ(savedSampleCount(SampleBuffer{}), 0);
}

TEST(WavWriter, FixedHeaderAndRoundTrip) {
    TempDir dir;
    std::vector<int8_t> v = {0, 1, -1, 127, -128, 5};
    ASSERT_TRUE(writeWavFile(dir / "out.wav", v.data(), 6, 22050));
    const std::string bytes = readFile(dir / "out.wav");
    ASSERT_EQ(bytes.size(), 52u);
    // The 46-byte header: RIFF size 0x2c = 44 = 52 - 8, an 18-byte format chunk, rate 0x5622 =
    // 22050 as both sample and byte rate, block align 1, 8 bits, two pad bytes, and data length 6.
    const std::string header(
        "RIFF\x2c\x00\x00\x00WAVEfmt \x12\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00"
        "\x22\x56\x00\x00\x01\x00\x08\x00\x00\x00"
        "data\x06\x00\x00\x00",
        46);
    EXPECT_EQ(bytes.substr(0, 46), header);
    // Each signed sample is stored with 0x80 added: 0 → 0x80, -1 → 0xff, -128 → 0x00.
    EXPECT_EQ(bytes.substr(46), std::string("\x80\x81\x7f\xff\x00\x85", 6));

    SampleBuffer back;
    ASSERT_EQ(loadWavFile(dir / "out.wav", 22050, 1000000, back), "");
    EXPECT_EQ(std::vector<int8_t>(back.data.get(), back.data.get() + back.length), v);
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(writeWavFile(dir / "no-such-folder" / "x.wav", v.data(), 6, 22050));
}
