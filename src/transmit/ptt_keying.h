#pragma once

#include <array>
#include <cstdint>
#include <string>

// How the transmitter is keyed: the `PttMethod` setting.
enum class PttKeying : int32_t { SerialLines = 0, Cat = 1, Cm108 = 2, None = 3 };

// As the Radio dialog lists them, in the setting's order.
inline constexpr std::array<const char*, 4> pttKeyingNames = {"RTS+DTR of TX port", "CAT command", "CM108 GPIO",
                                                              "None (VOX)"};

// A value outside the four (a hand-edited file) keys as a file without the
// setting does: through the TX port.
inline PttKeying pttKeyingOf(int32_t setting) {
    return setting >= 1 && setting <= 3 ? static_cast<PttKeying>(setting) : PttKeying::SerialLines;
}

// The messages of a keying that failed. The serial port keeps its message;
// the others say that the PTT method falls back to None; what cannot be
// unkeyed or is lost while keyed says so.
inline std::string portFailedMessage(const std::string& port) {
    return "Cannot open >" + port + "< port, TXPort will be NONE now";
}
// A CM108 device: the port message, but it is the PTT method that goes to None.
inline std::string cm108FailedMessage(const std::string& device) {
    return "Cannot open >" + device + "< port, PTT will be NONE now";
}
inline constexpr const char* catKeyFailedMessage = "Cannot key the rig by CAT command, PTT will be NONE now";
inline constexpr const char* unkeyFailedMessage = "The transmitter could not be unkeyed, PTT will be NONE now";
inline constexpr const char* rigLostMessage = "The rig stopped answering while sending, PTT will be NONE now";
inline constexpr const char* mayStillBeKeyed = "Check that the transmitter is not still sending.";
