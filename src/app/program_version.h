#pragma once

// The version every program of the package prints, set once for the
// whole project.
const char* programVersion();

// "PROGRAM VERSION" on standard output, as --version prints it.
void printProgramVersion(const char* program);
