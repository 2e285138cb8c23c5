#include "transmit/serial_lines.h"

namespace {

constexpr int raiseAttempts = 10;
constexpr int retryPauseMs = 10;

}  // namespace

bool raiseWithRetries(SerialLines& lines, const std::string& portName,
                      const std::function<void(int)>& sleepMs) {
    for (int attempt = 0; attempt < raiseAttempts; ++attempt) {
        if (lines.raise(portName)) return true;
        sleepMs(retryPauseMs);
    }
    return false;
}
