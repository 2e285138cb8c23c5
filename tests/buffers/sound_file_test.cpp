// Open's reading of audio files other programs write: whatever the 8-bit
// loader refuses goes through libsndfile, and lands as an 8-bit mono file
// at its own rate would.
#include "analysis/morse_decoder.h"
#include "buffers/sound_file.h"
#include "buffers/wav_file.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"
#include "support/test_signals.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>

#include <vector>

namespace {

constexpr int32_t rate = 8000;

std::vector<int8_t> loadedSamples(const SampleBuffer& b) {
    return b.holdsSamples() ? std::vector<int8_t>(b.data.get(), b.data.get() + b.length) : std::vector<int8_t>{};
}

// The whole buffer decoded, as pingvale-decode does without a block.
std::string decodedText(const SampleBuffer& b) {
    const std::span<const int8_t> all(b.data.get(), static_cast<size_t>(b.length));
    return decodeSamples(all, {{0, b.length}, {}}, {rate, 1000, 1000, 500}, nullptr).text;
}

// A float WAV file of the values given as they are, frame after frame.
bool writeFloats(const std::filesystem::path& path, int channels, const std::vector<float>& values) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const auto count = static_cast<sf_count_t>(values.size());
    const bool written = sf_write_float(file, values.data(), count) == count;
    return sf_close(file) == 0 && written;
}

class SoundFileTest : public ::testing::Test {
protected:
    SoundFileTest() : samples(keyedSamples({rate, 1000, 1000, 100, 0}, "CQ DE QZ3RTW", 400, 1000)) {}

    std::string load(const std::filesystem::path& path, SampleBuffer& b, int64_t maxLength = 60 * rate,
                     int32_t sampleRate = rate) {
        return loadSoundFile(path, sampleRate, maxLength, b);
    }

    TempDir dir;
    std::vector<int8_t> samples;
};

}  // namespace

