#pragma once

#include "app/settings.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr const char* settingsFileName = "pingvale.ini";
inline constexpr const char* damagedSettingsFileName = "pingvale.ini.bad";
inline constexpr const char* wavFolderName = "wav";
inline constexpr const char* settingsNotFoundMessage = "Pingvale.INI file not found, using default";
inline constexpr const char* settingsCorruptedMessage = "Pingvale.INI file corrupted, using default";

enum class SettingsLoad { Read = 0, NotFound = 1, Corrupted = 2 };

// A number as the file and the dialogs' edits give it: blanks skipped, an
// optional sign, the digits up to the first other character; no digits read
// as 0, and values beyond 32 bits stop at the nearest limit.
int32_t parseNumber(std::string_view v);

// The 56 lines, "key=value" each with CR LF, then the extra keys in the
// same form. Control characters other than tab are left out of the values,
// so no value can break the line structure.
std::string formatSettingsFile(const Settings& s);

// Reads the 56 lines in field order into `s`, then the extra keys by name;
// each line whole, however long.
// Fields whose line does not match are left alone; the caller replaces
// everything by defaults on Corrupted. Extra keys missing from the file get
// their defaults.
SettingsLoad parseSettingsFile(std::string_view content, Settings& s);

// Both hold `lock` for their whole run and make the "wav" folder first.
// Saving goes through a temporary file renamed over the old one, so an
// interrupted save never leaves a truncated file. Returns 0, or 1 on failure.
int saveSettingsFile(const std::filesystem::path& workingDir, const Settings& s, std::mutex& lock);
SettingsLoad loadSettingsFile(const std::filesystem::path& workingDir, Settings& s, std::mutex& lock);

// Copies a damaged settings file beside it, replacing an earlier copy, before
// the defaults overwrite it. Returns the sentence for the message's detail.
std::string keepDamagedSettingsFile(const std::filesystem::path& workingDir, std::mutex& lock);
