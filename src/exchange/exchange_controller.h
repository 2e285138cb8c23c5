#pragma once

#include "exchange/copy_board.h"
#include "journal/ping_journal.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CMainDlg;
class CopyBoardWindow;
struct LogEntry;

// A moment: UTC, and how far the local clock (by which the periods are
// counted from the top of the hour) stands ahead of it.
struct ExchangeClock {
    int64_t utcMs = 0;
    int32_t localAheadSeconds = 0;
};
ExchangeClock systemExchangeClock();

// The start (UTC) of the receive period a moment falls in: periods of
// `period` seconds counted from the top of every local hour.
int64_t periodStartUtc(int64_t utcSeconds, int32_t localAheadSeconds, int32_t period);

// The exchange as the operator follows it: what each listed ping carried
// goes onto the copy board and, with every Decode result, into the journal
// pings.txt; the auto sequence ticks the next TX text; "Log contact..."
// appends the contact to the ADIF log. Everything runs on the window thread,
// from the main window's timer.
class ExchangeController : public QObject {
    Q_OBJECT

public:
    explicit ExchangeController(CMainDlg& main);
    ~ExchangeController() override;

    // The main window's timer tick.
    void onTick();
    // Tools, "Copy board...".
    void openBoard();
    // "Log contact...": the dialog, and on OK a record in the ADIF log.
    void logContact();

    const CopyBoard& board() const { return board_; }
    CopyBoardWindow* window() const { return window_; }
    void setClock(std::function<ExchangeClock()> clock) { clock_ = std::move(clock); }

private:
    ExchangeClock clockNow() const;
    void followCalls();
    void followPings();
    std::string take(const LogEntry& e, const ExchangeClock& now);
    void showJournal(const ExchangeClock& now);
    void followAutoSequence(const ExchangeClock& now);
    void reportJournalFailure();
    void refresh();

    CMainDlg& main_;
    CopyBoard board_;
    PingJournal journal_;
    CopyBoardWindow* window_;
    std::function<ExchangeClock()> clock_;
    std::optional<uint64_t> taken_;      // id of the last entry of the Pings list taken
    int32_t expectedTick_ = 0;           // AutoSendIndex as this left or last saw it
    std::optional<int64_t> tickedByHandIn_;  // the period the operator ticked a text in
    bool offered_ = false;               // the board was shown when RRR or 73 came
    bool journalShown_ = false;          // its last rows, in the Pings window
    bool busy_ = false;
    bool changed_ = true;
};
