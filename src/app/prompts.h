#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Every modal question the program asks the operator. The program shows Qt
// dialogs; tests answer from a script and keep every text shown.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box with an OK button. `detail` explains a system failure
    // (for example the sound server's own reason) and may be empty.
    virtual void message(const std::string& text, const std::string& caption,
                         const std::string& detail = {}) = 0;

    // The exit confirmation: true for "&Yes".
    virtual bool confirmExit() = 0;

    // The WAV file dialogs, opening in `folder`: the full path chosen, or
    // nothing when cancelled. Open offers only files that exist; Save asks
    // before an existing file is overwritten.
    virtual std::optional<std::string> openFileName(const std::string& folder) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& folder,
                                                    const std::string& suggestion) = 0;

    // The colour chooser, expanded, opening on `current` (a colour setting,
    // red in the lowest byte): the colour chosen, or nothing when cancelled.
    virtual std::optional<int32_t> chooseColor(int32_t current) = 0;
};
