/*
 * Tests the ping log: how times and rows turn into text, sample marks that record a stretch of a
 * buffer and later tell whether those samples are unchanged, blocks with margins and the zoomed
 * view around them, and the PingLog list with its ticks, setting aside, search replacement,
 * capacity and earlier-session rows. The helper give() fills a store's buffer with varied samples,
 * and pingAt() builds an entry whose mark is taken on the samples as they are at that moment. Any
 * later change to the buffer therefore shows up in stillHolds() and pingStarts().
 */
#include "analysis/ping_log.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A buffer of `length` samples that differ from their neighbours, so any
// overwrite shows.
SampleBuffer& give(BufferStore& store, int index, int32_t length) {
    // The old array is replaced, not refilled, so a mark taken before a second give() on the same
    // index sees a new buffer; the "made afresh longer" case relies on this.
    SampleBuffer& b = store.buffers[static_cast<size_t>(index)];
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    // Values stay in -125..125, and neighbours step by 37 modulo 251 (i=0 gives -125, i=1 gives
    // -88, i=2 gives -51). The i/251 term shifts the pattern every 251 samples, so a fill with any
    // constant changes nearly every sample it covers.
    for (int32_t i = 0; i < length; ++i) b.data[i] = static_cast<int8_t>((i * 37 + i / 251) % 251 - 125);
    b.length = length;
    // Zoom 1 from 0 shows the whole buffer, the state viewOnBlock is tested from.
    b.zoom = 1;
    b.viewStart = 0;
    return b;
}

// The tests pass live for pings the capture found and false for those from a search;
// dropSearchedPingsOf keeps the live ones.
LogEntry pingAt(const BufferStore& store, int index, int32_t start, int32_t end, bool live) {
    LogEntry e;
    if (live) e.clockSeconds = 3600;
    // With no name, index 0 gives "Main" and the others give their two-digit number.
    e.buffer = bufferLabel(index, {});
    e.mark = markOf(store, index, start, end);
    return e;
}

}  // namespace

