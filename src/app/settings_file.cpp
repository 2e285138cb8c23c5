/*
 * Turns a Settings into "key=value" lines and back, and loads, saves and copies the settings file
 * while holding a caller-supplied mutex. Reading takes the fixed fields by position, then the
 * extra keys by name, and the caller decides from the returned SettingsLoad whether to fall back
 * to defaults. Saving writes the whole text to a temporary file, syncs it to disk and renames it
 * over the target.
 */
#include "app/settings_file.h"
#include "buffers/file_bytes.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Reads line by line, each line whole however long, so whatever the program
// writes reads back. CR LF and a plain LF both end a line; the line end is
// dropped.
class LineReader {
public:
    explicit LineReader(std::string_view content) : rest_(content) {}

    // Given "a\r\nb", this returns "a", then "b", then nullopt. A trailing line end does not
    // produce a final empty line. A CR is stripped only from a line that ends in LF.
    std::optional<std::string> next() {
        if (rest_.empty()) return std::nullopt;
        const size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        return std::string(line);
    }

private:
    std::string_view rest_;
};

}  // namespace

int32_t parseNumber(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    int64_t value = 0;
    // The limit is one above INT32_MAX, so "-2147483648" negates to exactly INT32_MIN, while a
    // positive value that large is later clamped to INT32_MAX.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        // Saturating at the limit keeps the int64 value from overflowing on very long runs of
        // digits.
        value = std::min(value * 10 + (v[i] - '0'), limit);
    }
    if (negative) value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

// A text as C would see it: up to its first zero byte.
std::string cString(std::string_view v) { return std::string(v.substr(0, v.find('\0'))); }

void createWavFolder(const fs::path& workingDir) {
    std::error_code ignored;
    // An error, including a folder that already exists, is ignored. A failed create shows up later
    // only if a wav file is written.
    fs::create_directory(workingDir / wavFolderName, ignored);
}

// Each step runs even after an earlier one has failed, because the call comes before "&& ok". The
// file is therefore always closed, and any failure makes the result false.
bool writeAll(const fs::path& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    // Syncs the data to disk before the caller renames the file, so the renamed file holds the
    // full contents.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

namespace {

// A control character inside a value would end its line early (or, a zero,
// cut the value short) for this reader and others; tabs are harmless.
std::string withoutControlCharacters(const std::string& value) {
    std::string out;
    for (char c : value) {
        // Bytes at or above 0x80 are kept, so multibyte UTF-8 survives. DEL (0x7F) is kept too.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
    return out;
}

void appendLine(std::string& out, const SettingsField& f, const Settings& s) {
    out += f.key;
    out += '=';
    out += f.isText() ? withoutControlCharacters(f.text(s)) : std::to_string(f.number(s).get());
    out += "\r\n";
}

// The lines after the 56: "key=value" in any order; unknown keys and lines
// without "=" are skipped, and a key that is missing keeps its default.
void parseExtraLines(LineReader& reader, Settings& s) {
    setDefaultExtraSettingValues(s);
    // When a key appears twice, the later value wins.
    while (const std::optional<std::string> line = reader.next()) {
        const size_t equals = line->find('=');
        if (equals == std::string::npos) continue;
        const std::string_view key = std::string_view(*line).substr(0, equals);
        const std::string_view value = std::string_view(*line).substr(equals + 1);
        for (const auto& e : extraSettingsFields()) {
            if (key != e.field.key) continue;
            if (e.field.isText()) {
                // The text is cut to capacity - 1 bytes first and then at any zero byte. With
                // capacity 101, at most 100 characters are kept.
                e.field.text(s) = cString(value.substr(0, static_cast<size_t>(e.field.capacity - 1)));
            } else {
                e.field.number(s) = parseNumber(value);
            }
        }
    }
}

}  // namespace

std::string formatSettingsFile(const Settings& s) {
    std::string out;
    for (const auto& f : settingsFields()) appendLine(out, f, s);
    for (const auto& e : extraSettingsFields()) appendLine(out, e.field, s);
    return out;
}

SettingsLoad parseSettingsFile(std::string_view content, Settings& s) {
    LineReader reader(content);
    bool corrupted = false;
    for (const auto& f : settingsFields()) {
        const std::optional<std::string> line = reader.next();
        const std::string prefix = std::string(f.key) + "=";
        // A mismatched line still uses up one line, so the fields after it are read from the lines
        // that follow by position. Their values are kept, but the whole load is reported as
        // Corrupted.
        if (!line || line->compare(0, prefix.size(), prefix) != 0) {
            corrupted = true;
            continue;
        }
        const std::string_view value = std::string_view(*line).substr(prefix.size());
        if (!f.isText()) {
            f.number(s) = parseNumber(value);
        } else if (f.capacity == 21) {
            f.text(s) = cString(value.substr(0, 18));
        } else {
            f.text(s) = cString(value);
        }
    }
    // Starts reading just after the last positional line, even if the positional part was
    // corrupted.
    parseExtraLines(reader, s);
    // Checked only when every line matched, so an incomplete file is always reported as Corrupted
    // whatever its values.
    if (!corrupted && !settingsAreUsable(s)) corrupted = true;
    return corrupted ? SettingsLoad::Corrupted : SettingsLoad::Read;
}

int saveSettingsFile(const fs::path& workingDir, const Settings& s, std::mutex& lock) {
    std::lock_guard guard(lock);
    createWavFolder(workingDir);
    const fs::path target = workingDir / settingsFileName;
    const fs::path temporary = workingDir / (std::string(settingsFileName) + ".new");
    if (!writeAll(temporary, formatSettingsFile(s))) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return 1;
    }
    std::error_code ec;
    // On one filesystem, rename replaces the target in a single step, so a reader sees either the
    // old file or the complete new one.
    fs::rename(temporary, target, ec);
    if (ec) {
        // The same error_code is reused here; the caller only ever sees the return value 1.
        fs::remove(temporary, ec);
        return 1;
    }
    return 0;
}

SettingsLoad loadSettingsFile(const fs::path& workingDir, Settings& s, std::mutex& lock) {
    std::lock_guard guard(lock);
    createWavFolder(workingDir);
    std::string content;
    // A folder or an unreadable file counts as one that cannot be opened.
    if (readFileBytes(workingDir / settingsFileName, content) != FileRead::Read)
        return SettingsLoad::NotFound;
    // NotFound leaves s untouched. Read and Corrupted may both have written fields into it.
    return parseSettingsFile(content, s);
}

std::string keepDamagedSettingsFile(const fs::path& workingDir, std::mutex& lock) {
    std::lock_guard guard(lock);
    std::error_code ec;
    // The copy replaces any earlier damaged copy, so only the latest damaged file is kept.
    fs::copy_file(workingDir / settingsFileName, workingDir / damagedSettingsFileName,
                  fs::copy_options::overwrite_existing, ec);
    if (ec)
        return "The damaged file could not be kept as " + std::string(damagedSettingsFileName) + ": " +
               ec.message();
    return "The damaged file is kept as " + std::string(damagedSettingsFileName) + ".";
}
