#pragma once

#include <string>
#include <vector>

// What pingvale's command line asks for.
struct ProgramCommand {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    std::string workDir;               // empty: the current directory
    std::string fault;                 // one of Pingvale's own options given wrongly
    std::vector<std::string> unknown;  // arguments that are not Pingvale's own
};

// Reads the arguments after the program's name. Arguments that are not
// Pingvale's own are collected in `unknown`: before Qt has taken its own
// options (-platform, -style, ...) out, they may be Qt's.
ProgramCommand readCommandLine(int argc, const char* const* argv);

// The fault to report for arguments left over once Qt has taken its own.
std::string leftOverArgumentFault(const std::string& argument);

// What --help prints.
extern const char* const pingvaleHelp;

// Makes `dir` (a leading "~" standing for `home`) when it is missing and
// makes it the current directory. Returns why it cannot be the working
// directory, or an empty text.
std::string enterWorkingDirectory(const std::string& dir, const std::string& home);
