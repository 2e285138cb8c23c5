/*
 * Checks port names and retries raising the lines, pausing through the caller's sleep function
 * between failed attempts.
 */
#include "transmit/serial_lines.h"

namespace {

constexpr int raiseAttempts = 10;
constexpr int retryPauseMs = 10;

}  // namespace

bool isPlainDeviceName(const std::string& name) {
    // A name without "/", ".." or a NUL byte cannot step out of the device folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

RaiseResult raiseWithRetries(SerialLines& lines, const std::string& portName,
                             const std::function<void(int)>& sleepMs) {
    RaiseResult result;
    for (int attempt = 0; attempt < raiseAttempts; ++attempt) {
        result = lines.raise(portName);
        if (result) return result;
        sleepMs(retryPauseMs);
    }
    return result;
}
