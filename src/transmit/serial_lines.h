#pragma once

#include "app/settings_ranges.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// What raising the lines came to: up, or why not, in words the operator
// reads under the port message ("No such file or directory").
struct RaiseResult {
    bool raised = false;
    std::string reason;
    explicit operator bool() const { return raised; }
};

// The reason given for a port that another program holds.
inline constexpr const char* portInUseReason = "The port is in use by another program";

// RTS and DTR of a serial port, which key the transmitter; no data is sent.
class SerialLines {
public:
    virtual ~SerialLines() = default;
    // Opens `portName` (held until lower()) and raises RTS and DTR.
    virtual RaiseResult raise(const std::string& portName) = 0;
    // Clears RTS and DTR and closes the port, if one is held. Never opens a port.
    virtual void lower() = 0;
    virtual bool held() const = 0;
};

// True for a name that stays inside the device folder: not empty, no "/",
// no "..".
bool isPlainDeviceName(const std::string& name);

// "COM1".."COM4" -> /dev/ttyS0..3, other -> /dev/NAME. Empty for a name that
// could reach outside /dev (a "/" or ".." in it), which no port has.
std::string serialDevicePath(const std::string& portName);

// The real driver on termios. Linux raises both lines when a port is opened
// and drops them when it is closed, so the port stays open while keyed; the
// hang-up on close stays on, so a program that dies keyed unkeys the radio.
// The port is held for this program alone: a port that another program has
// locked (a rig-control program on the same USB port) is refused, and while
// keyed it is locked and exclusive.
std::unique_ptr<SerialLines> makeTermiosSerialLines();
// The same with the ports looked up in `deviceFolder` instead of /dev.
std::unique_ptr<SerialLines> makeTermiosSerialLines(const std::filesystem::path& deviceFolder);

// Up to 10 attempts, `sleepMs(10)` after each failed one. The last attempt's
// result.
RaiseResult raiseWithRetries(SerialLines& lines, const std::string& portName,
                             const std::function<void(int)>& sleepMs);

// The wait after keying, whatever `TXDelay` holds: within the range Options
// accepts, so no value can hold the transmitter keyed and the window frozen
// for long.
inline int32_t txDelayWait(int32_t txDelay) { return std::clamp(txDelay, txDelayRange.low, txDelayRange.high); }
