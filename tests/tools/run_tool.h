#pragma once

#include <string>
#include <vector>

// The built pingvale-decode run with `args`: its exit code, its standard
// output and its standard error.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun runDecodeTool(const std::vector<std::string>& args);
// The same for any built tool.
ToolRun runTool(const char* program, const std::vector<std::string>& args);
