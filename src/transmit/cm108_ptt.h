#pragma once

#include "transmit/serial_lines.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// USB radio interfaces built on a CM108-type sound card key the transmitter
// with one of the chip's GPIO pins, set through the card's hidraw device.
// GPIO3 is the pin those interfaces (and other Linux programs) use.
inline constexpr int cm108DefaultGpio = 3;

// The HID output report that drives GPIO `gpio` (1..4) high (`on`) or low:
// report number 0, then the chip's four bytes: 0, the pin levels, the pin
// directions (1 = output), 0.
std::array<uint8_t, 5> cm108Report(bool on, int gpio = cm108DefaultGpio);

// The file name in the device folder for `PttDevice` ("hidraw1" or
// "/dev/hidraw1"); empty for a name that could reach outside the folder.
std::string hidrawDeviceName(const std::string& pttDevice);

// Keys through the GPIO. The device is held from keying to unkeying. Unlike
// RTS and DTR, the pin stays high if the program dies keyed, so a start
// lowers it again (unkeyAtStart).
//
// Only a hidraw device is ever opened and written: a character device whose
// number the hidraw class folder (normally /sys/class/hidraw) lists. It is
// looked at before it is opened, so that no other device (a serial port that
// an open would key, a disk) is opened at all, and the opened one is checked
// to be that same device.
class Cm108Ptt {
public:
    explicit Cm108Ptt(std::filesystem::path deviceFolder = "/dev",
                      std::filesystem::path hidrawClassRoot = "/sys/class/hidraw")
        : folder_(std::move(deviceFolder)), classRoot_(std::move(hidrawClassRoot)) {}
    ~Cm108Ptt() { release(); }
    Cm108Ptt(const Cm108Ptt&) = delete;
    Cm108Ptt& operator=(const Cm108Ptt&) = delete;

    void setDeviceFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    void setHidrawClassRoot(std::filesystem::path root) { classRoot_ = std::move(root); }

    RaiseResult key(const std::string& pttDevice);
    // Lowers the pin and lets the device go, if one is held; the reason when
    // the lowering could not be written.
    RaiseResult release();
    bool held() const { return fd_ >= 0; }
    // Lowers the pin of a device not held. A device that cannot be opened
    // (not plugged in yet) says nothing; one that is there but no hidraw
    // device is refused with the reason, and nothing is written to it.
    RaiseResult unkeyAtStart(const std::string& pttDevice);

private:
    struct Opened {
        int fd = -1;
        bool notHidraw = false;  // there, but not a device to write to
        std::string reason;
    };
    Opened openDevice(const std::string& pttDevice) const;

    std::filesystem::path folder_;
    std::filesystem::path classRoot_;
    int fd_ = -1;
};
