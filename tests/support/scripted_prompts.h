#pragma once

#include "app/prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers the program's questions from a script and keeps every message.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        std::string text;
        std::string caption;
        std::string detail;
    };

    void message(const std::string& text, const std::string& caption, const std::string& detail) override;
    bool confirmExit() override;
    std::optional<std::string> openFileName(const std::string& folder) override;
    std::optional<std::string> saveFileName(const std::string& folder,
                                            const std::string& suggestion) override;
    std::optional<int32_t> chooseColor(int32_t current) override;

    std::vector<Shown> messages;
    // Runs while a message is "open", as the program's own event loop would
    // go on under a real box (timer ticks, key presses).
    std::function<void(const Shown&)> whileShown;
    std::deque<bool> exitAnswers;  // empty: "&No", the preselected answer
    int exitQuestions = 0;

    // File dialogs: each answer a full path, nothing for Cancel; an empty
    // script cancels. Saving over an existing file takes the next of
    // `overwriteAnswers` (empty: "No", which cancels).
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<bool> overwriteAnswers;
    std::vector<std::string> fileDialogFolders;  // folder each dialog opened in
    std::vector<std::string> saveSuggestions;
    int overwriteQuestions = 0;

    // Colour chooser: each answer a colour, nothing for Cancel; an empty
    // script cancels.
    std::deque<std::optional<int32_t>> colorAnswers;
    std::vector<int32_t> colorsOffered;  // the colour each chooser opened on

    std::vector<std::string> texts() const;
};
