/*
 * Checks that pingvale-decode, run on a file the window saved, prints the same decode text as the
 * window's Decode button. It compares several blocks: the whole buffer, a middle stretch, and one
 * whose start lies after its end.
 */
#include "run_tool.h"
#include "support/main_window_fixture.h"
#include "support/test_signals.h"

#include <QAction>

// A ping saved with Save As decodes to the same text in the window and with
// pingvale-decode.
TEST_F(MainWindowTest, DecodeToolAgreesWithDecodeInTheWindow) {
    ASSERT_TRUE(start());
    SampleBuffer& b = state.store.buffers[1];
    // KeyedTone fields in order: 22050 Hz rate, speed 2000, a 2000 Hz tone, amplitude 90 and noise
    // ±3.
    fillBuffer(b, keyedSamples({22050, 2000, 2000, 90, 3}, "QZ3RTW 26 R", 2000, 3000));
    window->selectBuffer(1);

    const std::string path = (dir / "wav" / "saved.wav").string();
    prompts.saveAnswers.push_back(path);
    trigger(Cmd::SaveAs);
    ASSERT_TRUE(std::filesystem::exists(path));

    struct Block {
        int32_t from, to;
    };
    for (const Block& block :
         std::initializer_list<Block>{{0, b.length}, {1500, b.length / 2}, {b.length - 2000, 6000}}) {
        b.blockStart = block.from;
        b.blockEnd = block.to;
        // The block is changed directly on the buffer, so the window is told to refresh its
        // controls before Decode.
        window->updateControls();
        click(Ctl::Decode);
        const std::string inWindow = window->menuCommand(Cmd::DecodeResult)->text().toStdString();
        const ToolRun run =
            runDecodeTool({path, "--from", std::to_string(block.from), "--to", std::to_string(block.to)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The tool prints the window's text followed by a newline.
        EXPECT_EQ(run.out, inWindow + "\n") << block.from << "-" << block.to;
        // Rules out agreement on the "[]" text alone.
        EXPECT_NE(inWindow, "[]");
    }
}
