#pragma once

#include "app/settings.h"

#include <filesystem>

// The defaults, with transmit templates that pass the start-up check (the
// default templates have no "<", so a file of plain defaults leads into the
// Options dialog).
inline Settings startableSettings(const std::filesystem::path& workingDir) {
    Settings s;
    setDefaultSettingValues(s, workingDir.string());
    for (std::string& t : s.TX) t = "CQ %M <";
    return s;
}
