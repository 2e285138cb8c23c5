#pragma once

#include "app/prompts.h"

#include <deque>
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

    std::vector<Shown> messages;
    std::deque<bool> exitAnswers;  // empty: "&No", the preselected answer
    int exitQuestions = 0;

    std::vector<std::string> texts() const;
};
