/*
 * Tests the ADIF log writer and reader together: contacts are appended with appendContact, the
 * file is read back with readFile, and parseAdif must accept it with the expected header and
 * fields in each record. appendContact reports success with an empty string and refusal with a
 * message, and a refused append must leave the file byte for byte as it was. adifBand maps a
 * frequency in MHz to a band name. parseAdif is also checked on a file from another program and on
 * many malformed inputs, each of which must yield a non-empty fault.
 */
#include "journal/adif_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

ContactRecord contact() {
    ContactRecord c;
    c.call = "QZ3RTW";
    c.startUtc = 1797188640;  // 2026-12-13 19:04:00
    c.endUtc = 1797189240;    // 19:14:00
    c.freqMHz = 144.37;
    c.rstSent = "27";
    c.rstRcvd = "38";
    c.stationCallsign = "QZ7XK";
    return c;
}

}  // namespace

TEST(AdifLog, TheWrittenLogImportsAsValidAdif) {
    TempDir dir;
    const auto file = dir / adifFileName;
    ContactRecord second = contact();
    second.call = "QX9ABC/P";
    // This is 17700 s after the first contact's start, giving 23:59:00; the 120 s contact ends at
    // 00:01:00, so QSO_DATE_OFF must move to the next day while QSO_DATE keeps the start day.
    second.startUtc = 1797206340;  // 23:59:00, over midnight
    second.endUtc = 1797206460;
    // An empty report must leave the RST_SENT field out entirely, as checked below, rather than
    // write a field of length zero.
    second.rstSent.clear();
    second.freqMHz = 28.1;
    EXPECT_EQ(appendContact(file, contact(), 1797189400, "2000.0"), "");
    EXPECT_EQ(appendContact(file, second, 1797206500, "2000.0"), "");

    const std::string text = readFile(file);
    const AdifRead read = parseAdif(text);
    ASSERT_EQ(read.fault, "");
    EXPECT_EQ(read.file.header.at("ADIF_VER"), "3.1.4");
    EXPECT_EQ(read.file.header.at("PROGRAMID"), "Pingvale");
    // The creation stamp comes from the first append's third argument: 1797189400 is 760 s after
    // the 19:04:00 start, giving 191640, so the second append must not rewrite the header.
    EXPECT_EQ(read.file.header.at("CREATED_TIMESTAMP"), "20261213 191640");
    ASSERT_EQ(read.file.records.size(), 2u);
    // The frequency is written with six decimals, the band is derived from the frequency, and
    // OPERATOR repeats the station callsign.
    const std::map<std::string, std::string> expected = {
        {"CALL", "QZ3RTW"},     {"QSO_DATE", "20261213"}, {"TIME_ON", "190400"},  {"QSO_DATE_OFF", "20261213"},
        {"TIME_OFF", "191400"}, {"FREQ", "144.370000"},   {"BAND", "2m"},        {"MODE", "CW"},
        {"PROP_MODE", "MS"},    {"RST_SENT", "27"},       {"RST_RCVD", "38"},    {"STATION_CALLSIGN", "QZ7XK"},
        {"OPERATOR", "QZ7XK"}};
    EXPECT_EQ(read.file.records[0], expected);
    EXPECT_EQ(read.file.records[1].at("CALL"), "QX9ABC/P");
    EXPECT_EQ(read.file.records[1].at("QSO_DATE_OFF"), "20261214");
    EXPECT_EQ(read.file.records[1].at("BAND"), "10m");
    EXPECT_FALSE(read.file.records[1].count("RST_SENT"));
    // One header, two records, each ending in <EOR>.
    EXPECT_EQ(text.find("<EOH>"), text.rfind("<EOH>"));
    // Each record ends in CR LF, so the last seven characters are the end-of-record tag and the
    // line break.
    EXPECT_EQ(text.substr(text.size() - 7), "<EOR>\r\n");
}

