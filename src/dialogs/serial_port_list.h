#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The ports the Options dialog offers: "None", then COM1..COM4 for the
// ttyS0..ttyS3 that have a UART, then the USB serial ports present. Found
// through the tty class folder (normally /sys/class/tty) without opening any
// device: opening a port raises RTS and DTR and would key the transmitter.
// Names longer than a TXPort holds (8 characters) are left out.
std::vector<std::string> serialPortList(const std::filesystem::path& ttyClassRoot);

// The entry to select for `txPort`: the one that matches it (any letter
// case), else the first that begins with it, else 0 ("None").
int serialPortIndex(const std::vector<std::string>& ports, const std::string& txPort);
