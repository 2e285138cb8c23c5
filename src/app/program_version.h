#pragma once

#include <string>
#include <string_view>

// The version every program of the package prints, set once for the
// whole project.
const char* programVersion();

// "PROGRAM VERSION" on standard output, as --version prints it.
void printProgramVersion(const char* program);

// A command-line tool's --help/-h (usage, a blank line, help) and --version:
// answered, and the tool ends; any other argument returns.
void answerHelpOrVersion(std::string_view arg, const char* program, const char* usage, const std::string& help);
