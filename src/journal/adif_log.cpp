/*
 * Writes and reads the ADIF contact log. adifRecord builds each "<NAME:length>value" field and
 * passes it through checkField, the same check parseAdif applies on reading, so a record that can
 * be written also reads back. appendContact writes through appendToFile, which puts adifHeader
 * first only into an empty file. parseAdif walks the text tag by tag, gathering header fields
 * until <EOH> and record fields until each <EOR>.
 */
#include "journal/adif_log.h"

#include "journal/ping_journal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>

namespace {

constexpr const char* lineEnd = "\r\n";

struct Band {
    const char* name;
    double low, high;  // MHz
};

// The amateur bands of the ADIF band enumeration.
constexpr Band bands[] = {
    {"2190m", 0.1357, 0.1378}, {"630m", 0.472, 0.479}, {"160m", 1.8, 2.0},     {"80m", 3.5, 4.0},
    {"60m", 5.06, 5.45},       {"40m", 7.0, 7.3},      {"30m", 10.1, 10.15},   {"20m", 14.0, 14.35},
    {"17m", 18.068, 18.168},   {"15m", 21.0, 21.45},   {"12m", 24.89, 24.99},  {"10m", 28.0, 29.7},
    {"8m", 40.0, 45.0},        {"6m", 50.0, 54.0},     {"5m", 54.000001, 69.9}, {"4m", 70.0, 71.0},
    {"2m", 144.0, 148.0},      {"1.25m", 222.0, 225.0}, {"70cm", 420.0, 450.0}, {"33cm", 902.0, 928.0},
    {"23cm", 1240.0, 1300.0},  {"13cm", 2300.0, 2450.0}, {"9cm", 3300.0, 3500.0}, {"6cm", 5650.0, 5925.0},
    {"3cm", 10000.0, 10500.0},
};

// MODE and PROP_MODE values are looked up here in upper case, so "cw" passes and an empty value
// does not.
const std::set<std::string> modes = {"CW", "SSB", "AM", "FM", "RTTY", "PSK", "FT8", "FT4", "MFSK", "JT65",
                                     "JT9", "MSK144", "FSK441", "ISCAT", "JT6M", "Q65", "DATA", "DIGITALVOICE"};
const std::set<std::string> propagations = {"AS", "AUE", "AUR", "BS", "ECH", "EME", "ES", "F2", "FAI", "GWAVE",
                                            "INTERNET", "ION", "IRL", "LOS", "MS", "RPT", "RS", "SAT", "TEP", "TR"};

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The range runs from 0x20 to 0x7E, so tabs, line breaks and bytes above 0x7E are refused along
// with the tag brackets.
bool carriable(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~' && c != '<' && c != '>'; });
}

// gmtime_r fills a local tm rather than shared static storage.
std::tm utc(int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string date(int64_t seconds) {
    const std::tm t = utc(seconds);
    char text[48];
    // Eight digits: year, month, day. clockTime below gives six digits: hours, minutes, seconds.
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

std::string clockTime(int64_t seconds) {
    const std::tm t = utc(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// The length counts the value's bytes, so field("MODE", "CW") gives "<MODE:2>CW".
std::string field(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + std::string(value);
}

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Called only on text that digits has passed, and never on more than four digits, so the result
// fits in an int.
int number(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

bool validDate(std::string_view s) {
    if (s.size() != 8 || !digits(s)) return false;
    const int year = number(s.substr(0, 4)), month = number(s.substr(4, 2)), day = number(s.substr(6, 2));
    // Years before 1930 are refused. A year is leap when it divides by 4 but not by 100, or
    // divides by 400; in other years the table's 29 for February is cut to 28.
    if (year < 1930 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : days[month - 1]);
}

bool validTime(std::string_view s) {
    if ((s.size() != 4 && s.size() != 6) || !digits(s)) return false;
    // HHMM or HHMMSS, with hours below 24 and minutes and seconds below 60.
    return number(s.substr(0, 2)) < 24 && number(s.substr(2, 2)) < 60 && (s.size() == 4 || number(s.substr(4, 2)) < 60);
}

bool validNumber(std::string_view s) {
    double v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be one number: "144.370x" is refused because from_chars stops before the
    // x.
    return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

// The fault in a field's value, or empty.
std::string checkField(const std::string& name, const std::string& value) {
    const auto bad = [&] { return name + " has no valid value: \"" + value + "\""; };
    if (name == "QSO_DATE" || name == "QSO_DATE_OFF") return validDate(value) ? "" : bad();
    if (name == "TIME_ON" || name == "TIME_OFF") return validTime(value) ? "" : bad();
    if (name == "FREQ") return validNumber(value) ? "" : bad();
    if (name == "BAND") {
        const bool known = std::any_of(std::begin(bands), std::end(bands), [&](const Band& b) { return upper(b.name) == upper(value); });
        return known ? "" : bad();
    }
    if (name == "MODE") return modes.count(upper(value)) ? "" : bad();
    if (name == "PROP_MODE") return propagations.count(upper(value)) ? "" : bad();
    if (name == "CALL" || name == "STATION_CALLSIGN" || name == "OPERATOR")
        return !value.empty() && carriable(value) ? "" : bad();
    // Any other name is accepted as it stands, so unknown header and record fields pass.
    return {};
}

std::string checkRecord(const std::map<std::string, std::string>& r, size_t index) {
    // Records are numbered from 1 in the messages.
    const std::string which = "record " + std::to_string(index + 1);
    for (const char* needed : {"CALL", "QSO_DATE", "TIME_ON", "MODE"}) {
        if (!r.count(needed)) return which + " has no " + needed;
    }
    if (!r.count("BAND") && !r.count("FREQ")) return which + " has neither BAND nor FREQ";
    return {};
}

}  // namespace

std::optional<std::string> adifBand(double mHz) {
    for (const Band& b : bands) {
        // Bounds are inclusive and the table is searched in order, so 54.0 gives "6m"; "5m" begins
        // just above it.
        if (mHz >= b.low && mHz <= b.high) return b.name;
    }
    return std::nullopt;
}

std::string adifHeader(int64_t createdUtc, std::string_view programVersion) {
    // The header opens with free text rather than "<", which is how parseAdif tells that a header
    // is present.
    std::string h = "Pingvale contact log";
    h += lineEnd;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"ADIF_VER", "3.1.4"},
                                      {"PROGRAMID", "Pingvale"},
                                      {"PROGRAMVERSION", std::string(programVersion)},
                                      {"CREATED_TIMESTAMP", date(createdUtc) + " " + clockTime(createdUtc)}})
        h += field(name, value) + lineEnd;
    return h + "<EOH>" + lineEnd + lineEnd;
}

AdifRecordText adifRecord(const ContactRecord& c) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"CALL", c.call},
        {"QSO_DATE", date(c.startUtc)},
        {"TIME_ON", clockTime(c.startUtc)},
        {"QSO_DATE_OFF", date(c.endUtc)},
        {"TIME_OFF", clockTime(c.endUtc)},
    };
    if (c.freqMHz) {
        const std::optional<std::string> band = adifBand(*c.freqMHz);
        // A frequency outside every band stops the record before any other check.
        if (!band) return {{}, "the frequency lies in no amateur band"};
        char freq[32];
        std::snprintf(freq, sizeof freq, "%.6f", *c.freqMHz);
        fields.push_back({"FREQ", freq});
        fields.push_back({"BAND", *band});
    }
    fields.push_back({"MODE", c.mode});
    fields.push_back({"PROP_MODE", c.propMode});
    if (!c.rstSent.empty()) fields.push_back({"RST_SENT", c.rstSent});
    if (!c.rstRcvd.empty()) fields.push_back({"RST_RCVD", c.rstRcvd});
    // STATION_CALLSIGN and OPERATOR both carry the station's call, and neither is written without
    // it.
    if (!c.stationCallsign.empty()) {
        fields.push_back({"STATION_CALLSIGN", c.stationCallsign});
        fields.push_back({"OPERATOR", c.stationCallsign});
    }
    // This check comes before the per-field checks, so its fault is the one reported even when a
    // field is also bad.
    if (c.endUtc < c.startUtc) return {{}, "the contact ends before it begins"};
    std::string text;
    for (const auto& [name, value] : fields) {
        // The first failing field ends the build. Fields are separated by a blank, and the record
        // ends in <EOR> with CR LF.
        if (!carriable(value)) return {{}, name + " holds characters a log cannot carry"};
        if (const std::string fault = checkField(name, value); !fault.empty()) return {{}, fault};
        text += field(name, value) + " ";
    }
    return {text + "<EOR>" + lineEnd, {}};
}

