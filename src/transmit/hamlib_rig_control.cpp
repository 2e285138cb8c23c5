// The one place that speaks to Hamlib.
#include "transmit/rig_control.h"
#include "transmit/rigctld_probe.h"
#include "transmit/serial_lines.h"

#include <hamlib/rig.h>

#include <chrono>
#include <clocale>
#include <cstdlib>

namespace {

// Every rig call gives up after this, and is not repeated.
constexpr const char* rigTimeoutMs = "1000";
constexpr const char* rigRetries = "0";
// A rigctld answers its protocol question at once, without asking the rig.
constexpr std::chrono::milliseconds rigctldProbeWait{500};

std::string errorText(int code) {
    std::string text = rigerror2(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// Errors that mean the rig is gone, rather than that it cannot do this.
bool meansLost(int code) {
    switch (-std::abs(code)) {
        case -RIG_ETIMEOUT:
        case -RIG_EIO:
        case -RIG_EPROTO:
        case -RIG_BUSERROR:
        case -RIG_BUSBUSY:
        case -RIG_EPOWER:
            return true;
        default:
            return false;
    }
}

RigPortKind portKind(rig_port_t type) {
    switch (type) {
        case RIG_PORT_SERIAL:
            return RigPortKind::Serial;
        case RIG_PORT_NETWORK:
        case RIG_PORT_UDP_NETWORK:
            return RigPortKind::Network;
        default:
            return RigPortKind::Other;
    }
}

int addModel(const rig_caps* caps, rig_ptr_t data) {
    auto* models = static_cast<std::vector<RigModelEntry>*>(data);
    models->push_back({static_cast<int32_t>(caps->rig_model), caps->mfg_name ? caps->mfg_name : "",
                       caps->model_name ? caps->model_name : "", portKind(caps->port_type)});
    return 1;  // go on
}

bool setConf(RIG* rig, const char* name, const std::string& value) {
    const token_t token = rig_token_lookup(rig, name);
    return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

class HamlibRigControl : public RigControl {
public:
    HamlibRigControl() {
        // rig_open switches LC_NUMERIC to "C" and back from a pointer that
        // its own switch has freed; with "C" already set nothing is freed
        // (and the window thread never sees the locale change under it).
        // The program's files never depend on the numeric locale.
        std::setlocale(LC_NUMERIC, "C");
        rig_set_debug(RIG_DEBUG_NONE);
        rig_load_all_backends();
        rig_list_foreach(addModel, &models_);
    }
    ~HamlibRigControl() override { close(); }

    RigAnswer open(const RigConfig& config) override {
        close();
        if (config.model == 0) return {false, "No rig is chosen"};
        RIG* rig = rig_init(config.model);
        if (!rig) return {false, "Hamlib does not know rig model " + std::to_string(config.model)};
        std::string where;
        const rig_port_t type = rig->caps->port_type;
        if (portKind(type) == RigPortKind::Serial) {
            where = serialDevicePath(config.port);
            if (where.empty()) return refuse(rig, "Not the name of a serial port: " + config.port);
        } else if (portKind(type) == RigPortKind::Network) {
            where = config.port.empty() ? defaultRigctldAddress : config.port;
            if (!isHostAndPort(where)) return refuse(rig, "Not a host:port address: " + config.port);
            // Another kind of server there would only look like a rig that is gone.
            if (config.model == netRigctlModel) {
                if (auto fault = rigctldProtocolFault(where, rigctldProbeWait)) return refuse(rig, *fault);
            }
        }
        if ((!where.empty() && !setConf(rig, "rig_pathname", where)) || !setConf(rig, "timeout", rigTimeoutMs) ||
            !setConf(rig, "retry", rigRetries) ||
            (config.speed > 0 && type == RIG_PORT_SERIAL &&
             !setConf(rig, "serial_speed", std::to_string(config.speed)))) {
            return refuse(rig, "Hamlib refused the port settings");
        }
        const int result = rig_open(rig);
        if (result != RIG_OK) {
            return refuse(rig, (where.empty() ? std::string() : where + ": ") + errorText(result));
        }
        rig_ = rig;
        return {true, {}};
    }

    void close() override {
        if (!rig_) return;
        rig_close(rig_);
        rig_cleanup(rig_);
        rig_ = nullptr;
    }

    bool isOpen() const override { return rig_ != nullptr; }

    RigAnswer setPtt(bool on) override {
        if (!rig_) return {false, "The rig is not open"};
        const int result = rig_set_ptt(rig_, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
        if (result != RIG_OK) {
            // A lost connection is opened afresh by the next call.
            if (meansLost(result)) close();
            return {false, errorText(result)};
        }
        return {true, {}};
    }

    RigReading read() override {
        RigReading r;
        if (!rig_) {
            r.reason = "The rig is not open";
            return r;
        }
        freq_t frequency = 0;
        const int result = rig_get_freq(rig_, RIG_VFO_CURR, &frequency);
        if (result != RIG_OK) {
            r.reason = errorText(result);
            r.lost = meansLost(result);
            return r;
        }
        r.answered = true;
        r.frequencyHz = frequency;
        rmode_t mode = RIG_MODE_NONE;
        pbwidth_t width = 0;
        const int modeResult = rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width);
        if (modeResult == RIG_OK && mode != RIG_MODE_NONE) {
            r.mode = rig_strrmode(mode);
        } else if (modeResult != RIG_OK && meansLost(modeResult)) {
            return {false, 0, {}, errorText(modeResult), true};
        }
        return r;
    }

    const std::vector<RigModelEntry>& models() const override { return models_; }

private:
    static RigAnswer refuse(RIG* rig, std::string reason) {
        rig_cleanup(rig);
        return {false, std::move(reason)};
    }

    RIG* rig_ = nullptr;
    std::vector<RigModelEntry> models_;
};

}  // namespace

std::unique_ptr<RigControl> makeHamlibRigControl() { return std::make_unique<HamlibRigControl>(); }
