#include "transmit/serial_lines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The file name of a port in the device folder; empty when it is unsafe.
std::string deviceName(const std::string& portName) {
    static const char* const comPorts[] = {"COM1", "COM2", "COM3", "COM4"};
    for (int i = 0; i < 4; ++i) {
        if (portName == comPorts[i]) return "ttyS" + std::to_string(i);
    }
    if (portName.empty() || portName.find('/') != std::string::npos ||
        portName.find("..") != std::string::npos || portName.find('\0') != std::string::npos) {
        return {};
    }
    return portName;
}

class TermiosSerialLines : public SerialLines {
public:
    explicit TermiosSerialLines(std::filesystem::path deviceFolder) : folder_(std::move(deviceFolder)) {}
    ~TermiosSerialLines() override { lower(); }

    bool raise(const std::string& portName) override {
        const std::string name = deviceName(portName);
        if (name.empty()) return false;
        const std::string path = (folder_ / name).string();
        if (fd_ >= 0 && path != heldPath_) lower();
        if (fd_ < 0) {
            fd_ = openPort(path);
            if (fd_ < 0) return false;
            heldPath_ = path;
        }
        int lines = TIOCM_RTS | TIOCM_DTR;
        if (ioctl(fd_, TIOCMBIS, &lines) != 0) {
            closePort();
            return false;
        }
        return true;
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
    // controlling terminal; -1 for anything else.
    static int openPort(const std::string& path) {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        termios t{};
        if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
            close(fd);
            return -1;
        }
        if ((t.c_cflag & HUPCL) == 0) {
            t.c_cflag |= HUPCL;
            tcsetattr(fd, TCSANOW, &t);
        }
        return fd;
    }

    void closePort() {
        close(fd_);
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
