#pragma once

#include <string>

inline constexpr const char* versionText = "2000 (01.07.2000)";

// "Pingvale <version> by QZ7XK " and, for a named buffer, "[name] "; a long
// name is shortened so that part stays within 255 characters. A rig's dial
// ("144.360.000 USB") follows.
std::string mainWindowTitle(const std::string& bufferName, const std::string& dial = {});
