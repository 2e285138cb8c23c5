#pragma once

#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A character device standing in for a CM108's hidraw device: the near end
// of a pseudo-terminal, listed under its device number in a made-up hidraw
// class folder. What the program writes to it is read back from the far end.
struct HidrawStandIn {
    explicit HidrawStandIn(const std::filesystem::path& classRoot, const std::string& className = "hidraw0") {
        if (terminal.master < 0 || terminal.path.empty()) return;
        fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
        const std::filesystem::path near = terminal.path;
        folder = near.parent_path();
        name = near.filename().string();
        struct stat st = {};
        if (stat(terminal.path.c_str(), &st) != 0) return;
        std::filesystem::create_directories(classRoot / className);
        writeFile(classRoot / className / "dev",
                  std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) + "\n");
    }

    bool ready() const { return !name.empty(); }

    // Every byte written since the last call.
    std::string written() {
        std::string out;
        char chunk[256];
        ssize_t n;
        while ((n = read(terminal.master, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
        return out;
    }

    PseudoTerminal terminal;
    std::filesystem::path folder;  // the device folder, as "/dev" is for a hidraw device
    std::string name;              // the device's name in it, as PttDevice gives it
};
