#pragma once

#include "app/prompts.h"

#include <functional>
#include <type_traits>

// A message box or dialog of the main window runs a nested event loop in
// which the timer and the keys go on. A command that comes by itself there,
// the period scheduler's switch or a hotkey, would run inside the command that
// opened the box, and the two would go on over each other (a port message in
// the middle of a Send let a boundary start recording under the send that
// then resumed). Every box and dialog is open under this one guard: hotkeys
// are dropped while it is up, and the scheduler's switch waits until it is
// down and the command that opened the box has ended.
//
// It is the main window's Prompts: every question goes through it.
class ModalGuard : public Prompts {
public:
    explicit ModalGuard(Prompts& prompts) : prompts_(prompts) {}

    // True while a box or dialog of the program is open.
    bool up() const;

    // Runs `dialog` (a modal run of a dialog) with the guard up.
    int runModal(const std::function<int()>& dialog);

    // Runs `command` at once while the guard is down; else keeps it, in place
    // of one kept before, for runKept.
    void runWhenDown(std::function<void()> command);
    // The timer's call from the window's own event loop: runs what was kept.
    void runKept();

    // Once the program is ending on a signal nobody is there to answer: from
    // then on no box or dialog opens, and each answers as if cancelled.
    void refuseFromNow() { refusing_ = true; }
    bool refusing() const { return refusing_; }

    void message(const std::string& text, const std::string& caption,
                 const std::string& detail = {}) override;
    bool confirmExit() override;
    std::optional<std::string> openFileName(const std::string& folder) override;
    std::optional<std::string> saveFileName(const std::string& folder,
                                            const std::string& suggestion) override;
    std::optional<int32_t> chooseColor(int32_t current) override;

private:
    template <typename Ask>
    auto whileUp(Ask ask) {
        using Answer = decltype(ask());
        if (refusing_) {
            if constexpr (std::is_void_v<Answer>) {
                return;
            } else {
                return Answer{};
            }
        }
        ++depth_;
        struct Down {
            int& depth;
            ~Down() { --depth; }
        } down{depth_};
        return ask();
    }

    Prompts& prompts_;
    int depth_ = 0;
    bool refusing_ = false;
    std::function<void()> kept_;
};
