#pragma once

#include <filesystem>
#include <string>

// Names of saved pings: the other station's call, the date and a running
// number, "QZ3RTW_261212_001".

struct FileDate {
    int year = 0;   // full year
    int month = 0;  // 1..12
    int day = 0;
};

FileDate today();

// The name Save As suggests for a buffer: its own `bufferName` when it has
// one, else the next running number among the files of the day in `folder`.
// "/" and "\" of the call become "-" so the name stays a name.
std::string suggestedFileName(const std::filesystem::path& folder, const std::string& toRadio,
                              const FileDate& date, const std::string& bufferName);

// The folder of a chosen file, at most 499 characters: the new FileDir.
std::string folderOfChosenFile(const std::string& path);