// Nothing a value holds can break the record: what a log cannot carry is
// refused, and the file stays as it was.
TEST(AdifLog, ValuesThatCouldBreakARecordAreRefused) {
    TempDir dir;
    const auto file = dir / adifFileName;
    ASSERT_EQ(appendContact(file, contact(), 1797189400, "2000.0"), "");
    // Taken after one good append, so every refusal below can be compared with it byte for byte.
    const std::string before = readFile(file);
    struct Case {
        const char* what;
        ContactRecord c;
    };
    std::vector<Case> cases;
    // Calls holding a record tag, a line break, a lone closing bracket, escaped high bytes, or
    // nothing at all.
    for (const char* call : {"QZ3RTW<EOR>", "QZ3\r\nRTW", "QZ3RTW>", "QZ3R\xc3\x89W", ""}) {
        cases.push_back({call, contact()});
        cases.back().c.call = call;
    }
    cases.push_back({"report", contact()});
    cases.back().c.rstRcvd = "3<8";
    cases.push_back({"station", contact()});
    cases.back().c.stationCallsign = "QZ7XK\n";
    cases.push_back({"outside every band", contact()});
    cases.back().c.freqMHz = 100.0;
    cases.push_back({"ends before it begins", contact()});
    // The end lies 60 s before the start.
    cases.back().c.endUtc = cases.back().c.startUtc - 60;
    // Only a non-empty message is required; each case's name is printed if it is accepted.
    for (const Case& c : cases) EXPECT_NE(appendContact(file, c.c, 1797189400, "2000.0"), "") << c.what;
    EXPECT_EQ(readFile(file), before);
}

TEST(AdifLog, BandsOfFrequencies) {
    struct Case {
        double mHz;
        const char* band;
    };
    for (const Case c : std::initializer_list<Case>{{144.37, "2m"}, {50.23, "6m"}, {28.12, "10m"}, {432.2, "70cm"},
                                                    {70.2, "4m"}, {1296.2, "23cm"}, {3.55, "80m"}})
        EXPECT_EQ(adifBand(c.mHz), c.band) << c.mHz;
    // Zero, 100 MHz, 148.5 MHz and a huge value all fall outside every band, so adifBand returns a
    // value that tests false.
    for (const double off : {0.0, 100.0, 148.5, 1e6}) EXPECT_FALSE(adifBand(off)) << off;
}

TEST(AdifLog, TheReaderRefusesBrokenFiles) {
    // A record body without its end tag; the cases below append to it or cut it.
    const std::string rec = "<CALL:6>QZ3RTW <QSO_DATE:8>20261213 <TIME_ON:4>1904 <BAND:2>2m <MODE:2>CW ";
    // Other programs' files: no header, lower case, type specifiers.
    const AdifRead other = parseAdif("<call:6:s>QZ3RTW <qso_date:8:d>20261213 <time_on:6>190400 <freq:7:n>144.370 "
                                     "<mode:2>cw <eor>\n");
    // Lower-case names and tags are accepted and keyed in upper case, type letters after the
    // length are accepted, and 144.370 is kept as written rather than reformatted to six decimals.
    EXPECT_EQ(other.fault, "");
    ASSERT_EQ(other.file.records.size(), 1u);
    EXPECT_EQ(other.file.records[0].at("FREQ"), "144.370");
    struct Case {
        const char* what;
        std::string text;
    };
    // Cases: a length reaching past the text, an impossible calendar date, minute 60, an unknown
    // band, mode or propagation value, a record without a call or without both band and frequency,
    // and header faults: since under the ADIF rule text not starting with '<' opens a header, a
    // missing, misplaced or doubled end of header is refused.
    const Case cases[] = {
        {"length too long", "<CALL:60>QZ3RTW <EOR>"},
        {"no end of record", rec},
        {"unclosed field", rec + "<EOR"},
        {"no length", "<CALL>QZ3RTW " + rec + "<EOR>"},
        {"bad length", "<CALL:x>QZ3RTW " + rec + "<EOR>"},
        {"bad date", "<QSO_DATE:8>20260231 " + rec.substr(rec.find("<TIME")) + "<CALL:1>X <EOR>"},
        {"bad time", rec + "<TIME_OFF:4>2460 <EOR>"},
        {"bad band", rec + "<BAND:3>99m <EOR>"},
        {"bad mode", rec + "<MODE:5>WHAT? <EOR>"},
        {"bad propagation", rec + "<PROP_MODE:2>XX <EOR>"},
        {"no call", "<QSO_DATE:8>20261213 <TIME_ON:4>1904 <BAND:2>2m <MODE:2>CW <EOR>"},
        {"no band or frequency", "<CALL:1>X <QSO_DATE:8>20261213 <TIME_ON:4>1904 <MODE:2>CW <EOR>"},
        {"header never ends", "Log\n<ADIF_VER:5>3.1.4\n" + rec + "<EOR>"},
        {"record in the header", "Log\n" + rec + "<EOR><EOH>"},
        {"end of header twice", "Log\n<EOH>" + rec + "<EOR><EOH>"},
        {"bad name", "<CA LL:1>X " + rec + "<EOR>"},
    };
    for (const Case& c : cases) EXPECT_NE(parseAdif(c.text).fault, "") << c.what;
}
