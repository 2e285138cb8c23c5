#pragma once

#include <filesystem>
#include <string>

enum class FileRead { Read, CannotOpen, CannotRead };

// The whole file into `content`. A folder counts as a file that cannot be
// opened; nothing here throws for a stream error.
FileRead readFileBytes(const std::filesystem::path& path, std::string& content);
