/*
 * Drives a CM108 GPIO pin through a hidraw device. `openDevice` checks the name, then `lstat`s the
 * path and requires a character device whose number the class folder lists. Only then does it open
 * it and confirm with `fstat` that the same device was opened. `key` holds the opened descriptor
 * in `fd_` until `release` writes the low report and closes it, while `unkeyAtStart` opens, lowers
 * and closes at once.
 */
#include "transmit/cm108_ptt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace {

std::string systemReason(int error) { return std::system_category().message(error); }

bool writeReport(int fd, bool on, std::string& reason) {
    const std::array<uint8_t, 5> report = cm108Report(on);
    const ssize_t written = ::write(fd, report.data(), report.size());
    if (written == static_cast<ssize_t>(report.size())) return true;
    // A short write gets its own reason, since errno says nothing then.
    reason = written < 0 ? systemReason(errno) : "The device took only part of the report";
    return false;
}

const char* kindOf(mode_t mode) {
    // Called with `lstat` results, so a symbolic link is reported as a link, not followed.
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISBLK(mode)) return "a block device (a disk)";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a device";
}

std::string deviceNumber(dev_t rdev) { return std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev)); }

// The class folder lists each hidraw device with its number in "dev".
bool listedAsHidraw(const std::filesystem::path& classRoot, dev_t rdev) {
    const std::string wanted = deviceNumber(rdev);
    std::error_code ec;
    // A directory error ends the search and counts as not listed.
    for (std::filesystem::directory_iterator it(classRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream dev(it->path() / "dev");
        std::string number;
        // Only the first line of each "dev" file is compared, as "major:minor".
        if (std::getline(dev, number) && number == wanted) return true;
    }
    return false;
}

}  // namespace

std::array<uint8_t, 5> cm108Report(bool on, int gpio) {
    // For GPIO3 the pin mask is 1 << 2 = 0x04, giving {0,0,4,4,0} for on and {0,0,0,4,0} for off.
    // The direction byte sets the pin as an output either way.
    const auto pin = static_cast<uint8_t>(1u << (gpio - 1));
    return {0x00, 0x00, on ? pin : uint8_t{0}, pin, 0x00};
}

std::string hidrawDeviceName(const std::string& pttDevice) {
    const std::string prefix = "/dev/";
    const std::string name =
        pttDevice.compare(0, prefix.size(), prefix) == 0 ? pttDevice.substr(prefix.size()) : pttDevice;
    return isPlainDeviceName(name) ? name : std::string();
}

Cm108Ptt::Opened Cm108Ptt::openDevice(const std::string& pttDevice) const {
    Opened out;
    const std::string name = hidrawDeviceName(pttDevice);
    if (name.empty()) {
        out.reason = pttDevice.empty() ? "No CM108 device is chosen" : "Not the name of a hidraw device";
        return out;
    }
    const std::filesystem::path path = folder_ / name;
    struct stat seen = {};
    // A missing path (nothing plugged in) fails here with `notHidraw` still false, which
    // `unkeyAtStart` treats as nothing to say.
    if (::lstat(path.c_str(), &seen) != 0) {
        out.reason = systemReason(errno);
        return out;
    }
    // Set before the type checks and cleared only once the number is listed, so only a later open
    // failure leaves it false.
    out.notHidraw = true;
    if (!S_ISCHR(seen.st_mode)) {
        out.reason = std::string("Not a hidraw device but ") + kindOf(seen.st_mode);
        return out;
    }
    if (!listedAsHidraw(classRoot_, seen.st_rdev)) {
        out.reason = "Not a hidraw device: character device " + deviceNumber(seen.st_rdev) + " is not in " +
                     classRoot_.string();
        return out;
    }
    out.notHidraw = false;
    // `O_NOFOLLOW` refuses a link swapped in since the `lstat`.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        out.reason = systemReason(errno);
        return out;
    }
    // What was opened must be what was looked at: the name may have been
    // replaced in between.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != seen.st_rdev) {
        ::close(fd);
        out.notHidraw = true;
        out.reason = "The device changed while it was opened";
        return out;
    }
    out.fd = fd;
    return out;
}

RaiseResult Cm108Ptt::key(const std::string& pttDevice) {
    // Any device held is lowered and let go first, even when keying the same one.
    release();
    const Opened device = openDevice(pttDevice);
    if (device.fd < 0) return {false, device.reason};
    std::string reason;
    if (!writeReport(device.fd, true, reason)) {
        ::close(device.fd);
        return {false, reason};
    }
    fd_ = device.fd;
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

RaiseResult Cm108Ptt::unkeyAtStart(const std::string& pttDevice) {
    const Opened device = openDevice(pttDevice);
    // An open failure is a success with no reason unless something is there that is not a hidraw
    // device.
    if (device.fd < 0) return {!device.notHidraw, device.notHidraw ? device.reason : std::string()};
    std::string reason;
    // The write's result is ignored; only refusals are reported.
    writeReport(device.fd, false, reason);
    ::close(device.fd);
    return {true, {}};
}
