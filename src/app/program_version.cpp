/*
 * Supplies the version text and answers a tool's --help, -h and --version.
 */
#include "app/program_version.h"

#include <cstdio>
#include <cstdlib>

// PINGVALE_VERSION is a macro the build must define.
const char* programVersion() { return PINGVALE_VERSION; }

void printProgramVersion(const char* program) { std::printf("%s %s\n", program, programVersion()); }

void answerHelpOrVersion(std::string_view arg, const char* program, const char* usage, const std::string& help) {
    if (arg == "--help" || arg == "-h") {
        std::printf("%s\n\n%s\n", usage, help.c_str());
        // Both answers end the process with status 0.
        std::exit(0);
    }
    if (arg == "--version") {
        printProgramVersion(program);
        std::exit(0);
    }
}
