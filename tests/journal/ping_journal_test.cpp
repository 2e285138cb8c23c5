/*
 * Tests the ping journal: journalLine turns a JournalEntry into one tab-separated line,
 * parseJournalLine turns such a line back into an entry or refuses it, PingJournal appends lines
 * to a file under a single header, and readJournalTail reads the last entries back. Round trips
 * compare whole entries, so formatting and parsing must agree field by field, including escaped
 * text and absent values.
 */
#include "journal/ping_journal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

JournalEntry ping() {
    JournalEntry e;
    e.kind = JournalKind::Ping;
    e.utcMs = 1797188707400;  // 2026-12-13 19:05:07.4
    e.buffer = "Main";
    e.lengthMs = 230;
    e.snrDb = 9.5;
    e.toneHz = 2012;
    e.speedLpm = 2000;
    e.text = "KZ7XK QZ3RTW QZ7~";
    e.heard = "QZ3RTW 38";
    return e;
}

}  // namespace

TEST(PingJournal, ALineHoldsAnyEntryWhole) {
    // Milliseconds are cut to tenths, not rounded: 499 ms shows as .4.
    EXPECT_EQ(journalTime(1797188707499), "2026-12-13 19:05:07.4");
    // Nine fields in a fixed order: time, kind, buffer, length, SNR, tone, speed, text and heard.
    EXPECT_EQ(journalLine(ping()), "2026-12-13 19:05:07.4\tping\tMain\t230\t9.5\t2012\t2000\tKZ7XK QZ3RTW QZ7~\tQZ3RTW 38");

    std::vector<JournalEntry> entries{ping()};
    JournalEntry decode = ping();
    decode.kind = JournalKind::Decode;
    // An absent SNR and speed and an empty heard text must still keep their columns, so the line
    // still has eight tabs.
    decode.snrDb.reset();
    decode.speedLpm.reset();
    decode.heard.clear();
    decode.text = "[QZ3RTW]";
    entries.push_back(decode);
    JournalEntry awkward = ping();
    // Tabs, line breaks, backslashes, control and high bytes must be escaped so the line stays
    // whole, and the literal backslash-t in the text must come back as those two characters, not
    // as a tab.
    awkward.buffer = "03 a\tb\nc\\d\r\x01 \xc3\xa9t\xc3\xa9.wav";
    awkward.text = "\\t is not a tab";
    entries.push_back(awkward);
    for (const JournalEntry& e : entries) {
        const std::string line = journalLine(e);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 8);
        EXPECT_EQ(parseJournalLine(line), e) << line;
    }
}

TEST(PingJournal, LinesThatAreNoEntries) {
    const std::string good = journalLine(ping());
    // The header line, empty and one-word lines, a tenth field, a missing ninth, month 13, a time
    // without tenths, an unknown kind, and trailing escapes that are lone, unknown or cut short.
    for (const std::string& line : {std::string(journalHeader), std::string(), std::string("ping"),
                                    good + "\textra", good.substr(0, good.rfind('\t')),
                                    "2026-13-13 19:05:07.4" + good.substr(21), "2026-12-13 19:05:07" + good.substr(21),
                                    good.substr(0, 22) + "pong" + good.substr(26), good + "\\", good + "\\q",
                                    good + "\\x4"}) {
        EXPECT_FALSE(parseJournalLine(line)) << line;
    }
    // A CR LF line end reads as well.
    EXPECT_TRUE(parseJournalLine(good + "\r"));
}

TEST(PingJournal, AppendsUnderItsHeaderAndReadsItsTail) {
    TempDir dir;
    PingJournal journal(dir / journalFileName);
    std::vector<JournalEntry> written;
    // Entries a second apart, each with its own length, so the ends of a tail can be told from
    // their neighbours.
    for (int i = 0; i < 3000; ++i) {
        JournalEntry e = ping();
        e.utcMs += i * 1000;
        e.lengthMs = i;
        ASSERT_TRUE(journal.append(e));
        written.push_back(e);
    }
    const std::string content = readFile(dir / journalFileName);
    // The header starts the file and is not repeated by later appends.
    EXPECT_EQ(content.rfind(journalHeader, 0), 0u);
    EXPECT_EQ(content.find(journalHeader, 1), std::string::npos);
    // A tail longer than one block read from the end, and the whole file.
    for (const size_t count : {size_t{1}, size_t{1000}, size_t{3000}, size_t{5000}}) {
        // Asking for 5000 of 3000 entries returns all 3000, oldest first.
        const std::vector<JournalEntry> tail = readJournalTail(dir / journalFileName, count);
        const size_t n = std::min(count, written.size());
        ASSERT_EQ(tail.size(), n);
        EXPECT_EQ(tail.front(), written[written.size() - n]);
        EXPECT_EQ(tail.back(), written.back());
    }
    // Damaged lines are passed over.
    writeFile(dir / "damaged.txt", "garbage\n" + journalLine(ping()) + "\n\x01\x02\n");
    // Of the three lines only the one valid entry is kept.
    EXPECT_EQ(readJournalTail(dir / "damaged.txt", 10).size(), 1u);
    // A missing file yields no entries rather than a failure.
    EXPECT_TRUE(readJournalTail(dir / "missing.txt", 10).empty());
}

// A journal that cannot be written says so once, and again when it fails
// anew after it worked.
TEST(PingJournal, AFailureIsReportedOnce) {
    TempDir dir;
    PingJournal journal(dir / "gone" / journalFileName);
    // The parent directory does not exist, so the append fails and the first takeFailure holds a
    // message naming the path.
    EXPECT_FALSE(journal.append(ping()));
    const std::string first = journal.takeFailure();
    EXPECT_NE(first.find("cannot be written"), std::string::npos);
    EXPECT_NE(first.find("gone"), std::string::npos);
    EXPECT_FALSE(journal.append(ping()));
    // A repeated failure is not reported again.
    EXPECT_EQ(journal.takeFailure(), "");
    std::filesystem::create_directory(dir / "gone");
    // With the directory made, the append succeeds, and this resets the report so the next failure
    // is told afresh.
    EXPECT_TRUE(journal.append(ping()));
    EXPECT_EQ(journal.takeFailure(), "");
    std::filesystem::remove_all(dir / "gone");
    EXPECT_FALSE(journal.append(ping()));
    EXPECT_NE(journal.takeFailure(), "");
}
