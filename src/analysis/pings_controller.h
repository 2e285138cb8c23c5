#pragma once

#include "analysis/call_highlight.h"
#include "analysis/live_ping_search.h"
#include "analysis/ping_find_job.h"
#include "analysis/ping_log.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainDlg;
class PingLogModel;
class PingsWindow;
struct Settings;

// The pings the operator sees: the live search while recording, the Pings
// window with the session's list, and the ticks over the wave view. The
// main window holds it and calls it from its timer, its Record and Decode
// commands and its composition of the view; everything runs on the window
// thread.
class PingsController : public QObject {
    Q_OBJECT

public:
    explicit PingsController(CMainDlg& main);
    ~PingsController() override;

    // The main window's timer tick: the samples recorded since the last one.
    void onTick();
    // The recording began writing the Main Buffer from its start.
    void recordingStarted();
    // The recording stopped; the capture's place still stands where it ended.
    void recordingStopped();
    // Decode put `text` in the menu bar for the active buffer.
    void decoded(const std::string& text);
    // Where the ticks go: first samples of the listed pings in the active
    // buffer's view, one for each column that has any.
    std::vector<int32_t> pingStartsInView();

    // Tools, "Pings..." and its key: the window in front with the keyboard.
    void openWindow();
    // At start-up: open again if it was open when the settings were saved.
    void restoreWindow();

    // "Find pings" on the active buffer: begins the search, which lists
    // what it found when it ends.
    void findInActiveBuffer();
    bool finding() const { return finding_.has_value(); }
    // A row clicked: its buffer shown with the stretch as the block and the
    // view on it. False (and the window says why) when the buffer no longer
    // holds it.
    bool showRow(int row);
    // Enter on a row: shown, then kept in the first empty side buffer.
    void keepRow(int row);

    // What the exchange knows of the rows: the elements heard in log entry
    // `entry`, the calls to set off, an earlier session's rows (oldest
    // first) shown greyed below this session's.
    void setHeard(size_t entry, std::string heard);
    void markCalls(const MarkedCalls& calls);
    void showEarlier(std::vector<LogEntry> rows);

    PingsWindow* window() const { return window_; }
    const PingLog& log() const { return log_; }
    void setClock(std::function<LookTime()> clock) { clock_ = std::move(clock); }

private:
    void list(std::vector<LivePing> found);
    void findEnded(int number);
    void stopFinding(const std::string& why);
    void listFound(const std::vector<Ping>& found, int index, const PingSearch& search);
    void startSearch(int32_t from);
    void showSearchState();
    void status(const std::string& text);
    void placeWindow();
    void notePlace();
    void greyWhatWasOverwritten();
    void setAsideOverwritten(int32_t capturedUpTo);
    std::string bufferName(int index) const;
    PingSearch searchFromSettings() const;

    CMainDlg& main_;
    Settings& settings_;
    PingLog log_;
    LivePingSearch live_;
    PingSearch shownSearch_;  // the settings the status line speaks of
    PingLogModel* model_;
    PingsWindow* window_;
    std::function<LookTime()> clock_;
    int ticks_ = 0;
    // Which shown rows' samples were still held at the last look, from the
    // top row shown; emptied whenever the rows change.
    int heldFromRow_ = -1;
    std::vector<bool> heldRows_;
    bool placed_ = false;
    // A "Find pings" under way, and what it searches.
    struct Finding {
        int number = 0;  // its end, posted from the worker, is known by it
        int index = 0;
        SampleMark samples;  // the whole buffer as it was when the search began
        std::unique_ptr<PingFindJob> job;
    };
    std::optional<Finding> finding_;
    int findings_ = 0;
    int32_t captured_ = 0;  // where the capture had written up to at the last tick
};
