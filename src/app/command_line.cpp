/*
 * Parses the command line into a request, words the faults for arguments left over once the
 * toolkit has taken its own, and enters the working directory. readCommandLine returns at the
 * first help or version request, so anything after it goes unread. Any other argument it does not
 * know goes into the unknown list, which the caller passes on and checks afterwards with
 * leftOverArgumentFault. enterWorkingDirectory expands a leading ~, creates the directory chain
 * and changes into it.
 */
#include "app/command_line.h"

#include <filesystem>
#include <string_view>
#include <system_error>

const char* const pingvaleHelp =
    "Usage: pingvale [--workdir DIR]\n"
    "Records the receiver's audio into a loop buffer one period long and shows it as a waveform,\n"
    "plays meteor-scatter pings slowed down, decodes their Morse and keeps the good ones in ten\n"
    "side buffers; answers with Morse texts, alternating transmit and receive at clock-synced\n"
    "period boundaries.\n"
    "\n"
    "The transmitter is keyed through RTS and DTR of a serial port (the TX port of Options),\n"
    "by a CAT command to the rig through Hamlib (directly or through a running rigctld), by\n"
    "the GPIO pin of a CM108 USB sound card interface, or not at all when it keys itself\n"
    "from the sound (VOX). The Radio dialog (Options, Radio...) chooses the keying, the rig,\n"
    "its port and speed, tests the keying, and the rig's dial frequency then shows in the\n"
    "title.\n"
    "\n"
    "Beside the wave view stand an input level meter (peak and average in dBFS, CLIP when\n"
    "samples reach the 8-bit limits, LOW when the noise spreads over fewer than 4 steps) and\n"
    "a waterfall of the shown buffer: frequency across (200-3200 Hz, or 500 Hz either side of\n"
    "the decode frequency), time downwards, newest on top, with the ping finder's band, the\n"
    "decode frequency and the listed pings marked; a click on it sets the decode frequency.\n"
    "Tools, Waterfall shows or hides it. The window can be resized; smaller, it scrolls.\n"
    "\n"
    "Options:\n"
    "  --workdir DIR  work in DIR (made when missing) instead of the current directory;\n"
    "                 a leading ~ stands for your home directory\n"
    "  -h, --help     show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The working directory holds the settings file pingvale.ini, the folder wav for\n"
    "recordings and, while Pingvale runs, the lock file lock.bin: one copy of the program\n"
    "runs per working directory. The options of every Qt program (such as -platform or\n"
    "-style) are taken as well.\n"
    "\n"
    "Exit status:\n"
    "  0      after File, Exit\n"
    "  1      another copy works in the directory, or the start failed\n"
    "  2      a bad option\n"
    "  128+N  ended by signal N (SIGTERM, SIGHUP or SIGINT) in order, as File, Exit does\n";

ProgramCommand readCommandLine(int argc, const char* const* argv) {
    ProgramCommand c;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Help and version return at once, leaving the remaining arguments unread.
        if (arg == "--help" || arg == "-h") {
            c.kind = ProgramCommand::Kind::Help;
            return c;
        }
        if (arg == "--version") {
            c.kind = ProgramCommand::Kind::Version;
            return c;
        }
        constexpr std::string_view workdirIs = "--workdir=";
        if (arg == "--workdir" || arg.starts_with(workdirIs)) {
            if (arg == "--workdir") {
                // A --workdir at the very end takes the empty text, which then becomes a fault.
                // Otherwise the next argument is taken whatever it is, even one that starts with a
                // dash.
                c.workDir = i + 1 < argc ? argv[++i] : "";
            } else {
                c.workDir = arg.substr(workdirIs.size());
            }
            // An empty value in either form records the fault, but parsing goes on. A later
            // --workdir replaces the directory but does not clear the fault.
            if (c.workDir.empty()) c.fault = "--workdir needs a directory";
            continue;
        }
        c.unknown.emplace_back(arg);
    }
    return c;
}

std::string leftOverArgumentFault(const std::string& argument) {
    // A lone "-" is too short to count as an option, so it is reported as an unexpected argument.
    if (argument.size() > 1 && argument.front() == '-') return "unknown option " + argument;
    return "unexpected argument " + argument + " (a directory is given with --workdir)";
}

std::string enterWorkingDirectory(const std::string& dir, const std::string& home) {
    std::string expanded = dir;
    // Only "~" itself or "~/..." is expanded; "~name" is kept as written. With home /h, "~/logs"
    // becomes /h/logs.
    if (dir == "~" || dir.starts_with("~/")) {
        if (home.empty()) return "HOME is not set, so " + dir + " names no directory";
        expanded = home + dir.substr(1);
    }
    const std::filesystem::path path(expanded);
    std::error_code ec;
    // create_directories reports no error when the directory already exists, so only a real
    // failure, such as a file in the way, stops here.
    std::filesystem::create_directories(path, ec);
    if (ec) return ec.message();
    std::filesystem::current_path(path, ec);
    if (ec) return ec.message();
    return {};
}
