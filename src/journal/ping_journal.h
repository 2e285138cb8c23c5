#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The journal "pings.txt": every ping the Pings window lists and every
// Decode result, one line each, appended as it is listed, so that nothing
// decoded is lost when the program ends. Fields are separated by tabs; a
// tab, line end or backslash inside a value is written as backslash and t,
// n, r or a second backslash (other control characters as backslash, x and
// two hex digits), so no value can break a line.

inline constexpr const char* journalFileName = "pings.txt";
inline constexpr const char* journalHeader =
    "# Pingvale pings: utc\tkind\tbuffer\tlength_ms\tsnr_db\ttone_hz\tspeed_lpm\ttext\theard";

enum class JournalKind { Ping, Decode };

struct JournalEntry {
    JournalKind kind = JournalKind::Ping;
    int64_t utcMs = 0;  // milliseconds since 1970, UTC: when it began or was decoded
    std::string buffer; // "Main", "03", "03 practice.wav"
    int32_t lengthMs = 0;
    std::optional<double> snrDb;     // pings only
    double toneHz = 0;
    std::optional<int32_t> speedLpm; // the keying speed it was read at
    std::string text;
    std::string heard;  // the elements of the exchange it carried, as the heard line names them

    bool operator==(const JournalEntry&) const = default;
};

// "2026-12-13 19:05:07.4" (tenths cut).
std::string journalTime(int64_t utcMs);

std::string journalLine(const JournalEntry& e);
// Nothing for a comment, an empty line or a line that is not an entry.
std::optional<JournalEntry> parseJournalLine(std::string_view line);

// The last `count` entries of the journal, oldest first; read from the end,
// so a journal of months costs no more than its tail.
std::vector<JournalEntry> readJournalTail(const std::filesystem::path& file, size_t count);

// Appends entries, each line whole. A journal that cannot be written is
// reported once (the first failure of a run of failures), never silently.
class PingJournal {
public:
    explicit PingJournal(std::filesystem::path file);

    // True when the line was written.
    bool append(const JournalEntry& e);
    // The failure to report, once; empty when there is none new.
    std::string takeFailure();

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    bool failing_ = false;
    std::string unreported_;
};

// Appends `text` to `file` with one write; creates the file with `header`
// (and a line end) first when it is new or empty. Empty on success, else
// the reason.
std::string appendToFile(const std::filesystem::path& file, const std::string& text, const std::string& header);
