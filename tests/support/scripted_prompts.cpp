/*
 * Plays back the answers a test queued for each kind of question and records what each question
 * was asked with. An empty queue gives the cautious answer: No to exiting, Cancel to file dialogs,
 * the overwrite question and the colour chooser.
 */
#include "support/scripted_prompts.h"

#include <filesystem>

void ScriptedPrompts::message(const std::string& text, const std::string& caption,
                              const std::string& detail) {
    messages.push_back({text, caption, detail});
    // Runs after the push, so the callback sees this message already in messages.
    if (whileShown) whileShown(messages.back());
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

namespace {

// Takes the front answer of a script, or `otherwise` when the script is empty.
template <typename T>
T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T answer = script.front();
    script.pop_front();
    return answer;
}

}  // namespace

std::optional<std::string> ScriptedPrompts::openFileName(const std::string& folder) {
    fileDialogFolders.push_back(folder);
    return next<std::optional<std::string>>(openAnswers, std::nullopt);
}

std::optional<std::string> ScriptedPrompts::saveFileName(const std::string& folder,
                                                         const std::string& suggestion) {
    fileDialogFolders.push_back(folder);
    saveSuggestions.push_back(suggestion);
    auto answer = next<std::optional<std::string>>(saveAnswers, std::nullopt);
    // The overwrite question comes only for a path that already exists. With saveAnswers {existing
    // path} and overwriteAnswers empty, overwriteQuestions becomes 1 and the save is cancelled.
    if (answer && std::filesystem::exists(*answer)) {
        ++overwriteQuestions;
        if (!next(overwriteAnswers, false)) return std::nullopt;
    }
    return answer;
}

std::optional<int32_t> ScriptedPrompts::chooseColor(int32_t current) {
    colorsOffered.push_back(current);
    return next<std::optional<int32_t>>(colorAnswers, std::nullopt);
}
