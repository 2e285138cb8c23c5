/*
 * Formats the rig's dial as text and checks that a rig port text names only a network host and
 * optional port.
 */
#include "transmit/rig_control.h"

#include <cmath>
#include <cstdio>

std::string dialFrequencyText(double hz) {
    // Rejects negatives and NaN, where the comparison is false, and 1e15 or more. Example:
    // 144360000 Hz gives "144.360.000", 7074000 gives "7.074.000" and 500 gives "0.000.500".
    if (!(hz >= 0 && hz < 1e15)) return {};
    const long long n = std::llround(hz);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld.%03lld", n / 1000000, n / 1000 % 1000, n % 1000);
    return text;
}

std::string dialText(const RigReading& r) {
    if (!r.answered) return {};
    const std::string frequency = dialFrequencyText(r.frequencyHz);
    return r.mode.empty() ? frequency : frequency + " " + r.mode;
}

bool isHostAndPort(const std::string& text) {
    if (text.empty() || text.size() > 255) return false;
    std::string host = text;
    std::string port;
    // A bracketed IPv6 address may hold only hex digits, colons and dots.
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        // Anything after the bracket must start with ':', so "[::1]x" is refused.
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
        if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return false;
    } else {
        // The last colon splits host from port; an unbracketed "a:b:c" leaves the host "a:b",
        // which the letter check refuses.
        const size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '-' ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                std::string::npos) {
            return false;
        }
    }
    // Without a port, a bracketed text must end at its ']': "[::1]" passes, "[::1]:" does not.
    if (port.empty()) return text.front() != '[' || text.back() == ']';
    // At most five digits, so stoi cannot overflow; port 0 and ports above 65535 are refused.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const int number = std::stoi(port);
    return number >= 1 && number <= 65535;
}