TEST(PingLogTexts, TimesAreCutToTenthsAndWrapAtMidnight) {
    const struct {
        double seconds;
        const char* clock;
    } cases[] = {
        {0, "00:00:00.0"},          {12 * 3600 + 4 * 60 + 7.38, "12:04:07.3"},
        {86399.99, "23:59:59.9"},   {-0.5, "23:59:59.5"},
        {86400.2, "00:00:00.2"},    {9 * 3600 + 5 * 60 + 7.1, "09:05:07.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(clockText(c.seconds), c.clock) << c.seconds;
    EXPECT_EQ(offsetText(0), "+00:00.0");
    // The offset is minutes and seconds with a plus sign, cut to tenths like the clock.
    EXPECT_EQ(offsetText(12.34), "+00:12.3");
    EXPECT_EQ(offsetText(75), "+01:15.0");
    EXPECT_EQ(offsetText(0.3), "+00:00.3");  // 0.3 is a hair under three tenths in binary
}

// SNR is rounded to one decimal (12.46 gives 12.5) and tone to whole hertz (2013.4 gives 2013),
// while the time is cut (7.35 gives .3). A Decode shows its offset and leaves SNR, speed and heard
// empty, and its copied text leaves out what it lacks.
TEST(PingLogTexts, RowsOfAPingAndOfADecode) {
    LogEntry ping;
    ping.clockSeconds = 12 * 3600 + 4 * 60 + 7.35;
    ping.buffer = "Main";
    ping.lengthMs = 184;
    ping.snrDb = 12.46;
    ping.toneHz = 2013.4;
    ping.speed = 2004;
    ping.text = "QZ3RTW QZ7XK";
    ping.heard = "QZ3RTW QZ7XK";
    EXPECT_EQ(rowTexts(ping), (std::array<std::string, LogColumns>{"12:04:07.3", "Main", "184", "12.5", "2013",
                                                                   "2004", "QZ3RTW QZ7XK", "QZ3RTW QZ7XK"}));
    EXPECT_EQ(copiedText(ping), "12:04:07.3 12.5 dB 2013 Hz QZ3RTW QZ7XK heard: QZ3RTW QZ7XK");
    // A date from an earlier session goes in front of the copied text.
    ping.earlierDate = "2026-12-12";
    EXPECT_EQ(copiedText(ping), "2026-12-12 12:04:07.3 12.5 dB 2013 Hz QZ3RTW QZ7XK heard: QZ3RTW QZ7XK");
    LogEntry decode;
    decode.kind = LogKind::Decode;
    decode.offsetSeconds = 3.25;
    decode.buffer = bufferLabel(3, "practice.wav");
    decode.lengthMs = 5000;
    decode.toneHz = 2000;
    decode.text = "[CQ]";
    EXPECT_EQ(rowTexts(decode),
              (std::array<std::string, LogColumns>{"+00:03.2", "03 practice.wav", "5000", "", "2000", "", "", "[CQ]"}));
    EXPECT_EQ(copiedText(decode), "+00:03.2 2000 Hz [CQ]");
    // The name is ignored for index 0, and index 10 needs no padding.
    EXPECT_EQ(bufferLabel(0, "ignored"), "Main");
    EXPECT_EQ(bufferLabel(10, {}), "10");
}

// Each case takes a mark, changes the buffer and checks whether the mark still holds. The end is
// exclusive: writing from 3000 on leaves 1000..3000 held. Changes at either end of the stretch, a
// length change, or a freed buffer all break the mark. A stretch with end below start runs round
// the loop (9000..10000, then 0..500).
TEST(SampleMarks, HeldUntilTheSamplesChange) {
    const struct {
        const char* name;
        int index;
        int32_t start, end;
        void (*change)(BufferStore&);
        bool held;
    } cases[] = {
        {"untouched", 0, 1000, 3000, [](BufferStore&) {}, true},
        {"elsewhere overwritten", 0, 1000, 3000,
         [](BufferStore& s) { std::fill_n(s.main().data.get() + 3000, 5000, int8_t{0}); }, true},
        {"its first tenth overwritten", 0, 1000, 3000,
         [](BufferStore& s) { std::fill_n(s.main().data.get() + 900, 300, int8_t{5}); }, false},
        {"its last samples overwritten", 0, 1000, 3000,
         [](BufferStore& s) { std::fill_n(s.main().data.get() + 2960, 40, int8_t{5}); }, false},
        {"buffer cleared", 0, 1000, 3000,
         [](BufferStore& s) { std::fill_n(s.main().data.get(), s.main().length, int8_t{0}); }, false},
        {"buffer made afresh longer", 0, 1000, 3000, [](BufferStore& s) { give(s, 0, 20000); }, false},
        {"side buffer freed", 2, 100, 900,
         [](BufferStore& s) {
             // Pointer and length are both reset, so stillHolds must fail without reading samples.
             s.buffers[2].data.reset();
             s.buffers[2].length = 0;
         },
         false},
        {"round the loop's end, untouched", 0, 9000, 500, [](BufferStore&) {}, true},
        {"round the loop's end, its part at the start overwritten", 0, 9000, 500,
         [](BufferStore& s) { std::fill_n(s.main().data.get(), 400, int8_t{1}); }, false},
    };
    // A fresh store for each case, so one case's change does not carry into the next.
    for (const auto& c : cases) {
        BufferStore store;
        give(store, 0, 10000);
        give(store, 2, 1000);
        const SampleMark m = markOf(store, c.index, c.start, c.end);
        // The mark must hold before the change, so a later false comes from the change alone.
        ASSERT_TRUE(stillHolds(store, m)) << c.name;
        c.change(store);
        EXPECT_EQ(stillHolds(store, m), c.held) << c.name;
    }
}

TEST(SampleMarks, AnEmptyOrMissingStretchIsNeverHeld) {
    BufferStore store;
    give(store, 0, 10000);
    EXPECT_FALSE(stillHolds(store, markOf(store, 0, 500, 500)));
    EXPECT_FALSE(stillHolds(store, markOf(store, 4, 0, 100)));   // buffer 04 is empty
    // An end past the length is not read as wrapping: 12000 in a 10000-sample buffer never holds.
    EXPECT_FALSE(stillHolds(store, markOf(store, 0, 9000, 12000)));  // runs past the end
    EXPECT_FALSE(stillHolds(store, markOf(store, 11, 0, 100)));
}

// In the main buffer, margins wrap modulo its length (50 - 100 gives 9950, 9950 + 100 gives 50).
// In a side buffer they are clamped to its ends (30 - 100 gives 0, 980 + 100 gives 1000), unless
// the stretch itself already wraps. For 1000..9000 with 5000 the margins come down to 999 each, so
// the block does not close round the whole loop.
TEST(SampleMarks, BlocksWithMarginsWrapOnlyRoundTheLoop) {
    const struct {
        const char* name;
        int index;
        int32_t start, end, margin;
        MarkBlock block;
    } cases[] = {
        {"main, inside", 0, 1000, 3000, 100, {900, 3100}},
        {"main, near its start: round the end", 0, 50, 3000, 100, {9950, 3100}},
        {"main, near its end: round to the start", 0, 7000, 9950, 100, {6900, 50}},
        {"main, a stretch that runs round", 0, 9000, 500, 100, {8900, 600}},
        {"main, margins shrink to leave a gap", 0, 1000, 9000, 5000, {1, 9999}},
        {"side buffer: within its ends", 2, 30, 980, 100, {0, 1000}},
        {"side buffer, inside", 2, 300, 500, 100, {200, 600}},
        {"side buffer, a wrapped block", 2, 900, 100, 50, {850, 150}},
    };
    BufferStore store;
    give(store, 0, 10000);
    give(store, 2, 1000);
    for (const auto& c : cases) {
        const MarkBlock b = blockAround(markOf(store, c.index, c.start, c.end), c.margin);
        EXPECT_EQ(b.start, c.block.start) << c.name;
        EXPECT_EQ(b.end, c.block.end) << c.name;
    }
}

// The view spans three block widths around the block's centre. A 10000-sample block gives a span
// of 30000, zoom 1200000/30000 = 40, and a start of 605000 - 15000 = 590000, kept within the
// buffer at either end. A 10-sample block would need a zoom above 200, so 200 gives a span of 6000
// and a start of 5005 - 3000 = 2005. A block of half the buffer gets zoom 1.
TEST(SampleMarks, TheViewCentresTheBlockAtAThirdOfItsWidth) {
    const struct {
        const char* name;
        MarkBlock block;
        int32_t zoom, viewStart;
    } cases[] = {
        {"middle", {600000, 610000}, 40, 590000},   // span 30000
        {"at the start", {0, 10000}, 40, 0},
        {"at the end", {1190000, 1200000}, 40, 1170000},
        {"tiny: the largest zoom", {5000, 5010}, 200, 2005},  // span 6000
        {"half the buffer: whole view", {0, 600000}, 1, 0},
        {"round the end: on its middle, the loop's start", {1195000, 5000}, 40, 0},
    };
    // Each case gets a fresh buffer at zoom 1 from 0.
    for (const auto& c : cases) {
        BufferStore store;
        SampleBuffer& b = give(store, 0, 1200000);
        viewOnBlock(b, c.block);
        EXPECT_EQ(b.zoom, c.zoom) << c.name;
        EXPECT_EQ(b.viewStart, c.viewStart) << c.name;
    }
}

// Ticks come back sorted whatever the order of adding. They include only pings, not Decodes, only
// those of the buffer asked for, within the view, and still held. pings() counts 4, leaving out
// the Decode.
TEST(PingLogList, TicksAreThePingsTheBufferStillHoldsWithinTheView) {
    BufferStore store;
    give(store, 0, 10000);
    give(store, 1, 5000);
    PingLog log;
    log.add(pingAt(store, 0, 8000, 8500, true));
    log.add(pingAt(store, 0, 1000, 1500, true));
    log.add(pingAt(store, 0, 4000, 4500, true));
    log.add(pingAt(store, 1, 2000, 2500, false));
    LogEntry decode = pingAt(store, 0, 3000, 3500, false);
    decode.kind = LogKind::Decode;
    log.add(decode);
    EXPECT_EQ(log.pings(), 4u);

    EXPECT_EQ(log.pingStarts(store, 0, 0, 10000, 10000), (std::vector<int32_t>{1000, 4000, 8000}));
    // The view 2000..8000 leaves out the ping at 1000 and keeps the one at 8000.
    EXPECT_EQ(log.pingStarts(store, 0, 2000, 8000, 6000), (std::vector<int32_t>{4000, 8000}));
    EXPECT_EQ(log.pingStarts(store, 1, 0, 5000, 5000), (std::vector<int32_t>{2000}));
    std::fill_n(store.main().data.get() + 3900, 700, int8_t{0});  // the capture went over the second
    EXPECT_EQ(log.pingStarts(store, 0, 0, 10000, 10000), (std::vector<int32_t>{1000, 8000}));
}

// A column of the view shows one tick however many pings begin in it; the
// first one its buffer still holds stands for them.
TEST(PingLogList, OneTickForEachColumn) {
    BufferStore store;
    give(store, 0, 20000);
    PingLog log;
    // 100, 150 and 199 share column 1; 5000 and 5099 share column 50; 9950 and 9999 share column
    // 99; 10000 and 10001 share column 100.
    for (int32_t start : {100, 150, 199, 200, 5000, 5099, 9950, 9999, 10000, 10001})
        log.add(pingAt(store, 0, start, start + 30, true));
    // 100 columns of 100 samples over 0..10000; the last sample is in the
    // 101st, just outside, as the view has it.
    EXPECT_EQ(log.pingStarts(store, 0, 0, 10000, 100), (std::vector<int32_t>{100, 200, 5000, 9950, 10000}));
    // Samples 100..139 cover the ping at 100 (to 130) but not the one at 150, which then stands
    // for column 1.
    std::fill_n(store.main().data.get() + 100, 40, int8_t{9});  // over the first
    EXPECT_EQ(log.pingStarts(store, 0, 0, 10000, 100), (std::vector<int32_t>{150, 200, 5000, 9950, 10000}));
    // A view of 445 columns over 1000 samples from 4900: columns of 2.2 samples.
    EXPECT_EQ(log.pingStarts(store, 0, 4900, 5900, 445), (std::vector<int32_t>{5000, 5099}));
}

// The capture goes over the loop again and again: what it wrote over is no
// longer looked at, but a side buffer made anew with the same samples (the
// same file opened again) shows its ticks again.
TEST(PingLogList, OverwrittenPingsAreSetAsideUntilTheBufferIsMadeAnew) {
    BufferStore store;
    give(store, 0, 10000);
    give(store, 2, 5000);
    PingLog log;
    log.add(pingAt(store, 0, 1000, 1500, true));
    log.add(pingAt(store, 0, 6000, 6500, true));
    std::fill_n(store.main().data.get() + 900, 1000, int8_t{1});
    // Both main-buffer pings were found live; only the one inside the overwritten range 900..1900
    // is set aside.
    log.setAsideOverwritten(store, 0, 900, 1900);
    EXPECT_EQ(log.pingStarts(store, 0, 0, 10000, 10000), (std::vector<int32_t>{6000}));

    log.add(pingAt(store, 2, 300, 600, false));
    // A copy of the side buffer's samples, before they are written over in place.
    const std::vector<int8_t> file(store.buffers[2].data.get(), store.buffers[2].data.get() + 5000);
    std::fill_n(store.buffers[2].data.get(), 5000, int8_t{4});  // another file, in place
    EXPECT_EQ(log.pingStarts(store, 2, 0, 5000, 5000), std::vector<int32_t>{});
    auto again = std::make_unique<int8_t[]>(5000);
    std::copy(file.begin(), file.end(), again.get());
    // A new array with the same samples brings the tick back, so a mark goes by the samples it
    // covers, not by the array that holds them.
    store.buffers[2].data = std::move(again);  // the first file, opened again
    EXPECT_EQ(log.pingStarts(store, 2, 0, 5000, 5000), (std::vector<int32_t>{300}));
}

TEST(PingLogList, ANewSearchReplacesOnlyWhatTheBufferStillHolds) {
    BufferStore store;
    give(store, 0, 10000);
    give(store, 1, 5000);
    PingLog log;
    log.add(pingAt(store, 1, 100, 400, false));   // an earlier file in 01
    // The file in buffer 01 is overwritten, so the ping at 100 no longer holds and the search does
    // not replace it.
    std::fill_n(store.buffers[1].data.get(), 5000, int8_t{3});
    log.add(pingAt(store, 1, 2000, 2500, false));  // the file in 01 now
    log.add(pingAt(store, 1, 3000, 3500, true));   // not from a search
    log.add(pingAt(store, 0, 1000, 1500, false));  // another buffer
    // Only the searched ping the buffer still holds (2000) goes; true says something was dropped,
    // and the second call finds nothing left.
    EXPECT_TRUE(log.dropSearchedPingsOf(store, 1));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.at(0).mark.start, 100);
    EXPECT_EQ(log.at(1).mark.start, 3000);
    EXPECT_EQ(log.at(2).mark.bufferIndex, 0);
    EXPECT_EQ(log.pings(), 3u);
    EXPECT_EQ(log.pingStarts(store, 1, 0, 5000, 5000), (std::vector<int32_t>{3000}));
    EXPECT_FALSE(log.dropSearchedPingsOf(store, 1));
}

TEST(PingLogList, TheOldestGoFirstBeyondTheCapacity) {
    BufferStore store;
    give(store, 0, 1000);
    PingLog log;
    LogEntry decode = pingAt(store, 0, 0, 10, false);
    decode.kind = LogKind::Decode;
    log.add(decode);
    for (size_t i = 0; i < PingLog::capacity; ++i) log.add(pingAt(store, 0, 10, 20, true));
    EXPECT_EQ(log.size(), PingLog::capacity);
    // Adding at the capacity drops the oldest entry first, here the Decode.
    EXPECT_EQ(log.pings(), PingLog::capacity);  // the Decode went
    log.add(pingAt(store, 0, 30, 40, true));
    EXPECT_EQ(log.size(), PingLog::capacity);
    EXPECT_EQ(log.pings(), PingLog::capacity);
    EXPECT_EQ(log.at(log.size() - 1).mark.start, 30);
    // The many pings at 10 share one column and give one tick.
    EXPECT_EQ(log.pingStarts(store, 0, 0, 1000, 1000), (std::vector<int32_t>{10, 30}));
    for (size_t i = 0; i < PingLog::capacity; ++i) log.add(pingAt(store, 0, 50, 60, true));
    // A full capacity of new entries pushes every ping at 10 and 30 out.
    EXPECT_EQ(log.pingStarts(store, 0, 0, 1000, 1000), (std::vector<int32_t>{50}));
}

// An earlier session's rows go below this session's, count among no pings
// and give no tick; the capacity keeps the newest of them.
TEST(PingLogList, EarlierRowsGoBelowTheSessionsAndCountAmongNoPings) {
    BufferStore store;
    give(store, 0, 1000);
    PingLog log;
    log.add(pingAt(store, 0, 100, 200, true));
    std::vector<LogEntry> earlier(3);
    for (size_t i = 0; i < earlier.size(); ++i) {
        earlier[i].earlierDate = "2026-12-12";
        earlier[i].text = "E" + std::to_string(i);
        // Index -1 ties the row to no buffer, so it can give no tick.
        earlier[i].mark.bufferIndex = -1;
    }
    earlier.push_back(LogEntry{});  // undated: not an earlier row
    // Only the three dated entries count; the undated one is left out.
    EXPECT_EQ(log.roomForEarlier(earlier), 3u);
    log.addEarlier(earlier);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.at(0).text, "E0");
    EXPECT_EQ(log.at(2).text, "E2");
    EXPECT_EQ(log.at(3).mark.start, 100);
    EXPECT_EQ(log.pings(), 1u);
    EXPECT_EQ(log.pingStarts(store, 0, 0, 1000, 1000), (std::vector<int32_t>{100}));
    log.setHeard(3, "QZ3RTW");
    EXPECT_EQ(log.at(3).heard, "QZ3RTW");
    log.setHeard(9, "QZ3RTW");  // no such entry: nothing
    // Going at the capacity takes no session ping from the count.
    for (size_t i = 0; i < 4; ++i) log.dropOldest();
    // The three earlier rows went without lowering the count; the session ping then took it from 1
    // to 0.
    EXPECT_EQ(log.pings(), 0u);

    PingLog full;
    // Two places left, so only two of the three earlier rows fit.
    for (size_t i = 0; i + 2 < PingLog::capacity; ++i) full.add(pingAt(store, 0, 10, 20, true));
    EXPECT_EQ(full.roomForEarlier(earlier), 2u);
    full.addEarlier(earlier);
    EXPECT_EQ(full.size(), PingLog::capacity);
    EXPECT_EQ(full.at(0).text, "E1");  // the newest two
    EXPECT_EQ(full.pings(), PingLog::capacity - 2);
}
