/*
 * Formats entries into the list's column texts and a one-line copy, and keeps the list as a deque
 * of entries tagged with ids from nextId_. Only this session's pings are counted in pings_ and
 * placed in places_. Each removal passes through forget, so the count and places stay in step with
 * the entries. Rows of earlier sessions go in front, within capacity.
 */
#include "analysis/ping_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double secondsPerDay = 86400;

// Tenths of a second, cut: a ping that began at 12:04:07.38 began in the
// tenth that reads 07.3.
int64_t tenths(double seconds) { return static_cast<int64_t>(std::floor(seconds * 10 + 1e-6)); }

// snprintf cuts anything past 63 characters.
std::string formatted(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string clockText(double secondsOfDay) {
    // The two fmod steps bring any value into one day: -60 gives 86340, which reads 23:59:00.0.
    const int64_t t = tenths(std::fmod(std::fmod(secondsOfDay, secondsPerDay) + secondsPerDay, secondsPerDay));
    const int64_t s = t / 10;
    return formatted("%02d:%02d:%02d.%d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                     static_cast<int>(s % 60), static_cast<int>(t % 10));
}

std::string offsetText(double seconds) {
    // Negative places read +00:00.0; minutes run past an hour, so 3725 s reads +62:05.0.
    const int64_t t = tenths(std::max(seconds, 0.0));
    const int64_t s = t / 10;
    return formatted("+%02d:%02d.%d", static_cast<int>(s / 60), static_cast<int>(s % 60), static_cast<int>(t % 10));
}

std::string bufferLabel(int index, const std::string& name) {
    if (index == mainBufferIndex) return "Main";
    std::string label = formatted("%02d", index);
    if (!name.empty()) label += " " + name;
    return label;
}

std::array<std::string, LogColumns> rowTexts(const LogEntry& e) {
    std::array<std::string, LogColumns> t;
    t[TimeColumn] = e.clockSeconds ? clockText(*e.clockSeconds) : offsetText(e.offsetSeconds);
    t[BufferColumn] = e.buffer;
    t[LengthColumn] = std::to_string(e.lengthMs);
    t[SnrColumn] = e.snrDb ? formatted("%.1f", *e.snrDb) : "";
    t[ToneColumn] = formatted("%.0f", e.toneHz);
    t[SpeedColumn] = e.speed ? std::to_string(*e.speed) : "";
    t[HeardColumn] = e.heard;
    t[TextColumn] = e.text;
    return t;
}

std::string copiedText(const LogEntry& e) {
    const std::array<std::string, LogColumns> t = rowTexts(e);
    std::string line = e.earlier() ? e.earlierDate + " " : "";
    line += t[TimeColumn] + " ";
    if (!t[SnrColumn].empty()) line += t[SnrColumn] + " dB ";
    line += t[ToneColumn] + " Hz " + t[TextColumn];
    if (!e.heard.empty()) line += " heard: " + e.heard;
    return line;
}

void PingLog::add(LogEntry e) {
    if (isSessionPing(e)) {
        ++pings_;
        places_.add(nextId_, e.mark);
    }
    entries_.push_back({std::move(e), nextId_++});
    // Each add grows the log by one, so one drop keeps it within capacity.
    if (entries_.size() > capacity) dropOldest();
}

size_t PingLog::roomForEarlier(const std::vector<LogEntry>& rows) const {
    const auto dated = static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const LogEntry& e) { return e.earlier(); }));
    // Only dated rows count, as addEarlier keeps only those: with 99990 entries and 25 dated rows,
    // 10 fit.
    return std::min(dated, capacity - std::min(capacity, entries_.size()));
}

void PingLog::addEarlier(std::vector<LogEntry> rows) {
    // A row without its date would count among this session's pings.
    std::erase_if(rows, [](const LogEntry& e) { return !e.earlier(); });
    // The newest rows that fit are pushed front from the last back, so they keep their order: 5
    // rows with room for 2 keep rows 3 and 4.
    const size_t from = rows.size() - roomForEarlier(rows);
    for (size_t i = rows.size(); i-- > from;) entries_.push_front({std::move(rows[i]), nextId_++});
}

void PingLog::setHeard(size_t i, std::string heard) {
    if (i < entries_.size()) entries_[i].entry.heard = std::move(heard);
}

void PingLog::forget(const Listed& l) {
    // Undoes only what add did, so decodes and earlier rows leave the count alone.
    if (!isSessionPing(l.entry)) return;
    --pings_;
    places_.remove(l.id, l.entry.mark);
}

void PingLog::dropOldest() {
    if (entries_.empty()) return;
    forget(entries_.front());
    entries_.pop_front();
}

bool PingLog::dropSearchedPingsOf(const BufferStore& store, int index) {
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const Listed& l) {
        const LogEntry& e = l.entry;
        // Only pings without a clock time go, and only while stillHolds finds their samples in the
        // buffer.
        const bool drop = e.kind == LogKind::Ping && !e.clockSeconds && e.mark.bufferIndex == index &&
                          stillHolds(store, e.mark);
        if (drop) forget(l);
        return drop;
    });
    return entries_.size() != before;
}
