/*
 * Tests CopyBoard, which takes pings tagged with their period's start in UTC seconds, an optional
 * SNR, decoded text and evidence from its own matcher. It keeps one row per period and a contact
 * merged across the rows. The tests check the grouping of pings into rows, that faint pings are
 * heard together, the clearing when the partner changes, and the limit on kept rows.
 */
#include "exchange/copy_board.h"
#include "simulated_ping.h"

#include <gtest/gtest.h>

namespace {

// The two calls of the exchange, in the order the board is built with.
const ExchangeCalls calls{"QZ7XK", "QZ3RTW"};

// Runs the board's own matcher on a simulated ping, so the evidence is judged against the calls
// the board holds.
PingEvidence evidenceOf(const CopyBoard& board, const PingCase& c) {
    return board.matcher().evidence(simulatedPing(c).ping());
}

}  // namespace

TEST(CopyBoard, OneRowPerPeriodAndTheContactAcrossThem) {
    CopyBoard board(calls);
    const PingEvidence callsPing = evidenceOf(board, {"QZ7XKQZ3RTW <", "QZ7XK"});
    const PingEvidence noise = evidenceOf(board, {"QZ7XKQZ3RTW <", "", 22050, 2000, -40});
    board.addPing(600, 9.5, "QZ7XKQZ3", callsPing);
    board.addPing(600, 3.0, "~XKQZ3RTW", noise);
    // No SNR for this ping, so its row's bestSnrDb stays empty, as checked below.
    board.addPing(720, std::nullopt, "", evidenceOf(board, {"RRR RRR RRR <", "RRR"}));
    // A late ping of the first period still goes into its own row.
    board.addPing(600, 11.0, "", noise);

    // Pings at 600 and 720 make two rows. The first row holds three pings, and its best SNR of
    // 11.0 comes from the late ping.
    ASSERT_EQ(board.rows().size(), 2u);
    const PeriodRow& first = board.rows()[0];
    EXPECT_EQ(first.startUtc, 600);
    EXPECT_EQ(first.pings, 3);
    EXPECT_EQ(first.bestSnrDb, 11.0);
    // The combined text is expected to join the two fragments "QZ7XKQZ3" and "~XKQZ3RTW" where
    // they overlap.
    EXPECT_EQ(first.combined, "QZ7XKQZ3RTW");
    EXPECT_EQ(heardText(first.heard, calls), "QZ3RTW QZ7XK");
    EXPECT_EQ(heardText(board.rows()[1].heard, calls), "RRR");
    EXPECT_FALSE(board.rows()[1].bestSnrDb);
    EXPECT_EQ(heardText(board.contact(), calls), "QZ3RTW QZ7XK RRR");
    EXPECT_EQ(board.firstHeardUtc(), 600);
    EXPECT_EQ(board.lastHeardUtc(), 720);

    // The same calls keep the board; another partner starts a new one.
    board.setCalls(exchangeCalls("qz7xk", "QZ3RTW"));
    EXPECT_EQ(board.rows().size(), 2u);
    // A new partner clears the rows, the contact and the first-heard time.
    board.setCalls({"QZ7XK", "QZ9AAA"});
    EXPECT_TRUE(board.rows().empty());
    EXPECT_FALSE(board.contact().any());
    EXPECT_FALSE(board.firstHeardUtc());
}

// Pings too faint alone: the period hears what they carried together.
TEST(CopyBoard, APeriodHearsWhatItsPingsCarriedTogether) {
    CopyBoard board(calls);
    bool alone = false;
    // Ten seeds give ten different simulated pings. `alone` becomes true if any single ping's own
    // hits already contain "R38".
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        const PingCase p{"R38 R38 R38 <", "R38", 22050, 3000, 5.5, 200, 10, seed};
        for (const ElementHit& h : board.addPing(60, 5.5, "", evidenceOf(board, p))) alone |= h.text == "R38";
    }
    EXPECT_FALSE(alone);
    EXPECT_TRUE(board.rows()[0].heard.has(ElementKind::RBeforeReport));
    EXPECT_EQ(board.contact().reports, std::vector<std::string>{"38"});
}

TEST(CopyBoard, KeepsAtMostItsRowLimit) {
    CopyBoard board(calls);
    // Each ping lies 60 s after the last, so each makes its own row. With five pings over the
    // limit, the five oldest are dropped and the front row starts at 300.
    for (int64_t i = 0; i < static_cast<int64_t>(CopyBoard::rowLimit) + 5; ++i) board.addPing(60 * i, 1, "", {});
    EXPECT_EQ(board.rows().size(), CopyBoard::rowLimit);
    EXPECT_EQ(board.rows().front().startUtc, 60 * 5);
}
