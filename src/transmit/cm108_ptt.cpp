#include "transmit/cm108_ptt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

std::string systemReason(int error) { return std::system_category().message(error); }

bool writeReport(int fd, bool on, std::string& reason) {
    const std::array<uint8_t, 5> report = cm108Report(on);
    const ssize_t written = ::write(fd, report.data(), report.size());
    if (written == static_cast<ssize_t>(report.size())) return true;
    reason = written < 0 ? systemReason(errno) : "The device took only part of the report";
    return false;
}

}  // namespace

std::array<uint8_t, 5> cm108Report(bool on, int gpio) {
    const auto pin = static_cast<uint8_t>(1u << (gpio - 1));
    return {0x00, 0x00, on ? pin : uint8_t{0}, pin, 0x00};
}

std::string hidrawDeviceName(const std::string& pttDevice) {
    const std::string prefix = "/dev/";
    const std::string name =
        pttDevice.compare(0, prefix.size(), prefix) == 0 ? pttDevice.substr(prefix.size()) : pttDevice;
    return isPlainDeviceName(name) ? name : std::string();
}

int Cm108Ptt::openDevice(const std::string& pttDevice, std::string& reason) const {
    const std::string name = hidrawDeviceName(pttDevice);
    if (name.empty()) {
        reason = pttDevice.empty() ? "No CM108 device is chosen" : "Not the name of a hidraw device";
        return -1;
    }
    const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) reason = systemReason(errno);
    return fd;
}

RaiseResult Cm108Ptt::key(const std::string& pttDevice) {
    release();
    std::string reason;
    const int fd = openDevice(pttDevice, reason);
    if (fd < 0) return {false, reason};
    if (!writeReport(fd, true, reason)) {
        ::close(fd);
        return {false, reason};
    }
    fd_ = fd;
    return {true, {}};
}

RaiseResult Cm108Ptt::release() {
    if (fd_ < 0) return {true, {}};
    std::string reason;
    const bool lowered = writeReport(fd_, false, reason);
    ::close(fd_);
    fd_ = -1;
    return {lowered, reason};
}

void Cm108Ptt::unkeyQuietly(const std::string& pttDevice) {
    std::string reason;
    const int fd = openDevice(pttDevice, reason);
    if (fd < 0) return;
    writeReport(fd, false, reason);
    ::close(fd);
}
