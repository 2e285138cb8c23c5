#include "app/program_version.h"

#include <cstdio>

const char* programVersion() { return PINGVALE_VERSION; }

void printProgramVersion(const char* program) { std::printf("%s %s\n", program, programVersion()); }
