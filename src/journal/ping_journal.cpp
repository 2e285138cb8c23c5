/*
 * Keeps the pings journal as one tab-separated text line per entry. journalLine writes nine fields
 * and parseJournalLine reads them back; escaped and unescaped undo each other, so tabs and line
 * breaks inside values cannot split a line. readJournalTail reads backwards in blocks to reach the
 * newest entries. appendToFile, also used for the contact log, writes a header only into an empty
 * file.
 */
#include "journal/ping_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <utility>

namespace {

constexpr char separator = '\t';

// Backslash, tab, LF and CR get short escapes; other control bytes and DEL become "\x" plus two
// hex digits. Bytes above 0x7F pass unchanged.
std::string escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A lone backslash at the end, an unknown escape, or "\x" without two hex digits makes the
        // whole value unreadable.
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                unsigned v = 0;
                if (i + 2 >= value.size()) return std::nullopt;
                const auto [end, error] = std::from_chars(value.data() + i + 1, value.data() + i + 3, v, 16);
                if (error != std::errc() || end != value.data() + i + 3) return std::nullopt;
                out += static_cast<char>(v);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> f;
    size_t from = 0;
    // n tabs give n + 1 fields and an empty line gives one field, so a short line is caught by the
    // field count.
    for (size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator, from)) {
        f.push_back(line.substr(from, at - from));
        from = at + 1;
    }
    f.push_back(line.substr(from));
    return f;
}

template <typename T>
std::optional<T> numberIn(std::string_view text) {
    T v{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string decimal(double v, int places) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

std::optional<int64_t> parseTime(std::string_view text) {
    int year, month, day, hour, minute, second, tenth;
    char tail;
    const std::string s(text);
    // Any character after the tenth fills the eighth target and makes sscanf return 8, so trailing
    // text is refused.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%1d%c", &year, &month, &day, &hour, &minute, &second, &tenth,
                    &tail) != 7)
        return std::nullopt;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    const time_t seconds = timegm(&t);
    // timegm moves an out-of-range day into the next month, so a 30th of February comes back
    // changed and is refused by comparing tm_mday and tm_mon.
    if (seconds == static_cast<time_t>(-1) || t.tm_mday != day || t.tm_mon != month - 1) return std::nullopt;
    return int64_t{seconds} * 1000 + tenth * 100;
}

}  // namespace

std::string journalTime(int64_t utcMs) {
    // Negative times must round their seconds down so the tenth stays between 0 and 9. For -1 ms,
    // ms is -1000, seconds is -1, and the tenth is 999 / 100 = 9.
    const int64_t ms = utcMs >= 0 ? utcMs : utcMs - 999;  // tenths cut toward the past
    const time_t seconds = static_cast<time_t>(ms / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>((utcMs - int64_t{seconds} * 1000) / 100));
    return text;
}

std::string journalLine(const JournalEntry& e) {
    std::string line = journalTime(e.utcMs);
    const auto put = [&line](const std::string& value) {
        line += separator;
        line += value;
    };
    // Field order: time, kind, buffer, length, SNR, tone, speed, text, heard. SNR and speed are
    // left empty when absent.
    put(e.kind == JournalKind::Ping ? "ping" : "decode");
    put(escaped(e.buffer));
    put(std::to_string(e.lengthMs));
    put(e.snrDb ? decimal(*e.snrDb, 1) : "");
    put(decimal(e.toneHz, 0));
    put(e.speedLpm ? std::to_string(*e.speedLpm) : "");
    put(escaped(e.text));
    put(escaped(e.heard));
    return line;
}

