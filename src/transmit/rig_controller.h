#pragma once

#include "app/settings.h"
#include "transmit/cm108_ptt.h"
#include "transmit/ptt_keying.h"
#include "transmit/rig_control.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class RigWorker;
class SerialLines;

// What keying or unkeying came to.
struct PttOutcome {
    enum Kind { Done, NothingToKey, Failed } kind = NothingToKey;
    PttKeying keying = PttKeying::None;  // what was keyed, or failed
    std::string message;
    std::string reason;
    bool failed() const { return kind == Failed; }
};

// The station around the program: the transmitter keyed by the TX port's
// RTS and DTR, a CAT command or a CM108 GPIO, and the rig's dial read every
// second. Rig calls go through the rig thread; the window waits for an answer
// only when it keys or unkeys, and then at most a second.
class RigController : public QObject {
    Q_OBJECT

public:
    explicit RigController(QObject* parent = nullptr);
    ~RigController() override;

    // The program sets the real seams, tests set fakes. Without a rig control
    // no rig can be chosen or keyed by CAT.
    void setRigControl(std::unique_ptr<RigControl> control);
    void setSerialLines(SerialLines& lines) { serial_ = &lines; }
    void setDeviceFolder(const std::filesystem::path& folder) { cm108_.setDeviceFolder(folder); }
    // Where the Radio dialog finds the hidraw devices.
    void setHidrawClassRoot(std::filesystem::path root) {
        cm108_.setHidrawClassRoot(root);
        hidrawClassRoot_ = std::move(root);
    }
    const std::filesystem::path& hidrawClassRoot() const { return hidrawClassRoot_; }

    // Follows the settings. `atStart` also unkeys a rig or GPIO that a run
    // ending while keyed may have left keyed (the serial lines drop by
    // themselves when their port closes); a CM108 device that is no hidraw
    // device is then refused (Failed), and nothing is written to it.
    PttOutcome apply(const Settings& s, bool atStart = false);
    // True when `s` keys or reads otherwise than what is applied.
    bool differsFrom(const Settings& s) const;

    // pttOn and pttOff. keyOff unkeys whatever keyOn keyed, whatever the
    // settings say now.
    PttOutcome keyOn(const Settings& s, const std::function<void(int)>& sleepMs);
    PttOutcome keyOff();
    // After a failure the TX port, or the PTT method, becomes None, so the
    // scheduler does not try again every period.
    static void fallBack(Settings& s, PttKeying failed);
    // What keys, as the "PTT Active" button names it: the TX port, "CAT",
    // "CM108" or "None".
    static std::string keyingName(const Settings& s);

    // "144.360.000 USB" while the rig answers, else empty.
    const std::string& dialText() const { return dialText_; }
    // The dial frequency while the rig answers.
    std::optional<double> dialHz() const { return dialHz_; }
    // The dial, or why the rig gave none, for the Radio dialog.
    const QString& answerText() const { return answerText_; }
    const std::vector<RigModelEntry>& models() const;

    // The Radio dialog: asks the rig `config` for its dial (answered), or
    // keys for one second (testAnswered, `finished` with the last word).
    void tryRig(const RigConfig& config);
    void testPtt(PttKeying keying, const RigConfig& config, const std::string& txPort,
                 const std::string& device);
    bool testing() const { return test_.has_value(); }

signals:
    void dialChanged();
    void answered(const QString& text);
    // The rig that keys the transmitter stopped answering; nothing is keyed
    // by the program any more, but the transmitter may still be.
    void lostWhileKeyed(const QString& reason);
    void testAnswered(const QString& text, bool finished);

private:
    struct PttTest {
        enum Stage { Keying, Keyed, Unkeying } stage = Keying;
        PttKeying keying = PttKeying::None;
        std::string what;  // "by CAT command", "through ..."
        uint64_t waitingFor = 0;
        std::chrono::steady_clock::time_point until;
    };

    RigWorker* worker();
    void onReading(const RigReading& r);
    void stepTest();
    void endTest();
    void finishTest(const QString& text);

    std::unique_ptr<RigControl> control_;  // until the worker takes it
    std::unique_ptr<RigWorker> worker_;
    SerialLines* serial_ = nullptr;
    Cm108Ptt cm108_;
    std::filesystem::path hidrawClassRoot_ = "/sys/class/hidraw";
    QTimer readings_;
    QTimer testSteps_;

    RigConfig config_;  // applied
    PttKeying keyingApplied_ = PttKeying::SerialLines;
    std::string deviceApplied_;
    PttKeying keyed_ = PttKeying::None;  // what a transmission keyed
    std::string dialText_;
    std::optional<double> dialHz_;
    QString answerText_;
    std::optional<PttTest> test_;
};
