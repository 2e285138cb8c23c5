/*
 * Builds the file name that Save As suggests. It scans the folder for files whose names are the
 * call-and-date stem plus three characters and ".wav", and suggests the number after the highest
 * one. It also supplies the local date and the folder of a chosen path.
 */
#include "buffers/file_naming.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

FileDate today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // `localtime_r` fills a caller-owned struct, so no shared static buffer is involved.
    localtime_r(&now, &local);
    // `tm_year` counts from 1900 and `tm_mon` from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string safeCall(std::string call) {
    std::replace(call.begin(), call.end(), '/', '-');
    std::replace(call.begin(), call.end(), '\\', '-');
    return call;
}

// "<stem>???.wav" with letter case ignored; each "?" is one character.
bool matchesDay(const std::string& name, const std::string& stem) {
    // The 7 extra characters are the three-character number plus ".wav".
    if (name.size() != stem.size() + 7) return false;
    const std::string u = upper(name);
    return u.compare(0, stem.size(), upper(stem)) == 0 && u.compare(u.size() - 4, 4, ".WAV") == 0;
}

}  // namespace

std::string suggestedFileName(const std::filesystem::path& folder, const std::string& toRadio,
                              const FileDate& date, const std::string& bufferName) {
    if (!bufferName.empty()) return bufferName;
    // Holds the call with its slashes replaced, then "_", the two-digit year, month and day, and
    // "_".
    char stem[300];
    std::snprintf(stem, sizeof stem, "%s_%02d%02d%02d_", safeCall(toRadio).c_str(), date.year % 100,
                  date.month, date.day);
    std::vector<std::string> names;
    std::error_code error;
    // This overload does not throw. An unreadable folder yields no entries, so the number starts
    // at 001.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (matchesDay(name, stem)) names.push_back(name);
    }
    long number = 0;
    if (!names.empty()) {
        // The number fields all have three characters, so a case-blind text sort puts the highest
        // last. With "_009.wav" and "_010.wav" present, the suggestion ends in "011".
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
        const std::string& last = names.back();
        // Three characters that are not digits give 0, so the suggestion ends in "001".
        number = std::strtol(last.substr(last.size() - 7, 3).c_str(), nullptr, 10);
    }
    char name[320];
    // No extension is added to the suggestion.
    std::snprintf(name, sizeof name, "%s%03ld", stem, number + 1);
    return name;
}

std::string folderOfChosenFile(const std::string& path) {
    // A bare file name with no folder gives an empty string.
    return std::filesystem::path(path).parent_path().string().substr(0, 499);
}
