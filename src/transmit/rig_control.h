#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a rig model is reached.
enum class RigPortKind { Serial, Network, Other };

// A rig model Hamlib knows.
struct RigModelEntry {
    int32_t number = 0;
    std::string manufacturer;
    std::string model;
    RigPortKind port = RigPortKind::Serial;
};

// Hamlib's "NET rigctl": a rigctld already running, at host:port.
inline constexpr int32_t netRigctlModel = 2;

// What to talk to.
struct RigConfig {
    int32_t model = 0;  // Hamlib's number, 0 none
    std::string port;   // a serial port as TXPort names it, or host:port
    int32_t speed = 0;  // baud; 0 the rig's own default
    bool operator==(const RigConfig&) const = default;
};

struct RigAnswer {
    bool ok = false;
    std::string reason;  // the rig's or the system's words when not ok
    explicit operator bool() const { return ok; }
};

// The dial, or why the rig gave none.
struct RigReading {
    bool answered = false;
    double frequencyHz = 0;
    std::string mode;    // "USB", "CW", ...; empty when the rig names none
    std::string reason;  // when not answered
    bool lost = false;   // not answered because the rig stopped answering
};

// A rig through Hamlib. Each call returns within about a second (the rig's
// timeout, no retries). They are made on the rig thread only (RigWorker),
// never on the window thread or an audio path.
class RigControl {
public:
    virtual ~RigControl() = default;
    virtual RigAnswer open(const RigConfig& config) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A rig that stopped answering is closed, so that the next open reaches it anew.
    virtual RigAnswer setPtt(bool on) = 0;
    virtual RigReading read() = 0;
    // The models on offer; fixed when the object is made, so any thread may ask.
    virtual const std::vector<RigModelEntry>& models() const = 0;
};

std::unique_ptr<RigControl> makeHamlibRigControl();

// Where a network rig is when its port is left empty: rigctld's own default.
inline constexpr const char* defaultRigctldAddress = "localhost:4532";
// "host:port", "[v6 address]:port" or "host" with letters, digits, "." and
// "-" only, so the text can only ever name a network peer.
bool isHostAndPort(const std::string& text);

// "144.360.000": whole hertz, in groups of three from the right.
std::string dialFrequencyText(double hz);
// "144.360.000 USB", the frequency alone without a mode, "" without an answer.
std::string dialText(const RigReading& r);
