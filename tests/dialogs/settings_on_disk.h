#pragma once

#include "app/settings_file.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"

#include <functional>

// A settings file of the defaults, changed, in `dir`: the window then starts
// without the first-start questions.
inline void writeSettingsFile(const TempDir& dir, const std::function<void(Settings&)>& change = {}) {
    Settings s = startableSettings(dir.path());
    if (change) change(s);
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));
}
