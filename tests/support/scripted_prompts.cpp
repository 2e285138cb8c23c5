#include "support/scripted_prompts.h"

void ScriptedPrompts::message(const std::string& text, const std::string& caption, const std::string& detail) {
    messages.push_back({text, caption, detail});
}

bool ScriptedPrompts::confirmExit() {
    ++exitQuestions;
    if (exitAnswers.empty()) return false;
    const bool answer = exitAnswers.front();
    exitAnswers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedPrompts::texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}
