/*
 * Ties the ping list to the main window's state. On each 100 ms tick it feeds what the capture has
 * written into the looping Main Buffer to a live search, adds the pings it returns to the log
 * through the model, and sets aside logged pings whose samples the capture went over. On request
 * it also runs a background find over a copy of the active buffer. That job's end is posted back
 * and matched by number, so a stopped or replaced job lists nothing. It also places and restores
 * the list window, keeps its geometry in the settings, and reports each search state in the
 * window's status line.
 */
#include "analysis/pings_controller.h"
#include "analysis/analysis_range.h"
#include "analysis/pings_window.h"
#include "app/local_time.h"
#include "app/main_window.h"
#include "app/window_place.h"
#include "buffers/buffer_editing.h"
#include "view/view_geometry_constants.h"
#include "view/wave_geometry.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <chrono>

namespace {

// Shown on either side of a ping's stretch: its start may lie in a gap
// between letters.
constexpr int32_t marginMs = 50;
// Ticks (of 100 ms) between repaints of the list, which greys the rows the
// capture has overwritten meanwhile.
constexpr int repaintTicks = 10;
// Size asked of besidePlace when the window goes beside the main window, and the gap passed with
// it.
constexpr QSize defaultSize{700, 300};
constexpr int besideGap = 8;

// Returns a steady, monotonic count of seconds together with the time of day in seconds since
// midnight, local or UTC; for example 13:05:02.250 gives 47102.25.
LookTime systemClock(bool utc) {
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Not QTime::currentTime: Qt calls tzset() first, which stats the zone
    // file on every 100 ms tick.
    const LocalTime t = utc ? currentUtcTime() : currentLocalTime();
    return {steady, t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0};
}

// For example, 11025 samples at 22050 Hz give 500 ms.
double milliseconds(int64_t samples, int32_t rate) { return 1000.0 * static_cast<double>(samples) / rate; }

// Any change of rate, frequency or speed counts, and any one of them is enough to end the live
// search and start a new one.
bool sameSearch(const PingSearch& a, const PingSearch& b) {
    return a.sampleRate == b.sampleRate && a.frequency == b.frequency && a.speed == b.speed;
}

// Used in status messages; every other buffer is named by its label alone.
std::string where(int index) {
    return index == mainBufferIndex ? "the Main Buffer" : "buffer " + bufferLabel(index, {});
}

}  // namespace

