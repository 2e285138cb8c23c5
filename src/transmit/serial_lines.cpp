#include "transmit/serial_lines.h"

namespace {

constexpr int raiseAttempts = 10;
constexpr int retryPauseMs = 10;

}  // namespace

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
