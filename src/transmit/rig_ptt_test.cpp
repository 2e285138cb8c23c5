// The Radio dialog's "Test PTT": keys for one second with the dialog's
// choices, without holding up the dialog while the rig answers.
#include "transmit/rig_controller.h"
#include "transmit/rig_worker.h"
#include "transmit/serial_lines.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a test holds the transmitter keyed.
constexpr auto keyedFor = 1s;
// A CAT test may first have to open the rig: two rig calls.
constexpr auto answerWait = 2500ms;

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// A test asked for while another runs is ignored without an answer.
void RigController::testPtt(PttKeying keying, const RigConfig& config, const std::string& txPort,
                            const std::string& device) {
    if (test_) return;
    if (keyed_ != PttKeying::None) {
        emit testAnswered("Not while sending: stop it first", true);
        return;
    }
    // Starts as already keyed, with a one-second deadline; the CAT case changes both to Keying and
    // an answer deadline.
    PttTest t;
    t.keying = keying;
    t.stage = PttTest::Keyed;
    t.until = Clock::now() + keyedFor;
    switch (keying) {
        case PttKeying::None:
            emit testAnswered("Nothing to key: the transmitter keys itself (VOX)", true);
            return;
        case PttKeying::SerialLines:
        case PttKeying::Cm108: {
            const bool serial = keying == PttKeying::SerialLines;
            // The CM108 path has no such check; a bad device shows up as the key's failure reason.
            if (serial && (txPort == "None" || txPort.empty() || !serial_)) {
                emit testAnswered("No TX port is chosen", true);
                return;
            }
            // A single raise, without the retries that keyOn uses.
            const RaiseResult r = serial ? serial_->raise(txPort) : cm108_.key(device);
            if (!r) {
                emit testAnswered(text("Not keyed: " + r.reason), true);
                return;
            }
            t.what = serial ? "RTS+DTR of " + txPort : "the GPIO of " + device;
            break;
        }
        case PttKeying::Cat: {
            RigWorker* w = config.model != 0 ? worker() : nullptr;
            if (!w) {
                emit testAnswered(config.model == 0 ? "No rig is chosen" : "Hamlib is not available", true);
                return;
            }
            w->configure(config);
            t.stage = PttTest::Keying;
            // Not waited for; the command's number lets stepTest poll for its answer every 50 ms.
            t.waitingFor = w->postPtt(true);
            t.until = Clock::now() + answerWait;
            t.what = "CAT command";
            break;
        }
    }
    test_ = t;
    emit testAnswered(t.stage == PttTest::Keying ? "Keying..." : text("Keyed by " + t.what), false);
    testSteps_.start();
}

// Called by testSteps_ every 50 ms until finishTest or endTest stops it.
void RigController::stepTest() {
    if (!test_) {
        testSteps_.stop();
        return;
    }
    PttTest& t = *test_;
    const bool late = Clock::now() >= t.until;
    // Serial and CM108 tests only wait out the second; the result of lowering the serial lines is
    // not checked, so only a CM108 release can report "Not unkeyed".
    if (t.keying != PttKeying::Cat) {
        if (!late) return;
        std::string reason;
        if (t.keying == PttKeying::SerialLines && serial_) serial_->lower();
        if (t.keying == PttKeying::Cm108) reason = cm108_.release().reason;
        finishTest(text(reason.empty() ? "Keyed for one second by " + t.what
                                       : "Not unkeyed: " + reason + ". " + mayStillBeKeyed));
        return;
    }
    if (t.stage == PttTest::Keyed) {
        if (!late) return;
        t.stage = PttTest::Unkeying;
        // The one second is over: the unkey is posted, again with an answer deadline.
        t.waitingFor = worker_->postPtt(false);
        t.until = Clock::now() + answerWait;
        return;
    }
    // Empty until the worker has carried out this command or a later one.
    const std::optional<RigAnswer> answer = worker_->pttAnswer(t.waitingFor);
    if (!answer && !late) return;
    // No answer by the 2.5-second deadline counts as a failure, with rigSilentReason.
    const RigAnswer a = answer.value_or(RigAnswer{false, rigSilentReason});
    if (t.stage == PttTest::Keying) {
        if (a) {
            t.stage = PttTest::Keyed;
            t.until = Clock::now() + keyedFor;
            emit testAnswered("Keyed by CAT command", false);
            return;
        }
        if (!answer) worker_->postPtt(false);  // a key that comes late must not stay
        finishTest(text("Not keyed: " + a.reason));
        return;
    }
    // Reached only in the Unkeying stage: the unkey's answer ends the test.
    finishTest(text(a ? "Keyed for one second by CAT command" : "Not unkeyed: " + a.reason + ". " + mayStillBeKeyed));
}

void RigController::finishTest(const QString& words) {
    test_.reset();
    testSteps_.stop();
    emit testAnswered(words, true);
}

// A test still keyed when something else needs the transmitter is unkeyed at once.
void RigController::endTest() {
    // The test is copied and cleared before the unkey, so that stepTest sees no test even while
    // the CAT unkey waits up to rigPttWait.
    if (!test_) return;
    const PttTest t = *test_;
    test_.reset();
    testSteps_.stop();
    if (t.keying == PttKeying::SerialLines && serial_) serial_->lower();
    if (t.keying == PttKeying::Cm108) cm108_.release();
    if (t.keying == PttKeying::Cat && worker_) worker_->setPtt(false, rigPttWait);
    // Sent even when a keying by the main window ended the test, so the dialog always learns that
    // it is over.
    emit testAnswered("Test ended", true);
}