std::string appendContact(const std::filesystem::path& file, const ContactRecord& c, int64_t nowUtc,
                          std::string_view programVersion) {
    const AdifRecordText r = adifRecord(c);
    if (!r.fault.empty()) return r.fault;
    return appendToFile(file, r.text, adifHeader(nowUtc, programVersion));
}

AdifRead parseAdif(std::string_view text) {
    AdifRead out;
    size_t at = 0;
    bool inHeader = !text.empty() && text.front() != '<';
    std::map<std::string, std::string> record;
    // On a fault, the records read so far come back along with it.
    const auto fail = [&out](std::string fault) {
        out.fault = std::move(fault);
        return out;
    };
    while (true) {
        // Whatever lies between the end of one value and the next "<", such as blanks and line
        // breaks, is skipped.
        const size_t open = text.find('<', at);
        if (open == std::string_view::npos) break;
        const size_t close = text.find('>', open);
        if (close == std::string_view::npos) return fail("a field opened at " + std::to_string(open) + " never closes");
        const std::string_view spec = text.substr(open + 1, close - open - 1);
        // Names are upper-cased, so "<eor>" ends a record just as "<EOR>" does.
        const std::string name = upper(spec.substr(0, spec.find(':')));
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            return fail("a field at " + std::to_string(open) + " has no valid name");
        at = close + 1;
        if (name == "EOH" || name == "EOR") {
            if (spec.find(':') != std::string_view::npos) return fail(name + " with a length at " + std::to_string(open));
            if (name == "EOH") {
                if (!inHeader) return fail("<EOH> outside a header");
                inHeader = false;
                continue;
            }
            if (inHeader) return fail("<EOR> inside the header");
            if (const std::string fault = checkRecord(record, out.file.records.size()); !fault.empty()) return fail(fault);
            out.file.records.push_back(std::move(record));
            record.clear();
            continue;
        }
        const std::string_view rest = spec.substr(name.size());
        if (rest.empty() || rest[0] != ':') return fail(name + " has no length");
        // The length runs up to an optional second ":" that carries a type. In "<FREQ:8:N>", rest
        // is ":8:N" and lengthText is "8".
        const std::string_view lengthText = rest.substr(1, rest.find(':', 1) == std::string_view::npos ? std::string_view::npos : rest.find(':', 1) - 1);
        if (!digits(lengthText)) return fail(name + " has no valid length");
        size_t length = 0;
        std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
        // The value is exactly `length` characters from just after ">", so it may hold "<" or ">"
        // without ending the field. A length reaching past the end of the text is refused.
        if (length > text.size() - at) return fail(name + " runs past the end of the file");
        const std::string value(text.substr(at, length));
        at += length;
        if (const std::string fault = checkField(name, value); !fault.empty()) return fail(fault);
        (inHeader ? out.file.header : record)[name] = value;
    }
    // A header without <EOH>, or trailing fields without <EOR>, fail the whole read.
    if (inHeader) return fail("the header never ends with <EOH>");
    if (!record.empty()) return fail("the last record does not end with <EOR>");
    return out;
}
