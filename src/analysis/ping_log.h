#pragma once

#include "analysis/ping_places.h"
#include "analysis/sample_mark.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// What the Pings window lists for the session: every ping the live search
// or a "Find pings" found, and every Decode result, oldest first.

enum class LogKind { Ping, Decode };

struct LogEntry {
    LogKind kind = LogKind::Ping;
    std::optional<double> clockSeconds;  // local time of day (seconds after midnight) it began or was decoded
    double offsetSeconds = 0;            // where in its buffer it begins, shown without a clock time
    std::string buffer;                  // "Main", "03", "03 practice.wav"
    SampleMark mark;
    int32_t lengthMs = 0;
    std::optional<double> snrDb;  // pings only
    double toneHz = 0;
    std::optional<int32_t> speed;  // pings only: letters per minute the keying was read at
    std::string text;  // a Decode's text in its brackets, as the menu bar shows it
    std::string heard;  // the elements of the exchange it carried ("QZ3RTW QZ7XK 38"), as the exchange heard them
    // "2026-12-13" of a row read back from an earlier session's journal,
    // which kept its line but not its samples; empty for this session's.
    std::string earlierDate;

    bool earlier() const { return !earlierDate.empty(); }
};

// "hh:mm:ss.s" of a time of day, the tenths cut, not rounded.
std::string clockText(double secondsOfDay);
// "+mm:ss.s" of a place in a buffer.
std::string offsetText(double seconds);
// The buffer as the list names it.
std::string bufferLabel(int index, const std::string& name);

enum LogColumn { TimeColumn, BufferColumn, LengthColumn, SnrColumn, ToneColumn, SpeedColumn, HeardColumn, TextColumn, LogColumns };
std::array<std::string, LogColumns> rowTexts(const LogEntry& e);
// A row as it is copied: its time, SNR, tone, text and what was heard in it
// on one line ("12:04:07.3 12.5 dB 2013 Hz QZ3RTWQZ7XK heard: QZ3RTW QZ7XK";
// a Decode has no SNR, a row of an earlier session begins with its date).
std::string copiedText(const LogEntry& e);

class PingLog {
public:
    // A session of pings every few seconds for days stays within this; the
    // oldest entries go first.
    static constexpr size_t capacity = 100000;

    void add(LogEntry e);
    // Rows of earlier sessions, oldest first, put before every row there is
    // (as many of the newest as the capacity leaves room for).
    void addEarlier(std::vector<LogEntry> rows);
    // How many of those rows that would be.
    size_t roomForEarlier(const std::vector<LogEntry>& rows) const;
    // What the exchange heard in entry `i`.
    void setHeard(size_t i, std::string heard);
    // Takes out the oldest entry (when there is one).
    void dropOldest();
    // Takes out what an earlier "Find pings" listed of buffer `index` while
    // the buffer still holds it: a new search of the same samples lists them
    // afresh. Returns whether anything went.
    bool dropSearchedPingsOf(const BufferStore& store, int index);

    size_t size() const { return entries_.size(); }
    const LogEntry& at(size_t i) const { return entries_[i].entry; }  // 0 the oldest
    // This session's entries have ids that grow as they are listed.
    uint64_t idAt(size_t i) const { return entries_[i].id; }
    size_t pings() const { return pings_; }  // of this session

    // The first samples of the listed pings that buffer `index` still holds
    // and that lie within from..to, at most one in each of `columns` equal
    // parts of it: the ticks over the wave view.
    std::vector<int32_t> pingStarts(const BufferStore& store, int index, int32_t from, int32_t to, int32_t columns) {
        return places_.startsHeld(store, index, from, to, columns);
    }
    // The capture wrote buffer `index` from..to-1: the pings that began there
    // get no tick any more, and no composition looks at them again.
    void setAsideOverwritten(const BufferStore& store, int index, int32_t from, int32_t to) {
        places_.setAsideOverwritten(store, index, from, to);
    }

private:
    struct Listed {
        LogEntry entry;
        uint64_t id;
    };
    void forget(const Listed& l);
    static bool isSessionPing(const LogEntry& e) { return e.kind == LogKind::Ping && !e.earlier(); }

    std::deque<Listed> entries_;
    size_t pings_ = 0;
    uint64_t nextId_ = 0;
    PingPlaces places_;  // of the pings among the entries
};
