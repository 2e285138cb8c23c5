#include "transmit/serial_lines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// The file name of a port in the device folder; empty when it is unsafe.
std::string deviceName(const std::string& portName) {
    static const char* const comPorts[] = {"COM1", "COM2", "COM3", "COM4"};
    for (int i = 0; i < 4; ++i) {
        if (portName == comPorts[i]) return "ttyS" + std::to_string(i);
    }
    return isPlainDeviceName(portName) ? portName : std::string();
}

std::string systemReason(int error) { return std::system_category().message(error); }

// Why a port did not open or lock: busy is another program's doing.
std::string openReason(int error) {
    return error == EBUSY || error == EWOULDBLOCK ? portInUseReason : systemReason(error);
}

class TermiosSerialLines : public SerialLines {
public:
    explicit TermiosSerialLines(std::filesystem::path deviceFolder) : folder_(std::move(deviceFolder)) {}
    ~TermiosSerialLines() override { lower(); }

    RaiseResult raise(const std::string& portName) override {
        const std::string name = deviceName(portName);
        if (name.empty()) return {false, "Not the name of a serial port"};
        const std::string path = (folder_ / name).string();
        if (fd_ >= 0 && path != heldPath_) lower();
        if (fd_ < 0) {
            std::string reason;
            fd_ = openPort(path, reason);
            if (fd_ < 0) return {false, reason};
            heldPath_ = path;
        }
        int lines = TIOCM_RTS | TIOCM_DTR;
        if (ioctl(fd_, TIOCMBIS, &lines) != 0) {
            const std::string reason = "RTS and DTR cannot be set: " + systemReason(errno);
            closePort();
            return {false, reason};
        }
        return {true, {}};
    }

    void lower() override {
        if (fd_ < 0) return;
        int lines = TIOCM_RTS | TIOCM_DTR;
        ioctl(fd_, TIOCMBIC, &lines);
        closePort();
    }

    bool held() const override { return fd_ >= 0; }

private:
    // A terminal opened without waiting for carrier and without becoming our
    // controlling terminal, and held for this program alone; -1 and the
    // reason for anything else. The lock comes before any change to the
    // port, so the settings of a program that holds it stay untouched.
    static int openPort(const std::string& path, std::string& reason) {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason = openReason(errno);
            return -1;
        }
        auto fail = [fd, &reason](std::string why) {
            reason = std::move(why);
            close(fd);
            return -1;
        };
        if (!isatty(fd)) return fail("Not a serial port");
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(openReason(errno));
        // No other open while keyed; root passes, the lock above still holds.
        ioctl(fd, TIOCEXCL);
        termios t{};
        if (tcgetattr(fd, &t) != 0) return fail(systemReason(errno));
        if ((t.c_cflag & HUPCL) == 0) {
            t.c_cflag |= HUPCL;
            tcsetattr(fd, TCSANOW, &t);
        }
        return fd;
    }

    void closePort() {
        ioctl(fd_, TIOCNXCL);
        close(fd_);  // lets the lock go
        fd_ = -1;
        heldPath_.clear();
    }

    std::filesystem::path folder_;
    int fd_ = -1;
    std::string heldPath_;
};

}  // namespace

std::string serialDevicePath(const std::string& portName) {
    const std::string name = deviceName(portName);
    return name.empty() ? std::string() : "/dev/" + name;
}

std::unique_ptr<SerialLines> makeTermiosSerialLines() { return makeTermiosSerialLines("/dev"); }

std::unique_ptr<SerialLines> makeTermiosSerialLines(const std::filesystem::path& deviceFolder) {
    return std::make_unique<TermiosSerialLines>(deviceFolder);
}
