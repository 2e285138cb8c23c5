#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// RTS and DTR of a serial port, which key the transmitter; no data is sent.
class SerialLines {
public:
    virtual ~SerialLines() = default;
    // Opens `portName` (held until lower()) and raises RTS and DTR. False when it cannot be opened.
    virtual bool raise(const std::string& portName) = 0;
    // Clears RTS and DTR and closes the port, if one is held. Never opens a port.
    virtual void lower() = 0;
    virtual bool held() const = 0;
};

// "COM1".."COM4" -> /dev/ttyS0..3, other -> /dev/NAME. Empty for a name that
// could reach outside /dev (a "/" or ".." in it), which no port has.
std::string serialDevicePath(const std::string& portName);

// The real driver on termios. Linux raises both lines when a port is opened
// and drops them when it is closed, so the port stays open while keyed; the
// hang-up on close stays on, so a program that dies keyed unkeys the radio.
std::unique_ptr<SerialLines> makeTermiosSerialLines();
// The same with the ports looked up in `deviceFolder` instead of /dev.
std::unique_ptr<SerialLines> makeTermiosSerialLines(const std::filesystem::path& deviceFolder);

// Up to 10 attempts, `sleepMs(10)` after each failed one. True when raised.
bool raiseWithRetries(SerialLines& lines, const std::string& portName,
                      const std::function<void(int)>& sleepMs);
