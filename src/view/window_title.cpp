/*
 * Builds the main window caption: a fixed prefix, an optional bracketed buffer name, then any dial
 * text.
 */
#include "view/window_title.h"

namespace {
constexpr size_t titleCapacity = 255;
}

std::string mainWindowTitle(const std::string& bufferName, const std::string& dial) {
    std::string title = std::string("Pingvale ") + versionText + " by QZ7XK ";
    if (!bufferName.empty()) {
        // The prefix has 36 characters, so room is 216.
        const size_t room = titleCapacity - title.size() - 3;  // "[", "] "
        title += "[" + bufferName.substr(0, room) + "] ";
    }
    return dial.empty() ? title : title + dial;
}
