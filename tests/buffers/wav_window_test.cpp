/*
 * Drives the main window's Open and Save As commands through scripted prompts, then checks what
 * lands in the sample buffers, the settings and the files on disk. The fixture starts the window
 * and makes a pings folder that saveFile writes 8-bit WAV files into. Each test queues answers in
 * prompts before triggering a command, and an empty queue acts as cancel or "No". today() rebuilds
 * the date digits the window puts into suggested names.
 */
#include "buffers/wav_file.h"
#include "support/main_window_fixture.h"
#include "support/sound_files.h"
#include "support/test_signals.h"

#include <QAction>
#include <sndfile.h>
#include <ctime>

namespace {

// Builds n samples that rise from first and wrap every 50 values, so neighbours differ;
// samples(300, 3)[299] is 3 + 299 % 50 = 52.
std::vector<int8_t> samples(int n, int8_t first) {
    std::vector<int8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int8_t>(first + i % 50);
    return v;
}

class WavWindowTest : public MainWindowTest {
protected:
    // The ASSERT aborts set-up if the window fails to start, and clearing the messages leaves only
    // those each test causes.
    void SetUp() override {
        ASSERT_TRUE(start());
        prompts.messages.clear();
        std::filesystem::create_directories(dir / "pings");
    }
    // Writes v at rate samples per second (22050 unless given) and returns the path to queue as an
    // answer; a failed write fails the test but the path is still returned.
    std::string saveFile(const std::string& name, const std::vector<int8_t>& v, int32_t rate = 22050) {
        const std::string path = (dir / "pings" / name).string();
        EXPECT_TRUE(writeWavFile(path, v.data(), static_cast<int32_t>(v.size()), rate));
        return path;
    }
    std::string today() const {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char text[32];
        // tm_year counts from 1900, so % 100 leaves the last two digits, and tm_mon starts at 0,
        // hence the + 1; the result is six digits, year then month then day.
        std::snprintf(text, sizeof text, "%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
        return text;
    }
};

}  // namespace

TEST_F(WavWindowTest, OpenLoadsIntoTheFirstEmptySideBufferAndSelectsIt) {
    // Buffers 1 and 2 now hold one sample each, so 3 is the first empty side buffer the open must
    // pick.
    fillBuffer(state.store.buffers[1], {1});
    fillBuffer(state.store.buffers[2], {1});
    const std::string path = saveFile("QZ3RTW_261212_004.wav", samples(300, 3));
    prompts.openAnswers.push_back(path);
    trigger(Cmd::Open);

    // The dialog opens in the wav folder set at start; after the open, FileDir follows the folder
    // the file came from.
    EXPECT_EQ(prompts.fileDialogFolders, std::vector<std::string>{(dir / "wav").string()});
    EXPECT_EQ(state.store.activeIndex, 3);
    EXPECT_EQ(state.store.buffers[3].length, 300);
    EXPECT_EQ(state.store.buffers[3].data[299], samples(300, 3)[299]);
    EXPECT_EQ(state.settings.FileDir, (dir / "pings").string());
    EXPECT_TRUE(window->windowTitle().contains("QZ3RTW_261212_004.wav"));
    EXPECT_TRUE(prompts.messages.empty());

    // With a side buffer active, Open replaces it.
    prompts.openAnswers.push_back(saveFile("other.wav", samples(40, 9)));
    // Buffer 3 is active now, so the file replaces it instead of going to buffer 4.
    trigger(Cmd::Open);
    EXPECT_EQ(state.store.activeIndex, 3);
    EXPECT_EQ(state.store.buffers[3].length, 40);
    EXPECT_EQ(state.store.buffers[3].name, "other.wav");
}

TEST_F(WavWindowTest, OpenOfABadFileShowsWhyAndStillSelectsTheTarget) {
    // Only a header that stops after its format fields. The embedded zero bytes are why the string
    // is built with an explicit length, and sizeof - 1 leaves out the literal's closing NUL.
    const char header[] = "RIFF0000WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00";
    writeFile(dir / "pings" / "bad.wav", std::string(header, sizeof header - 1));
    fillBuffer(state.store.buffers[1], {5, 6});
    state.store.buffers[1].name = "kept.wav";
    // Buffer 1 is selected and full, so the failed open must leave its two samples and its name as
    // they were.
    window->selectBuffer(1);
    prompts.openAnswers.push_back((dir / "pings" / "bad.wav").string());
    trigger(Cmd::Open);
    // The loader's reason, and libsndfile's on a line of its own.
    ASSERT_EQ(prompts.texts().size(), 1u);
    const std::string text = prompts.texts().front();
    // Only the first line is compared exactly; the text after it is only required to exist.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Not mono file !");
    EXPECT_NE(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(state.store.activeIndex, 1);
    EXPECT_EQ(state.store.buffers[1].length, 2);
    EXPECT_EQ(state.store.buffers[1].name, "kept.wav");
}

// A recording another program made, 16-bit stereo at 44100 Hz, lands as the
// same signal in 8 bits at SampleRate would.
TEST_F(WavWindowTest, OpenReadsOtherProgramsFiles) {
    const std::vector<int8_t> signal = samples(4410, -20);
    const std::string eightBit = saveFile("mono8.wav", signal, 44100);
    const std::string stereo = (dir / "pings" / "stereo16.wav").string();
    // Same samples at the same rate, but as two 16-bit channels, with inEveryChannel putting the
    // signal into both.
    ASSERT_TRUE(writeSound(stereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, signal.size(), inEveryChannel(signal)));
    for (const std::string& path : {eightBit, stereo}) {
        prompts.openAnswers.push_back(path);
        // The 8-bit file goes to buffer 1 and the stereo one to buffer 2, each replacing the
        // selected side buffer.
        window->selectBuffer(path == eightBit ? 1 : 2);
        trigger(Cmd::Open);
    }
    EXPECT_TRUE(prompts.messages.empty());
    const SampleBuffer& a = state.store.buffers[1];
    const SampleBuffer& b = state.store.buffers[2];
    ASSERT_EQ(b.length, a.length);
    // 4410 samples at 44100 Hz are a tenth of a second, so both files convert to SampleRate / 10
    // samples and must match sample for sample.
    ASSERT_EQ(b.length, state.settings.SampleRate / 10);
    EXPECT_TRUE(std::equal(a.data.get(), a.data.get() + a.length, b.data.get()));
    EXPECT_EQ(b.name, "stereo16.wav");
    EXPECT_TRUE(window->windowTitle().contains("stereo16.wav"));
}

TEST_F(WavWindowTest, CancelledOpenChangesNothing) {
    trigger(Cmd::Open);  // the script cancels
    // Buffer 0 stays active, buffer 1 stays empty and FileDir keeps the folder set at start.
    EXPECT_EQ(state.store.activeIndex, 0);
    EXPECT_FALSE(state.store.buffers[1].holdsSamples());
    EXPECT_EQ(state.settings.FileDir, (dir / "wav").string());
}

TEST_F(WavWindowTest, SaveAsSuggestsRunningNumbersAndKeepsTheName) {
    fillBuffer(state.store.buffers[1], samples(500, 1));
    fillBuffer(state.store.buffers[2], samples(500, 2));
    // The slash in ToRadio comes out as a dash in the suggested names.
    state.settings.ToRadio = "QZ3RTW/P";
    const std::string wav = (dir / "wav").string();
    const std::string first = "QZ3RTW-P_" + today() + "_001";
    const std::string second = "QZ3RTW-P_" + today() + "_002";

    window->selectBuffer(1);
    // The saved buffer takes its name from the path given as the answer.
    prompts.saveAnswers.push_back(wav + "/" + first + ".wav");
    trigger(Cmd::SaveAs);
    window->selectBuffer(2);
    prompts.saveAnswers.push_back(wav + "/" + second + ".wav");
    trigger(Cmd::SaveAs);
    window->selectBuffer(1);
    trigger(Cmd::SaveAs);  // cancelled

    // Unnamed buffers are offered the next running number without an extension; buffer 1, already
    // saved, is offered its kept name with .wav.
    EXPECT_EQ(prompts.saveSuggestions, (std::vector<std::string>{first, second, first + ".wav"}));
    EXPECT_EQ(state.store.buffers[2].name, second + ".wav");
    EXPECT_TRUE(window->windowTitle().contains(QString::fromStdString(first + ".wav")));
    const std::string bytes = readFile(wav + "/" + second + ".wav");
    // Each saved file is 46 header bytes plus one per sample: 500 samples give 546, 3 give 49 and
    // 200 give 246 below. Byte 46 is the first sample of samples(500, 2), value 2, stored as 2 +
    // 128 = 0x82 because 8-bit WAV data is unsigned.
    EXPECT_EQ(bytes.size(), 546u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[46]), 0x82);
}

TEST_F(WavWindowTest, SaveAsAsksBeforeOverwriting) {
    fillBuffer(state.store.buffers[1], samples(200, 1));
    window->selectBuffer(1);
    const std::string path = saveFile("there.wav", {7, 7, 7});
    prompts.saveAnswers.push_back(path);
    trigger(Cmd::SaveAs);  // "No"
    EXPECT_EQ(prompts.overwriteQuestions, 1);
    // No overwrite answer was queued, so the 3-sample file is untouched at 49 bytes and the buffer
    // stays unnamed.
    EXPECT_EQ(readFile(path).size(), 49u);
    EXPECT_EQ(state.store.buffers[1].name, "");

    prompts.saveAnswers.push_back(path);
    prompts.overwriteAnswers.push_back(true);
    trigger(Cmd::SaveAs);
    EXPECT_EQ(readFile(path).size(), 246u);
    EXPECT_EQ(state.store.buffers[1].name, "there.wav");
}

TEST_F(WavWindowTest, NothingToSave) {
    window->selectBuffer(4);
    // Buffer 4 is empty, so the menu item is disabled. Calling OnSaveAs directly tests the
    // handler's own check, which reports and never opens the save dialog.
    EXPECT_FALSE(enabled(Cmd::SaveAs));
    window->OnSaveAs();  // as the hotkey would
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"There is nothing in buffer !"});
    EXPECT_TRUE(prompts.saveSuggestions.empty());
}

TEST_F(WavWindowTest, SaveIntoAMissingFolderIsReported) {
    fillBuffer(state.store.buffers[1], samples(200, 1));
    window->selectBuffer(1);
    // The gone folder is never created, so the write fails, the error is shown and the buffer
    // keeps no name.
    prompts.saveAnswers.push_back((dir / "gone" / "x.wav").string());
    trigger(Cmd::SaveAs);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Cannot create WAV file !"});
    EXPECT_EQ(state.store.buffers[1].name, "");
}

TEST_F(WavWindowTest, LoadedMainBufferCopyIsCutToThePeriod) {
    // The file holds 30000 samples; with Period at 1 the copy in buffer 1 stops at 22050.
    state.settings.Period = 1;
    prompts.openAnswers.push_back(saveFile("long.wav", samples(30000, 0)));
    trigger(Cmd::Open);
    EXPECT_EQ(state.store.buffers[1].length, 22050);
}
