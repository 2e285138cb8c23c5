#pragma once

// What the programs that take pictures of the windows share: their one
// argument, the folder, and a working folder whose settings file starts.
#include "app/app_state.h"
#include "app/settings_file.h"
#include "dialogs/options_form.h"
#include "sound/test_audio_backend.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <optional>

struct PictureStation {
    // The defaults with the EU templates, changed by `change`.
    explicit PictureStation(const std::function<void(Settings&)>& change = {}) {
        state.workingDir = dir.path();
        Settings s;
        setDefaultSettingValues(s, dir.path().string());
        for (int i = 0; i < 6; ++i) s.TX[i] = euTemplates[i];
        if (change) change(s);
        writeFile(dir / settingsFileName, formatSettingsFile(s));
    }

    TempDir dir;
    ScriptedPrompts prompts;
    TestAudioBackend audio;
    AppState state;
};

// The folder the pictures go to; nothing, after the usage line, without one.
inline std::optional<QString> pictureFolder(int argc, char** argv, const char* program) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", program);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(argv[1]);
}
