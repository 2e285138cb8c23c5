/*
 * Lists serial ports from the tty class folder alone. The fixed ttyS0..ttyS3 show as COM1..COM4
 * when hasUart finds a UART, followed by the ttyUSB and ttyACM entries sorted by number.
 * serialPortIndex then picks the entry that matches a saved TX port.
 */
#include "dialogs/serial_port_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t longestPortName = 8;

// Legacy ttyS entries exist whether or not a UART answers behind them; the
// 8250 driver reports "type" 0 for such placeholders. Drivers without that
// attribute list only ports they found, so a bound driver is enough there.
bool hasUart(const fs::path& entry) {
    std::error_code ec;
    std::ifstream typeFile(entry / "type");
    if (typeFile) {
        // A type file that cannot be read as a number counts as no UART.
        int type = 0;
        return (typeFile >> type) && type != 0;
    }
    return fs::exists(entry / "device" / "driver", ec);
}

// A prefix followed by one or more digits and nothing else: "ttyUSB0" passes, while "ttyUSB" and
// "ttyUSB0.1" do not.
bool isUsbSerialName(const std::string& name) {
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        const std::string p = prefix;
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0 &&
            std::all_of(name.begin() + static_cast<long>(p.size()), name.end(),
                        [](unsigned char c) { return std::isdigit(c); })) {
            return true;
        }
    }
    return false;
}

// ttyUSB2 before ttyUSB10.
bool naturalLess(const std::string& a, const std::string& b) {
    // Compares the six-letter prefix first, then length, so within one prefix "ttyUSB2" (7
    // characters) comes before "ttyUSB10" (8).
    const std::string prefixA = a.substr(0, 6), prefixB = b.substr(0, 6);
    if (prefixA != prefixB) return prefixA < prefixB;
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::vector<std::string> serialPortList(const fs::path& ttyClassRoot) {
    std::vector<std::string> ports{"None"};
    for (int n = 0; n < 4; ++n) {
        if (hasUart(ttyClassRoot / ("ttyS" + std::to_string(n))))
            ports.push_back("COM" + std::to_string(n + 1));
    }
    std::vector<std::string> usb;
    std::error_code ec;
    // A folder that cannot be read, or an error partway through, ends the scan with the ports
    // found so far.
    for (fs::directory_iterator it(ttyClassRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isUsbSerialName(name) && name.size() <= longestPortName) usb.push_back(name);
    }
    std::sort(usb.begin(), usb.end(), naturalLess);
    ports.insert(ports.end(), usb.begin(), usb.end());
    return ports;
}

int serialPortIndex(const std::vector<std::string>& ports, const std::string& txPort) {
    const std::string wanted = lower(txPort);
    for (size_t i = 0; i < ports.size(); ++i) {
        if (lower(ports[i]) == wanted) return static_cast<int>(i);
    }
    // The second pass matches by prefix: "com" picks the first COM entry, and an empty txPort
    // matches entry 0.
    for (size_t i = 0; i < ports.size(); ++i) {
        if (lower(ports[i]).compare(0, wanted.size(), wanted) == 0) return static_cast<int>(i);
    }
    return 0;
}