TEST_F(SoundFileTest, TheSameSignalInEveryFormatDecodesToTheSameText) {
    SampleBuffer eightBit;
    ASSERT_TRUE(writeWavFile(dir / "mono8.wav", samples.data(), static_cast<int32_t>(samples.size()), rate));
    ASSERT_EQ(load(dir / "mono8.wav", eightBit), "");
    const std::string text = decodedText(eightBit);
    ASSERT_EQ(text.substr(0, 11), "CQ DE QZ3RT");

    struct Format {
        const char* file;
        int format;
        int channels;
        bool lossless;
    };
    for (const Format& f : std::initializer_list<Format>{
             {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
             {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true},
             {"mono24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, true},
             {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true},
             {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, true},
             {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, true},
             {"float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, true},
             {"stereo16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, true},
             {"mono24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, true},
             {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, false},
         }) {
        SCOPED_TRACE(f.file);
        ASSERT_TRUE(writeSound(dir / f.file, f.format, f.channels, rate, samples.size(), inEveryChannel(samples)))
            << sf_strerror(nullptr);
        SampleBuffer b;
        ASSERT_EQ(load(dir / f.file, b), "");
        EXPECT_EQ(b.name, f.file);
        EXPECT_EQ(decodedText(b), text);
        if (f.lossless) {
            EXPECT_EQ(loadedSamples(b), samples);
        }
    }
}

TEST_F(SoundFileTest, SamplesAreScaledFromFullScaleAndChannelsAveraged) {
    struct Case {
        const char* what;
        int format;
        int32_t left, right;
        int8_t expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             // A 16-bit sample s becomes s >> 8, rounding towards minus infinity.
             {"16-bit 0x1234", SF_FORMAT_PCM_16, 0x1234 << 16, 0x1234 << 16, 0x12},
             {"16-bit -1", SF_FORMAT_PCM_16, -1 << 16, -1 << 16, -1},
             {"16-bit lowest", SF_FORMAT_PCM_16, INT32_MIN, INT32_MIN, -128},
             {"16-bit highest", SF_FORMAT_PCM_16, 0x7FFF << 16, 0x7FFF << 16, 127},
             {"24-bit just below 1/128", SF_FORMAT_PCM_24, (1 << 24) - 256, (1 << 24) - 256, 0},
             {"float half scale", SF_FORMAT_FLOAT, 1 << 30, 1 << 30, 64},
             {"float full scale", SF_FORMAT_FLOAT, INT32_MIN, INT32_MIN, -128},
             {"averaged", SF_FORMAT_PCM_16, 100 << 24, 0, 50},
             {"opposite channels cancel", SF_FORMAT_PCM_16, 100 << 24, -100 << 24, 0},
             {"average below zero", SF_FORMAT_PCM_16, -3 << 24, 0, -2},
         }) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir / "scaled.wav";
        ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | c.format, 2, rate, 200,
                               [&c](size_t, int channel) { return channel == 0 ? c.left : c.right; }));
        SampleBuffer b;
        ASSERT_EQ(load(path, b), "");
        ASSERT_EQ(b.length, 200);
        EXPECT_EQ(b.data[0], c.expected);
        EXPECT_EQ(b.data[199], c.expected);
    }
}

// Float samples beyond full scale are clipped, never wrapped round to the
// other sign.
TEST_F(SoundFileTest, FloatBeyondFullScaleIsClipped) {
    ASSERT_TRUE(writeFloats(dir / "loud.wav", 1, {3.0F, -3.0F, 1.0F, 0.999F}));
    SampleBuffer b;
    ASSERT_EQ(load(dir / "loud.wav", b), "");
    EXPECT_EQ(loadedSamples(b), (std::vector<int8_t>{127, -128, 127, 127}));
}

// A float file may hold values without a level; they are silence, and the
// other channel of the frame keeps its level.
TEST_F(SoundFileTest, NotANumberAndInfinitiesReadAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(writeFloats(dir / "odd.wav", 2, {nan, nan, inf, inf, -inf, -inf, nan, 0.5F, inf, -inf, 0.5F, 0.5F}));
    SampleBuffer b;
    ASSERT_EQ(load(dir / "odd.wav", b), "");
    EXPECT_EQ(loadedSamples(b), (std::vector<int8_t>{0, 0, 0, 32, 0, 64}));
}

// Nothing to show is refused as the 8-bit loader refuses it, and the buffer
// keeps what it held.
TEST_F(SoundFileTest, AFileWithoutFramesIsRefusedAndTheBufferStays) {
    ASSERT_TRUE(writeSound(dir / "empty16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, 0, inEveryChannel(samples)));
    ASSERT_TRUE(writeSound(dir / "empty.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, rate, 0, inEveryChannel(samples)));
    // One frame at 44100 Hz is less than one sample at 8000 Hz.
    ASSERT_TRUE(writeSound(dir / "one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1, inEveryChannel(samples)));
    ASSERT_TRUE(writeWavFile(dir / "empty8.wav", samples.data(), 0, rate));
    ASSERT_TRUE(writeWavFile(dir / "one8.wav", samples.data(), 1, 44100));
    for (const char* f : {"empty16.wav", "empty.aiff", "one.wav", "empty8.wav", "one8.wav"}) {
        SCOPED_TRACE(f);
        SampleBuffer b;
        fillBuffer(b, {1, 2, 3});
        b.name = "before.wav";
        EXPECT_EQ(load(dir / f, b), wavNoData);
        EXPECT_EQ(loadedSamples(b), (std::vector<int8_t>{1, 2, 3}));
        EXPECT_EQ(b.name, "before.wav");
    }
}

// Other rates are placed as an 8-bit file at that rate would be, and the
// file is cut at one period.
TEST_F(SoundFileTest, ResampledAndCutAsAnEightBitFileWouldBe) {
    const size_t frames = 3000;
    std::vector<int8_t> ramp(frames);
    for (size_t i = 0; i < frames; ++i) ramp[i] = static_cast<int8_t>(static_cast<int>(i % 256) - 128);
    for (const int32_t fileRate : {4000, 11025, 16000, 44100}) {
        SCOPED_TRACE(fileRate);
        ASSERT_TRUE(writeWavFile(dir / "ramp8.wav", ramp.data(), static_cast<int32_t>(frames), fileRate));
        ASSERT_TRUE(writeSound(dir / "ramp16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, fileRate, frames,
                               inEveryChannel(ramp)));
        for (const int64_t maxLength : {int64_t{60} * rate, int64_t{1000}}) {
            SampleBuffer eightBit, flac;
            ASSERT_EQ(loadWavFile(dir / "ramp8.wav", rate, maxLength, eightBit), "");
            ASSERT_EQ(load(dir / "ramp16.flac", flac, maxLength), "");
            EXPECT_LE(flac.length, maxLength);
            EXPECT_EQ(loadedSamples(flac), loadedSamples(eightBit));
        }
    }
}

// What the 8-bit loader reads it keeps reading exactly as before, whatever
// libsndfile would make of it.
TEST_F(SoundFileTest, EightBitMonoFilesStayWithTheirOwnLoader) {
    ASSERT_TRUE(writeWavFile(dir / "ping.wav", samples.data(), static_cast<int32_t>(samples.size()), rate));
    std::string bytes = readFile(dir / "ping.wav");
    bytes.replace(42, 4, "\xff\xff\xff\xff");  // a data length beyond the file, as a stream writes
    writeFile(dir / "streamed.wav", bytes);
    for (const char* name : {"ping.wav", "streamed.wav"}) {
        SCOPED_TRACE(name);
        SampleBuffer viaLoader, viaOpen;
        ASSERT_EQ(loadWavFile(dir / name, 11025, 60 * 11025, viaLoader), "");
        ASSERT_EQ(load(dir / name, viaOpen, 60 * 11025, 11025), "");
        EXPECT_EQ(loadedSamples(viaOpen), loadedSamples(viaLoader));
    }
}

namespace {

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

}  // namespace

// A gigabyte of 16-bit stereo, streamed with no length in its header: read
// only as far as one period needs, never whole.
TEST_F(SoundFileTest, AHugeFileIsReadOnlyAsFarAsThePeriodNeeds) {
    if (bytesReadSoFar() == 0) GTEST_SKIP() << "no read count in /proc/self/io";
    const std::filesystem::path path = dir / "huge16.wav";
    ASSERT_TRUE(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate, samples.size(), inEveryChannel(samples)));
    std::string bytes = readFile(path);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    bytes.replace(4, 4, "\xff\xff\xff\xff");
    bytes.replace(data + 4, 4, "\xff\xff\xff\xff");
    writeFile(path, bytes);
    std::filesystem::resize_file(path, uint64_t{1} << 30);  // nearly all of it a hole

    const int64_t period = 10 * rate;
    constexpr uint64_t frameBytes = 4;
    constexpr uint64_t readAhead = 1 << 18;  // libsndfile's and the reader's pieces
    SampleBuffer b;
    const uint64_t before = bytesReadSoFar();
    ASSERT_EQ(load(path, b, period), "");
    EXPECT_LE(bytesReadSoFar() - before, period * frameBytes + readAhead);
    ASSERT_EQ(b.length, period);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), b.data.get()));
    EXPECT_EQ(b.data[period - 1], 0);
}

TEST_F(SoundFileTest, FilesNeitherCanReadGiveTheMessageAndTheReason) {
    ASSERT_TRUE(writeSound(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, rate, samples.size(),
                           inEveryChannel(samples)));
    const std::string flac = readFile(dir / "whole.flac");
    writeFile(dir / "truncated.flac", flac.substr(0, flac.size() / 2));
    writeFile(dir / "header-only.flac", flac.substr(0, 60));
    writeFile(dir / "notes.wav", "QZ3RTW 26 26 R\nthis is a text file\n");
    writeFile(dir / "empty.wav", "");
    ASSERT_TRUE(writeSound(dir / "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, 100, inEveryChannel(samples)));
    writeFile(dir / "pcm16-cut.wav", readFile(dir / "pcm16.wav").substr(0, 30));

    struct Case {
        const char* file;
        const char* message;  // the 8-bit loader's
    };
    for (const Case& c : std::initializer_list<Case>{
             {"truncated.flac", wavInvalidHeader},
             {"header-only.flac", wavInvalidHeader},
             {"notes.wav", wavInvalidHeader},
             {"empty.wav", wavInvalidHeader},
             {"pcm16-cut.wav", wavRateMismatch},
         }) {
        SCOPED_TRACE(c.file);
        SampleBuffer b;
        fillBuffer(b, {1, 2, 3});
        b.name = "before.wav";
        const std::string message = load(dir / c.file, b);
        const size_t newline = message.find('\n');
        ASSERT_NE(newline, std::string::npos) << message;
        EXPECT_EQ(message.substr(0, newline), c.message);
        EXPECT_GT(message.size(), newline + 1) << "no reason from libsndfile";
        EXPECT_EQ(message.find('\n', newline + 1), std::string::npos) << message;
        // The buffer keeps what it held.
        EXPECT_EQ(loadedSamples(b), (std::vector<int8_t>{1, 2, 3}));
        EXPECT_EQ(b.name, "before.wav");
    }
}

// A file that cannot be opened, or is not a regular file, is not handed on:
// a FIFO would hold Open until a writer came.
TEST_F(SoundFileTest, OnlyRegularFilesAreRead) {
    ASSERT_EQ(mkfifo((dir / "pipe.flac").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {dir / "pipe.flac", wavNotRegularFile},
             {"/dev/zero", wavNotRegularFile},
             {dir / "missing.flac", wavCannotOpen},
             {dir.path(), wavCannotOpen},
         }) {
        SCOPED_TRACE(c.path);
        SampleBuffer b;
        EXPECT_EQ(load(c.path, b), c.message);
        EXPECT_FALSE(b.holdsSamples());
    }
}
