/*
 * Implements the guard. up() counts both its own depth and any Qt modal widget that is open. Each
 * Prompts call runs through whileUp, which raises the depth around the call to the wrapped
 * prompts_. runWhenDown defers a command while the guard is up, keeping only the latest one, until
 * runKept finds the guard down.
 */
#include "app/modal_guard.h"

#include <QApplication>

// Dialogs run with exec() anywhere in the program count too.
bool ModalGuard::up() const { return depth_ > 0 || QApplication::activeModalWidget() != nullptr; }

// Once refusing, the dialog is not run and 0 comes back.
int ModalGuard::runModal(const std::function<int()>& dialog) { return whileUp(dialog); }

// A command kept earlier is dropped here, not queued.
void ModalGuard::runWhenDown(std::function<void()> command) {
    if (up()) {
        kept_ = std::move(command);
        return;
    }
    command();
}

void ModalGuard::runKept() {
    // kept_ is moved out and cleared before the call. A command that calls runWhenDown again while
    // up then keeps its new command instead of having it erased.
    if (!kept_ || up()) return;
    const std::function<void()> command = std::move(kept_);
    kept_ = nullptr;
    command();
}

void ModalGuard::message(const std::string& text, const std::string& caption, const std::string& detail) {
    whileUp([&] { prompts_.message(text, caption, detail); });
}

bool ModalGuard::confirmExit() {
    return whileUp([&] { return prompts_.confirmExit(); });
}

std::optional<std::string> ModalGuard::openFileName(const std::string& folder) {
    return whileUp([&] { return prompts_.openFileName(folder); });
}

std::optional<std::string> ModalGuard::saveFileName(const std::string& folder,
                                                    const std::string& suggestion) {
    return whileUp([&] { return prompts_.saveFileName(folder, suggestion); });
}

std::optional<int32_t> ModalGuard::chooseColor(int32_t current) {
    return whileUp([&] { return prompts_.chooseColor(current); });
}