std::optional<JournalEntry> parseJournalLine(std::string_view line) {
    // A trailing CR is dropped, so CRLF files read alike. Empty lines and lines beginning with "#"
    // give no entry.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::nullopt;
    const std::vector<std::string_view> f = fields(line);
    if (f.size() != 9) return std::nullopt;
    JournalEntry e;
    const std::optional<int64_t> time = parseTime(f[0]);
    if (!time || (f[1] != "ping" && f[1] != "decode")) return std::nullopt;
    e.utcMs = *time;
    e.kind = f[1] == "ping" ? JournalKind::Ping : JournalKind::Decode;
    const std::optional<std::string> buffer = unescaped(f[2]), text = unescaped(f[7]), heard = unescaped(f[8]);
    const std::optional<int32_t> length = numberIn<int32_t>(f[3]);
    const std::optional<double> tone = numberIn<double>(f[5]);
    if (!buffer || !text || !heard || !length || !tone) return std::nullopt;
    e.buffer = *buffer;
    e.text = *text;
    e.heard = *heard;
    e.lengthMs = *length;
    e.toneHz = *tone;
    // An empty SNR or speed leaves the optional unset, but one present and unreadable rejects the
    // line.
    if (!f[4].empty()) {
        if (!(e.snrDb = numberIn<double>(f[4]))) return std::nullopt;
    }
    if (!f[6].empty()) {
        if (!(e.speedLpm = numberIn<int32_t>(f[6]))) return std::nullopt;
    }
    return e;
}

std::vector<JournalEntry> readJournalTail(const std::filesystem::path& file, size_t count) {
    std::vector<JournalEntry> entries;
    std::ifstream in(file, std::ios::binary);
    if (!in || count == 0) return entries;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Back from the end a block at a time until the tail holds enough lines
    // (one more than wanted: the first may be cut).
    constexpr std::streamoff block = 1 << 16;
    std::string tail;
    std::streamoff from = size;
    size_t lines = 0;
    // Newlines are counted as blocks are prepended. Reading stops at the start of the file, or
    // once there are more newlines than count.
    while (from > 0 && lines <= count) {
        const std::streamoff take = std::min(block, from);
        from -= take;
        std::string piece(static_cast<size_t>(take), '\0');
        in.seekg(from);
        in.read(piece.data(), take);
        if (!in) return entries;
        for (const char c : piece) lines += c == '\n';
        tail.insert(0, piece);
    }
    size_t start = 0;
    // When reading stopped short of the file start, everything up to the first newline is part of
    // a cut line and is skipped.
    if (from > 0) start = tail.find('\n') + 1;  // a cut line
    for (size_t end = tail.find('\n', start); start < tail.size(); end = tail.find('\n', start)) {
        const std::string_view line(tail.data() + start, (end == std::string::npos ? tail.size() : end) - start);
        if (std::optional<JournalEntry> e = parseJournalLine(line)) entries.push_back(std::move(*e));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Lines that do not parse are dropped, so fewer than count entries may come back; beyond
    // count, only the newest are kept.
    if (entries.size() > count) entries.erase(entries.begin(), entries.end() - static_cast<long>(count));
    return entries;
}

std::string appendToFile(const std::filesystem::path& file, const std::string& text, const std::string& header) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string bytes;
    // The size is checked on the descriptor after open, so the header goes only into a new or
    // empty file, in the same writes as the text.
    if (::fstat(fd, &st) == 0 && st.st_size == 0 && !header.empty()) bytes = header;
    bytes += text;
    std::string fault;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is retried, and a partial write carries on from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fault = n < 0 ? std::strerror(errno) : "nothing was written";
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && fault.empty()) fault = std::strerror(errno);
    return fault;
}

PingJournal::PingJournal(std::filesystem::path file) : file_(std::move(file)) {}

bool PingJournal::append(const JournalEntry& e) {
    const std::string fault = appendToFile(file_, journalLine(e) + "\n", std::string(journalHeader) + "\n");
    if (fault.empty()) {
        failing_ = false;
        return true;
    }
    // Only the first fault in a run of failures is kept for takeFailure. A success ends the run,
    // so the next failure is reported again.
    if (!failing_) unreported_ = "The pings journal " + file_.string() + " cannot be written: " + fault;
    failing_ = true;
    return false;
}

// Hands out the kept message and clears it, so each failure is reported once.
std::string PingJournal::takeFailure() { return std::exchange(unreported_, {}); }
