#pragma once

#include <string>

inline constexpr const char* versionText = "2000 (01.07.2000)";

// "Pingvale <version> by QZ7XK " and, for a named buffer, "[name] "; a long
// name is shortened so the whole title stays within 255 characters.
std::string mainWindowTitle(const std::string& bufferName);