// The clock reads ClockUtc on every call, so switching between UTC and local time applies to the
// next ping without rebuilding anything.
PingsController::PingsController(CMainDlg& main)
    : QObject(nullptr), main_(main), settings_(main.state().settings), clock_([this] { return systemClock(settings_.ClockUtc == 1); }) {
    const BufferStore& store = main.state().store;
    model_ = new PingLogModel(
        log_, [&store](const LogEntry& e) { return stillHolds(store, e.mark); }, this);
    window_ = new PingsWindow(*model_, &main);
    // New or reset rows make the cached held flags stale, so the next grey pass always repaints.
    const auto rowsChanged = [this] { heldRows_.clear(); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(window_, &PingsWindow::findPings, this, &PingsController::findInActiveBuffer);
    connect(window_, &PingsWindow::cancelFind, this, [this] { stopFinding("Find pings stopped: nothing listed."); });
    connect(window_->table(), &PingTable::showRow, this, &PingsController::showRow);
    connect(window_->table(), &PingTable::keepRow, this, &PingsController::keepRow);
    connect(window_->table(), &PingTable::backToMain, this, [this] {
        main_.activateWindow();
        main_.raise();
    });
    connect(window_, &PingsWindow::placeChanged, this, &PingsController::notePlace);
    connect(window_, &PingsWindow::closedByOperator, this, [this] {
        // A close caused by shutdown leaves PingsWindowOpen set, so restoreWindow shows the window
        // again next session.
        if (!main_.hasShutDown()) settings_.PingsWindowOpen = 0;
    });
    connect(main.menuCommand(Cmd::Pings), &QAction::triggered, this, &PingsController::openWindow);
    showSearchState();
}

// The search first: its end is posted to this object. The window goes while
// the main window still stands.
PingsController::~PingsController() {
    finding_.reset();
    delete window_;
}

void PingsController::onTick() {
    AppState& state = main_.state();
    // The place first: a recording that ends by itself puts it back to 0
    // before it leaves the recording state.
    const int32_t to = state.CaptureWritePos;
    const bool recording = state.RecordState == 1;
    // A negative length is taken as an empty loop.
    const std::span<const int8_t> loop(state.store.main().data.get(),
                                       static_cast<size_t>(std::max(state.store.main().length, 0)));
    // Only a recording overwrites the loop, so nothing is set aside while idle.
    if (recording) setAsideOverwritten(to);
    if (live_.running()) {
        const LookTime now = clock_();
        if (!recording) {
            // Ended by itself: what came after the last look is gone from its place.
            list(live_.end(loop, live_.position(), now));
            showSearchState();
        } else if (!sameSearch(live_.search(), searchFromSettings())) {
            // Decode Speed or frequency moved: the search follows from here.
            list(live_.end(loop, to, now));
            // The new search starts where the ended one stopped, so no captured stretch is skipped
            // or searched twice.
            startSearch(live_.position());
        } else {
            list(live_.look(loop, to, now));
            // A look can end the search by itself, and the status then has to say so.
            if (!live_.running()) showSearchState();
        }
    } else if (!sameSearch(shownSearch_, searchFromSettings())) {
        // The settings moved while nothing records: say whether a search fits them.
        showSearchState();
    }
    if (finding_) {
        if (!stillHolds(state.store, finding_->samples)) {
            stopFinding("Find pings stopped: " + where(finding_->index) + " changed while it was searched.");
        } else {
            // The job's searched fraction is shown as a percent, for example 0.42 as 42.
            window_->showFinding(static_cast<int>(finding_->job->searched() * 100));
        }
    }
    // Every tenth tick is about once a second, and only while the list is on screen.
    if (++ticks_ % repaintTicks == 0 && window_->isVisible()) greyWhatWasOverwritten();
}

// A repaint lays out the text of every row shown, so it waits until one of
// them actually lost its samples.
void PingsController::greyWhatWasOverwritten() {
    QTableView* table = window_->table();
    // rowAt returns -1 for an empty table, and then there is nothing to grey.
    const int first = table->rowAt(0);
    if (first < 0) return;
    const int bottom = table->rowAt(table->viewport()->height() - 1);
    // When the rows end above the viewport's bottom, rowAt finds none there, and the last row is
    // taken.
    const int last = bottom < 0 ? model_->rowCount() - 1 : bottom;
    std::vector<bool> held;
    for (int row = first; row <= last; ++row) {
        const LogEntry* e = model_->entryAt(row);
        held.push_back(e && stillHolds(main_.state().store, e->mark));
    }
    // Same first row and same held flags mean no row changed its grey, so the layout is skipped.
    if (first == heldFromRow_ && held == heldRows_) return;
    heldFromRow_ = first;
    heldRows_ = std::move(held);
    table->viewport()->update();
}

// So that the compositions never look at them again, however many pings the
// loop has gone over in a long session.
void PingsController::setAsideOverwritten(int32_t to) {
    const BufferStore& store = main_.state().store;
    // captured_ is where the last tick's write position was; clamping keeps it inside a loop that
    // may have shrunk.
    const int32_t from = std::clamp(captured_, 0, store.main().length);
    // The write position wrapped round the loop. For example, with length 1000, captured 900 and
    // now 100, the stretches 900..1000 and 0..100 are set aside.
    if (to < from) {
        log_.setAsideOverwritten(store, mainBufferIndex, from, store.main().length);
        log_.setAsideOverwritten(store, mainBufferIndex, 0, to);
    } else {
        log_.setAsideOverwritten(store, mainBufferIndex, from, to);
    }
    captured_ = to;
}

void PingsController::recordingStarted() {
    // Starting from the present write position means the first tick sets aside only what this
    // recording writes.
    captured_ = main_.state().CaptureWritePos;
    // A search still running is ended first, so its last pings are listed before the new one
    // starts at 0.
    if (live_.running()) recordingStopped();
    startSearch(0);
}

void PingsController::recordingStopped() {
    // Does nothing when no live search runs, so a second stop is harmless.
    if (!live_.running()) return;
    const AppState& state = main_.state();
    const SampleBuffer& loop = state.store.main();
    list(live_.end(std::span<const int8_t>(loop.data.get(), static_cast<size_t>(loop.length)),
                   state.CaptureWritePos, clock_()));
    showSearchState();
}

void PingsController::startSearch(int32_t from) {
    const SampleBuffer& loop = main_.state().store.main();
    // The search is given the loop's length and where to start, so it can follow the write
    // position round the loop.
    live_.begin(searchFromSettings(), loop.length, from, clock_());
    showSearchState();
}

PingSearch PingsController::searchFromSettings() const {
    return {settings_.SampleRate, settings_.DecodeFreq, settings_.DecodeSpeed};
}

void PingsController::list(std::vector<LivePing> found) {
    if (found.empty()) return;
    const BufferStore& store = main_.state().store;
    for (LivePing& f : found) {
        const Ping& p = f.ping;
        LogEntry e;
        e.clockSeconds = f.clockSeconds;
        // The offset is the ping's place in the loop, while the length comes from its stream
        // positions.
        e.offsetSeconds = static_cast<double>(p.start) / live_.search().sampleRate;
        e.buffer = bufferLabel(mainBufferIndex, {});
        // The mark lets the log and its model tell later whether the loop still holds these
        // samples.
        e.mark = markOf(store, mainBufferIndex, p.start, p.end);
        e.lengthMs = static_cast<int32_t>(milliseconds(p.streamEnd - p.streamStart, live_.search().sampleRate));
        e.snrDb = p.snrDb;
        e.toneHz = p.toneHz;
        e.speed = p.speed;
        e.text = p.text;
        model_->add(std::move(e));
    }
    window_->showCount(log_.pings());
    // New ticks: the next 100 ms tick composes even if nothing else moved
    // (the last pings are listed just after a recording ends).
    main_.layers().shown.markChanged();
}

void PingsController::decoded(const std::string& text) {
    const BufferStore& store = main_.state().store;
    // Does nothing, silently, when no buffer with samples is shown.
    if (!store.hasActive() || !store.active().holdsSamples()) return;
    const SampleBuffer& b = store.active();
    const int32_t rate = settings_.SampleRate;
    LogEntry e;
    e.kind = LogKind::Decode;
    e.clockSeconds = clock_().clock;
    // What was decoded: the block, else the zoomed view.
    const int32_t start = b.hasBlock() ? b.blockStart : b.viewStart;
    // The view's end can lie past the samples, so it is clamped to the buffer's length.
    const int32_t end = b.hasBlock() ? b.blockEnd : std::min(viewEnd(b), b.length);
    e.offsetSeconds = static_cast<double>(start) / rate;
    e.buffer = bufferName(store.activeIndex);
    e.mark = markOf(store, store.activeIndex, start, end);
    // The length is that of the analysis range, not the start..end of the mark.
    e.lengthMs = static_cast<int32_t>(milliseconds(analysisRange(b).total(), rate));
    e.toneHz = settings_.DecodeFreq;
    e.text = "[" + text + "]";
    model_->add(std::move(e));
}

std::vector<int32_t> PingsController::pingStartsInView() {
    const BufferStore& store = main_.state().store;
    if (!store.hasActive() || !store.active().holdsSamples()) return {};
    const SampleBuffer& b = store.active();
    // viewWidth columns: the log is asked for at most one start per column across the view.
    return log_.pingStarts(store, store.activeIndex, b.viewStart, viewEnd(b), viewWidth);
}

void PingsController::findInActiveBuffer() {
    const AppState& state = main_.state();
    const BufferStore& store = state.store;
    const int index = store.activeIndex;
    // Only one find runs at a time, and a second request is ignored without a message.
    if (finding_) return;
    if (!store.hasActive() || !store.active().holdsSamples()) {
        status("There is nothing in " + where(index) + " to search.");
        return;
    }
    // While the Main Buffer records, the live search already covers it.
    if (index == mainBufferIndex && state.RecordState == 1) {
        status("The Main Buffer is searched as it records.");
        return;
    }
    const PingSearch search = searchFromSettings();
    if (!searchFits(search)) {
        showSearchState();
        return;
    }
    const SampleBuffer& b = store.active();
    std::vector<int8_t> samples;
    try {
        // The job works on its own copy, so the buffer may change or be freed while it runs; a
        // failed allocation is reported instead of thrown.
        samples.assign(b.data.get(), b.data.get() + b.length);
    } catch (const std::bad_alloc&) {
        status("Not enough memory to search " + where(index) + ".");
        return;
    }
    Finding& f = finding_.emplace();
    f.number = ++findings_;
    f.index = index;
    // A mark over the whole buffer, so that onTick and findEnded can tell whether the searched
    // samples were changed.
    f.samples = markOf(store, index, 0, b.length);
    f.job = std::make_unique<PingFindJob>(std::move(samples), search, [this, number = f.number] {
        // The job's callback may run on another thread. Posting to this object runs findEnded on
        // its own thread, and the number lets a late end of a stopped job be dropped.
        QMetaObject::invokeMethod(this, [this, number] { findEnded(number); }, Qt::QueuedConnection);
    });
    window_->showFinding(0);
    showSearchState();
}

void PingsController::findEnded(int number) {
    if (!finding_ || finding_->number != number) return;  // stopped meanwhile
    // The result is taken before finding_ is reset, since resetting finding_ destroys the job.
    const std::optional<std::vector<Ping>> found = finding_->job->result();
    const Finding f = std::move(*finding_);
    finding_.reset();
    window_->showFinding(std::nullopt);
    // An empty result, or an end after shutdown, lists nothing and sets no status.
    if (main_.hasShutDown() || !found) return;
    if (!stillHolds(main_.state().store, f.samples)) {
        status("Find pings stopped: " + where(f.index) + " changed while it was searched.");
        return;
    }
    listFound(*found, f.index, f.job->search());
}

void PingsController::stopFinding(const std::string& why) {
    if (!finding_) return;
    finding_.reset();
    window_->showFinding(std::nullopt);
    status(why);
}

void PingsController::listFound(const std::vector<Ping>& found, int index, const PingSearch& search) {
    const BufferStore& store = main_.state().store;
    // A new find of the same buffer replaces the pings of earlier finds instead of listing them
    // twice. The model reloads only if some were dropped.
    if (log_.dropSearchedPingsOf(store, index)) model_->reload();
    for (const Ping& p : found) {
        LogEntry e;
        e.offsetSeconds = static_cast<double>(p.start) / search.sampleRate;
        e.buffer = bufferName(index);
        e.mark = markOf(store, index, p.start, p.end);
        e.lengthMs = static_cast<int32_t>(milliseconds(p.end - p.start, search.sampleRate));
        e.snrDb = p.snrDb;
        e.toneHz = p.toneHz;
        e.speed = p.speed;
        e.text = p.text;
        model_->add(std::move(e));
    }
    window_->showCount(log_.pings());
    const size_t n = found.size();
    status(n == 0 ? "No ping found in " + where(index) + "."
                  : "Found " + std::to_string(n) + (n == 1 ? " ping" : " pings") + " in " + where(index) + ".");
    // Composing draws the ticks of the new pings over the wave view.
    main_.composeView();
}

void PingsController::setHeard(size_t entry, std::string heard) { model_->setHeard(entry, std::move(heard)); }

void PingsController::markCalls(const MarkedCalls& calls) { window_->markCalls(calls); }

void PingsController::showEarlier(std::vector<LogEntry> rows) { model_->addEarlier(std::move(rows)); }

bool PingsController::showRow(int row) {
    const LogEntry* e = model_->entryAt(row);
    if (!e) return false;
    if (e->earlier()) {
        status("That row is from an earlier session: only its line in the journal was kept.");
        return false;
    }
    AppState& state = main_.state();
    const int index = e->mark.bufferIndex;
    // showRow returns false on each failure, and keepRow relies on that to keep nothing.
    if (!stillHolds(state.store, e->mark)) {
        status(std::string(e->kind == LogKind::Ping ? "That ping is" : "Those samples are") + " no longer in " +
               where(index) + ".");
        return false;
    }
    const SampleMark mark = e->mark;  // selecting a buffer may add to the list
    if (state.store.activeIndex != index) main_.selectBuffer(index);
    SampleBuffer& b = state.store.buffers[static_cast<size_t>(index)];
    // The margin in samples. For example, 22050 Hz * 50 / 1000 gives 1102; int64 keeps the product
    // from overflowing.
    const MarkBlock block = blockAround(mark, static_cast<int32_t>(int64_t{settings_.SampleRate} * marginMs / 1000));
    b.blockStart = block.start;
    b.blockEnd = block.end;
    // The pick where it begins: Pick plays it from there, and the Decode
    // settings' pictures start there, not in the margin before it.
    b.pickPos = mark.start;
    viewOnBlock(b, block);
    // While playing, OnPick is called with the new pick set, so playback moves to the row.
    if (state.PlayState == 2) main_.OnPick();
    main_.drawWave();
    main_.refreshPanel();
    main_.updateControls();
    showSearchState();
    return true;
}

void PingsController::keepRow(int row) {
    if (!showRow(row)) return;
    // The target is looked up before keeping, because keeping fills it.
    const std::optional<int> target = firstEmptySideBuffer(main_.state().store);
    main_.keepBlockInEmptyBuffer();
    if (target) status("Kept in " + where(*target) + ".");
}

void PingsController::openWindow() {
    settings_.PingsWindowOpen = 1;
    placeWindow();
    showSearchState();
    window_->show();
    window_->raise();
    window_->activateWindow();
    QTableView* table = window_->table();
    table->setFocus(Qt::ShortcutFocusReason);
    // With no current row, the first row is selected so the keyboard works in the list at once.
    if (!table->currentIndex().isValid() && model_->rowCount() > 0)
        table->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
}

void PingsController::restoreWindow() {
    // Only a window left open at the end of the last session comes back.
    if (settings_.PingsWindowOpen != 1) return;
    // Once the main window stands on the screen, beside which it goes; the
    // keyboard stays with the main window.
    QTimer::singleShot(0, this, [this] {
        if (main_.hasShutDown() || window_->isVisible()) return;
        placeWindow();
        showSearchState();
        window_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window_->show();
        window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
        // Not every platform heeds that.
        main_.activateWindow();
    });
}

// Where the settings put it while that fits on a screen; else beside the
// main window, as far as the screen allows.
void PingsController::placeWindow() {
    // Placed once per run; later opens keep whatever geometry the window then has.
    if (placed_) return;
    placed_ = true;
    const auto rect = [](const QRect& r) { return ScreenRect{r.x(), r.y(), r.width(), r.height()}; };
    std::vector<ScreenRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(rect(screen->availableGeometry()));
    const QScreen* mainScreen = main_.screen();
    const ScreenRect beside = besidePlace(rect(main_.frameGeometry()), defaultSize.width(), defaultSize.height(),
                                          besideGap, mainScreen ? rect(mainScreen->availableGeometry()) : ScreenRect{});
    const ScreenRect place =
        keptPlace({settings_.PingsWindowX, settings_.PingsWindowY, settings_.PingsWindowWidth,
                   settings_.PingsWindowHeight},
                  screens, beside);
    window_->setGeometry(place.x, place.y, place.width, place.height);
    // The place chosen goes back into the settings even if the window never moves.
    notePlace();
}

void PingsController::notePlace() {
    const QRect g = window_->geometry();
    settings_.PingsWindowX = g.x();
    settings_.PingsWindowY = g.y();
    settings_.PingsWindowWidth = g.width();
    settings_.PingsWindowHeight = g.height();
}

void PingsController::showSearchState() {
    const PingSearch search = searchFromSettings();
    // Recorded so onTick can see when the settings move away from what the status describes.
    shownSearch_ = search;
    if (finding_) {
        status("Searching " + where(finding_->index) + " for pings...");
        return;
    }
    if (!searchFits(search)) {
        const FrequencyRange r = searchableFrequencies(search.sampleRate, search.speed);
        // A range with low above high means that no frequency fits at this speed and rate.
        status(r.low > r.high ? "No ping search fits this Decode Speed at this sample rate."
                              : "No ping search fits: at this Decode Speed and sample rate the decode frequency "
                                "must lie within " +
                                    std::to_string(r.low) + ".." + std::to_string(r.high) + " Hz.");
        return;
    }
    // A running find takes the status line first, then a search that fits nowhere, then the live
    // search.
    if (live_.running()) {
        status("Searching the recording at " + std::to_string(search.speed) + " lpm round " +
               std::to_string(search.frequency) + " Hz.");
    } else {
        status("Not recording. Find pings searches the buffer shown.");
    }
}

void PingsController::status(const std::string& text) { window_->setStatus(QString::fromStdString(text)); }

std::string PingsController::bufferName(int index) const {
    const BufferStore& store = main_.state().store;
    // Index 0 and indices out of range pass an empty name to bufferLabel.
    return bufferLabel(index, index > 0 && index < bufferCount ? store.buffers[static_cast<size_t>(index)].name : "");
}
