#include "exchange/exchange_controller.h"

#include "analysis/ping_log.h"
#include "analysis/pings_controller.h"
#include "app/local_time.h"
#include "app/main_window.h"
#include "app/program_version.h"
#include "exchange/auto_sequence.h"
#include "exchange/copy_board_window.h"
#include "exchange/log_contact_dialog.h"
#include "journal/adif_log.h"
#include "transmit/rig_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QMetaObject>
#include <QPushButton>
#include <chrono>
#include <cmath>

namespace {

// Noise round a ping's stretch, for the matcher to measure it by.
constexpr int32_t paddingMs = 100;
// Entries of the Pings list taken in one tick: a Find pings over an hour's
// file lists hundreds at once, and the window must go on meanwhile.
constexpr size_t entriesPerTick = 16;
constexpr int32_t secondsPerDay = 86400;
constexpr int64_t msPerDay = int64_t{secondsPerDay} * 1000;
// Rows of the journal the Pings window shows after a start: hours of a busy
// band, read in a moment however long the journal has grown.
constexpr size_t earlierRows = 2000;

int32_t secondsOfDay(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// From the local clock's time of day to UTC's, to the nearest quarter hour
// (every zone's offset is one), within a day either way.
int32_t aheadOfUtc(int32_t localSecondsOfDay, int64_t utcSeconds) {
    int32_t ahead = localSecondsOfDay - static_cast<int32_t>(((utcSeconds % secondsPerDay) + secondsPerDay) % secondsPerDay);
    if (ahead > secondsPerDay / 2) ahead -= secondsPerDay;
    if (ahead < -secondsPerDay / 2) ahead += secondsPerDay;
    return static_cast<int32_t>(std::lround(ahead / 900.0) * 900);
}

std::string trimmed(const std::string& s) { return exchangeCalls({}, s).otherCall; }

}  // namespace

ExchangeClock systemExchangeClock() {
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return {ms, aheadOfUtc(secondsOfDay(currentLocalTime()), ms / 1000)};
}

int64_t periodStartUtc(int64_t utcSeconds, int32_t localAheadSeconds, int32_t period) {
    if (period <= 0) return utcSeconds;
    const int64_t local = utcSeconds + localAheadSeconds;
    const int64_t intoHour = ((local % 3600) + 3600) % 3600;
    return utcSeconds - (intoHour - intoHour / period * period);
}

ExchangeController::ExchangeController(CMainDlg& main)
    : QObject(nullptr),
      main_(main),
      journal_(main.state().workingDir / journalFileName),
      window_(new CopyBoardWindow(&main)),
      clock_(systemExchangeClock) {
    window_->setAutoSequence(main.state().settings.AutoSequence != 0);
    connect(window_, &CopyBoardWindow::autoSequenceChanged, this, [this](bool on) {
        main_.state().settings.AutoSequence = on ? 1 : 0;
        changed_ = true;
        onTick();
    });
    connect(window_, &CopyBoardWindow::logContact, this, &ExchangeController::logContact);
    connect(main.menuCommand(Cmd::CopyBoard), &QAction::triggered, this, &ExchangeController::openBoard);
}

// The window goes while the main window still stands.
ExchangeController::~ExchangeController() { delete window_; }

void ExchangeController::onTick() {
    if (busy_ || main_.hasShutDown()) return;
    busy_ = true;
    const ExchangeClock now = clockNow();
    window_->setAutoSequence(main_.state().settings.AutoSequence != 0);
    followCalls();
    followPings();
    followAutoSequence(now);
    if (changed_) refresh();
    busy_ = false;
}

// With the clock in UTC the pings' times and the periods are counted by UTC.
ExchangeClock ExchangeController::clockNow() const {
    ExchangeClock c = clock_();
    if (main_.state().settings.ClockUtc == 1) c.localAheadSeconds = 0;
    return c;
}

void ExchangeController::openBoard() {
    refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ExchangeController::followCalls() {
    const Settings& s = main_.state().settings;
    const ExchangeCalls calls = exchangeCalls(s.NewCall, s.ToRadio);
    if (calls.myCall == board_.calls().myCall && calls.otherCall == board_.calls().otherCall) return;
    board_.setCalls(calls);
    main_.pings().markCalls({calls.otherCall, calls.myCall});
    offered_ = false;
    changed_ = true;
}

// What the Pings window lists, taken as it comes: the entries after the
// last one taken, known by their ids, which grow as entries are listed. So
// nothing is missed when the list at its cap drops its oldest for each new
// one, or a new "Find pings" replaces rows; an earlier session's rows stand
// before all of this session's.
void ExchangeController::followPings() {
    PingsController& pings = main_.pings();
    const PingLog& log = pings.log();
    const ExchangeClock now = clockNow();
    if (!journalShown_) showJournal(now);
    size_t first = log.size();
    while (first > 0 && !log.at(first - 1).earlier() && (!taken_ || log.idAt(first - 1) > *taken_)) --first;
    for (size_t entry = first; entry < log.size() && entry < first + entriesPerTick; ++entry) {
        taken_ = log.idAt(entry);
        std::string heard = take(log.at(entry), now);
        if (!heard.empty()) pings.setHeard(entry, std::move(heard));
    }
    reportJournalFailure();
}

// The journal's last rows, greyed below this session's: what an earlier
// session heard, at the time of day and date the list's clock gives.
void ExchangeController::showJournal(const ExchangeClock& now) {
    journalShown_ = true;
    std::vector<LogEntry> rows;
    for (const JournalEntry& j : readJournalTail(journal_.file(), earlierRows)) {
        LogEntry e;
        e.kind = j.kind == JournalKind::Ping ? LogKind::Ping : LogKind::Decode;
        const int64_t clockMs = j.utcMs + int64_t{now.localAheadSeconds} * 1000;
        e.clockSeconds = static_cast<double>((clockMs % msPerDay + msPerDay) % msPerDay) / 1000;
        e.earlierDate = journalTime(clockMs).substr(0, 10);
        e.buffer = j.buffer;
        e.mark.bufferIndex = -1;  // no samples
        e.lengthMs = j.lengthMs;
        e.snrDb = j.snrDb;
        e.toneHz = j.toneHz;
        e.speed = j.speedLpm;
        e.text = j.text;
        e.heard = j.heard;
        rows.push_back(std::move(e));
    }
    main_.pings().showEarlier(std::move(rows));
}

std::string ExchangeController::take(const LogEntry& e, const ExchangeClock& now) {
    const AppState& state = main_.state();
    const Settings& s = state.settings;
    JournalEntry j;
    j.kind = e.kind == LogKind::Ping ? JournalKind::Ping : JournalKind::Decode;
    // A live ping's time of day is local: it began this long before now.
    j.utcMs = now.utcMs;
    if (e.clockSeconds) {
        const int32_t nowLocal = static_cast<int32_t>(((now.utcMs / 1000 + now.localAheadSeconds) % secondsPerDay + secondsPerDay) % secondsPerDay);
        double ago = nowLocal + (now.utcMs % 1000) / 1000.0 - *e.clockSeconds;
        if (ago < 0) ago += secondsPerDay;
        j.utcMs = now.utcMs - static_cast<int64_t>(ago * 1000);
    }
    j.buffer = e.buffer;
    j.lengthMs = e.lengthMs;
    j.snrDb = e.snrDb;
    j.toneHz = e.toneHz;
    j.text = e.text;
    if (e.kind == LogKind::Ping) {
        // The matcher looks for the keyer's unit near the speed the ping was read at.
        const int32_t speed = e.speed.value_or(s.DecodeSpeed);
        j.speedLpm = speed;
        const SampleBuffer& b = state.store.buffers[static_cast<size_t>(e.mark.bufferIndex)];
        if (board_.matcher().active() && stillHolds(state.store, e.mark) && speed > 0) {
            const int32_t rate = s.SampleRate;
            const std::vector<int8_t> stretch = pingStretch(std::span<const int8_t>(b.data.get(), static_cast<size_t>(b.length)),
                                                            e.mark.start, e.mark.end, rate * paddingMs / 1000);
            const PingEvidence evidence = board_.matcher().evidence({stretch, rate, e.toneHz, rate * 6.0 / speed});
            std::vector<ElementHit> hits;
            // The live search's pings are the receive period's; pings found
            // in a buffer afterwards are not.
            if (e.clockSeconds && e.mark.bufferIndex == mainBufferIndex) {
                hits = board_.addPing(periodStartUtc(j.utcMs / 1000, now.localAheadSeconds, s.Period), e.snrDb, e.text, evidence);
                changed_ = true;
            } else {
                hits = board_.matcher().decide(evidence);
            }
            HeardElements heard;
            addHits(heard, hits);
            j.heard = heardText(heard, board_.calls());
        }
    }
    journal_.append(j);
    return j.heard;
}

void ExchangeController::reportJournalFailure() {
    const std::string failure = journal_.takeFailure();
    if (failure.empty()) return;
    // After this tick: a message box runs the event loop, and with it the timer.
    QMetaObject::invokeMethod(this, [this, failure] { main_.showMessage(failure); }, Qt::QueuedConnection);
}

void ExchangeController::followAutoSequence(const ExchangeClock& now) {
    AppState& state = main_.state();
    const Settings& s = state.settings;
    const int64_t period = periodStartUtc(now.utcMs / 1000, now.localAheadSeconds, s.Period);
    if (state.AutoSendIndex != expectedTick_) {
        tickedByHandIn_ = period;
        expectedTick_ = state.AutoSendIndex;
    }
    if (s.AutoSequence == 0) {
        window_->showAutoSequenceReason({});
        return;
    }
    AutoSequenceInput in;
    in.customTexts = s.CustomTexts != 0;
    std::copy(std::begin(s.TX), std::end(s.TX), in.templates.begin());
    in.heard = board_.contact();
    in.ticked = state.AutoSendIndex;
    in.tickedByHand = tickedByHandIn_ == period;
    const AutoSequenceStep step = nextAutoSequenceStep(in);
    window_->showAutoSequenceReason(step.reason);
    if (step.ticked == state.AutoSendIndex) return;
    main_.selectTxText(step.ticked);
    expectedTick_ = step.ticked;
    window_->showStatus(QString("Auto sequence ticked TX %1.").arg(step.ticked));
}

void ExchangeController::refresh() {
    changed_ = false;
    window_->showBoard(board_);
    const HeardElements& h = board_.contact();
    // The contact is complete: the board offers to log it.
    if (!offered_ && (h.has(ElementKind::Rrr) || h.has(ElementKind::SeventyThree))) {
        offered_ = true;
        if (!window_->isVisible()) {
            window_->setAttribute(Qt::WA_ShowWithoutActivating);
            window_->show();
            window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }
}

void ExchangeController::logContact() {
    const AppState& state = main_.state();
    const Settings& s = state.settings;
    const int64_t now = clock_().utcMs / 1000;
    ContactFacts facts;
    facts.otherCall = trimmed(s.ToRadio);
    facts.myCall = trimmed(s.NewCall);
    facts.rstSent = trimmed(s.Report);
    if (!board_.contact().reports.empty()) facts.rstRcvd = board_.contact().reports.front();
    const std::vector<PeriodRow>& rows = board_.rows();
    facts.startUtc = board_.firstHeardUtc().value_or(rows.empty() ? now : rows.front().startUtc);
    facts.endUtc = board_.lastHeardUtc().value_or(rows.empty() ? now : rows.back().startUtc);
    facts.dialHz = main_.rig().dialHz();
    main_.releaseHotkeys();
    std::optional<ContactRecord> record;
    {
        LogContactDialog dialog(facts, window_->isVisible() ? static_cast<QWidget*>(window_) : &main_);
        if (main_.runModal(dialog) == QDialog::Accepted && dialog.check().fault.empty()) record = dialog.record();
    }
    main_.registerHotkeys();
    if (!record) return;
    const auto file = state.workingDir / adifFileName;
    const std::string fault = appendContact(file, *record, now, programVersion());
    if (!fault.empty()) {
        main_.showMessage("The contact cannot be logged in " + file.string() + ": " + fault);
        return;
    }
    window_->showStatus(QString("%1 logged in %2.").arg(QString::fromStdString(record->call), QString::fromStdString(file.string())));
}
