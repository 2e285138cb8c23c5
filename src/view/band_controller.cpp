/*
 * Drives the band panel on each tick: a level meter while the Main Buffer records, and a waterfall
 * of the active buffer with ping marks. Panel controls write into the settings, and
 * settingsChanged pushes the settings back into the panel with its signals blocked. Computed rows
 * live in rows_ and are drawn into picture_.image. They are recomputed in full when the source
 * changes or its checksum differs, and only the newly captured rows are added while recording. A
 * change of band, contrast or decode frequency only redraws them.
 */
#include "view/band_controller.h"
#include "analysis/decode_band.h"
#include "analysis/pings_controller.h"
#include "app/main_window.h"
#include "view/band_panel.h"

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace {

// Ticks (of 100 ms) a peak stays held and a clip stays signalled.
constexpr int holdTicks = 20;
// The newest listed entries looked at for marks: the loop holds a period.
constexpr size_t pingsLookedAt = 400;

// The stretch from..to of a loop, in order, as one or two pieces.
template <class Use>
void forStretch(std::span<const int8_t> loop, int32_t from, int32_t to, Use use) {
    // A stretch that wraps past the loop's end comes in two pieces: with length 10, from 8 and to
    // 3 give samples 8..9, then 0..2. Equal ends give nothing, so a full lap between two calls
    // adds no samples.
    const auto length = static_cast<int32_t>(loop.size());
    if (length == 0 || from == to) return;
    from = std::clamp(from, 0, length);
    to = std::clamp(to, 0, length);
    if (from < to) {
        use(loop.subspan(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    } else {
        use(loop.subspan(static_cast<size_t>(from)));
        use(loop.first(static_cast<size_t>(to)));
    }
}

}  // namespace

BandController::BandController(CMainDlg& main, QWidget* area) : QObject(nullptr), main_(main) {
    const Settings& s = main.state().settings;
    picture_.band = waterfallBand(s.WaterfallZoom != 0, s.DecodeFreq);
    picture_.decodeFreq = s.DecodeFreq;
    panel_ = new BandPanel(picture_, area);
    WaterfallWidget* waterfall = panel_->waterfall();
    connect(waterfall, &WaterfallWidget::frequencyClicked, this, &BandController::chooseFrequency);
    connect(waterfall, &WaterfallWidget::hovered, panel_, &BandPanel::setHovered);
    connect(panel_->zoomButton(), &QToolButton::toggled, this, [this](bool on) {
        main_.state().settings.WaterfallZoom = on ? 1 : 0;
        tickWaterfall();
        main_.returnFocus();
    });
    connect(panel_->contrastSlider(), &QSlider::valueChanged, this, [this](int v) {
        main_.state().settings.WaterfallContrast = v;
        tickWaterfall();
    });
    // The Waterfall toggle goes into the menu that holds the Pings command; without that command,
    // or without a menu as its parent, no toggle is made.
    if (QAction* pings = main.menuCommand(Cmd::Pings)) {
        if (auto* tools = qobject_cast<QMenu*>(pings->parent())) {
            toggle_ = tools->addAction("Waterfall");
            toggle_->setObjectName("waterfallToggle");
            toggle_->setCheckable(true);
            connect(toggle_, &QAction::triggered, this, [this](bool on) {
                showWaterfall(on);
                main_.returnFocus();
            });
        }
    }
    settingsChanged();
}

BandController::~BandController() = default;

void BandController::settingsChanged() {
    const Settings& s = main_.state().settings;
    const bool shown = s.WaterfallShown != 0;
    if (panel_->waterfallShown() != shown) {
        panel_->showWaterfall(shown);
        // The width the design needs changes only when the waterfall appears or goes.
        emit designWidthChanged();
    }
    if (toggle_) toggle_->setChecked(shown);
    // Setting the zoom button and the slider here must not fire their handlers, which would write
    // the same value back and redraw; the blockers last to the end of the function.
    const QSignalBlocker zoomQuiet(panel_->zoomButton());
    panel_->zoomButton()->setChecked(s.WaterfallZoom != 0);
    const QSignalBlocker contrastQuiet(panel_->contrastSlider());
    panel_->contrastSlider()->setValue(std::clamp<int>(s.WaterfallContrast, 0, 100));
}

void BandController::showWaterfall(bool shown) {
    main_.state().settings.WaterfallShown = shown ? 1 : 0;
    settingsChanged();
    if (shown) tickWaterfall();
}

void BandController::chooseFrequency(double hz) {
    Settings& s = main_.state().settings;
    // The clicked frequency is rounded; then the frequency and width pass through updateBand, and
    // whatever they hold afterwards is stored.
    int32_t frequency = static_cast<int32_t>(std::lround(hz));
    int32_t width = s.DecodeWidth;
    updateBand(frequency, width);
    s.DecodeFreq = frequency;
    s.DecodeWidth = width;
    // The finder searches round the new frequency from here on.
    main_.pings().onTick();
    tickWaterfall();
    main_.returnFocus();
}

void BandController::recordingStopped() { mainNewest_ = main_.state().CaptureWritePos; }

void BandController::followSettings() {
    const Settings& s = main_.state().settings;
    if ((s.WaterfallShown != 0) != panel_->waterfallShown() ||
        panel_->zoomButton()->isChecked() != (s.WaterfallZoom != 0) ||
        panel_->contrastSlider()->value() != s.WaterfallContrast) {
        settingsChanged();
    }
}

void BandController::onTick() {
    const AppState& state = main_.state();
    const Settings& s = state.settings;
    // mainNewest_ follows the capture while recording. A recording that ended within half a second
    // of samples before the buffer's end counts as full: at 8000 Hz and a length of 80000, any
    // newest position above 76000 becomes 80000. meterRecording_ still holds the last tick's state
    // here, because tickMeter runs after this.
    if (state.RecordState == 1) {
        mainNewest_ = state.CaptureWritePos;
    } else if (meterRecording_ && mainNewest_ > state.store.main().length - s.SampleRate / 2) {
        mainNewest_ = state.store.main().length;  // ended by itself at the buffer's end
    }
    followSettings();
    tickMeter();
    tickWaterfall();
}

void BandController::tickMeter() {
    AppState& state = main_.state();
    const bool recording = state.RecordState == 1;
    const int32_t to = state.CaptureWritePos;
    // A new recording resets the meter; the hold counters start at holdTicks, so the first reading
    // sets the peak hold at once.
    if (recording && !meterRecording_) {
        watch_.restart();
        meterFrom_ = 0;  // every recording writes from the Main Buffer's start
        meterShown_ = {};
        meterShown_.live = true;
        ticksSincePeak_ = holdTicks;
        ticksSinceClip_ = holdTicks;
    }
    meterRecording_ = recording;
    if (!recording) {
        meterShown_ = {};
        panel_->meter()->display(meterShown_);
        panel_->setHint({});
        return;
    }
    const SampleBuffer& loop = state.store.main();
    const std::span<const int8_t> samples(loop.data.get(), static_cast<size_t>(std::max(loop.length, 0)));
    LevelSum sum;
    forStretch(samples, meterFrom_, to, [&](std::span<const int8_t> piece) {
        sum.add(piece);
        watch_.add(piece);
    });
    meterFrom_ = to;
    if (sum.samples() == 0) return;  // nothing new this tick: the bar stays
    const LevelReading level = sum.reading();
    const bool clipped = level.clipped;
    // The hold rises to any higher peak at once; otherwise it drops to the current peak after more
    // than holdTicks quieter ticks. Held at -6 dBFS, it falls to -20 on the 21st tick in a row at
    // -20 dBFS.
    if (++ticksSincePeak_ > holdTicks || level.peakDbfs >= meterShown_.peakHoldDbfs) {
        meterShown_.peakHoldDbfs = level.peakDbfs;
        ticksSincePeak_ = 0;
    }
    // The clip sign stays lit for holdTicks ticks, counting the clipped one.
    ticksSinceClip_ = clipped ? 0 : ticksSinceClip_ + 1;
    meterShown_.live = true;
    meterShown_.level = level;
    meterShown_.clipSign = ticksSinceClip_ < holdTicks;
    meterShown_.lowSign = watch_.hint() == LevelHint::TooLow;
    panel_->meter()->display(meterShown_);
    panel_->setHint(QString::fromStdString(levelHintText(watch_.hint(), watch_.steps())));
}

BandController::Source BandController::sourceNow() const {
    const AppState& state = main_.state();
    const BufferStore& store = state.store;
    Source s;
    // No active buffer gives an empty Source; a buffer holding no samples gives length 0, which
    // tickWaterfall treats as nothing to show.
    if (!store.hasActive()) return s;
    const SampleBuffer& b = store.active();
    s.index = store.activeIndex;
    s.data = b.data.get();
    s.length = b.holdsSamples() ? b.length : 0;
    s.sampleRate = state.settings.SampleRate;
    s.rowsShown = panel_->waterfall()->rowsShown();
    s.width = panel_->waterfall()->width();
    return s;
}

void BandController::tickWaterfall() {
    if (!panel_->waterfallShown()) return;
    const AppState& state = main_.state();
    const Settings& settings = state.settings;
    WaterfallWidget* widget = panel_->waterfall();
    bool changed = false;
    const WaterfallBand band = waterfallBand(settings.WaterfallZoom != 0, settings.DecodeFreq);
    const double range = waterfallRangeDb(settings.WaterfallContrast);
    // A new band, contrast range or decode frequency only changes how the stored rows are drawn,
    // so they are rendered again without being recomputed.
    if (band != picture_.band || range != rangeDb_ || settings.DecodeFreq != picture_.decodeFreq) {
        picture_.band = band;
        picture_.decodeFreq = settings.DecodeFreq;
        rangeDb_ = range;
        renderAll();
        changed = true;
    }
    const Source s = sourceNow();
    if (!s.data || s.length <= 0 || s.rowsShown <= 0 || s.width <= 0 || s.sampleRate <= 0) {
        if (picture_.topRow != -1 || !picture_.pings.empty()) {
            picture_.topRow = -1;
            picture_.pings.clear();
            widget->update();
        }
        source_ = s;
        return;
    }
    if (s != source_) {
        computeAll(s);
        changed = true;
    } else if (state.RecordState == 1 && s.index == mainBufferIndex) {
        // Rows the capture completed since the last look.
        const WaterfallGrid& g = rows_.grid();
        const int32_t to = std::clamp<int32_t>(state.CaptureWritePos, 0, g.length);
        // fedTo_ is clamped below the length so that rowOf stays inside the grid.
        const int32_t first = g.rowOf(std::clamp(fedTo_, 0, g.length - 1));
        const int32_t last = g.rowOf(to);
        // Wrapping: with 100 rows, fedTo_ in row 95 and the capture now in row 3, count is 100 -
        // 95 + 3 = 8, and renderLines draws rows 95..99 and then 0..2.
        const int32_t count = to >= fedTo_ ? last - first : g.rows - first + last;
        if (count > 0) {
            const std::span<const int8_t> samples(s.data, static_cast<size_t>(s.length));
            rows_.compute(samples, true, first, count);
            renderLines(first, count);
            changed = true;
        }
        fedTo_ = to;
        checkSamples_ = false;
    } else if (checkSamples_) {
        checkSamples_ = false;
        if (checksum() != sum_) {
            computeAll(s);
            changed = true;
        }
    }
    const int32_t top = topRowNow();
    if (top != picture_.topRow) {
        picture_.topRow = top;
        changed = true;
    }
    const size_t listed = main_.pings().log().size();
    // Mark rows count from the top row, so the marks are placed again when the picture changed,
    // the log grew or the top row moved.
    if (changed || listed != pingsSeen_ || top != marksTop_) {
        pingsSeen_ = listed;
        marksTop_ = top;
        placePings();
        changed = true;
    }
    if (changed) widget->update();
}

void BandController::computeAll(const Source& s) {
    source_ = s;
    rows_.reset(s.sampleRate, s.length, s.rowsShown);
    const std::span<const int8_t> samples(s.data, static_cast<size_t>(s.length));
    rows_.compute(samples, s.index == mainBufferIndex, 0, rows_.grid().rows);
    // The image is at least one row high. fedTo_ starts at the current capture position, so the
    // recording path adds only rows after it, and sum_ records the samples the rows came from.
    picture_.image = QImage(s.width, std::max(rows_.grid().rows, 1), QImage::Format_RGB32);
    renderAll();
    fedTo_ = main_.state().CaptureWritePos;
    sum_ = checksum();
}

void BandController::renderAll() {
    if (picture_.image.isNull() || rows_.grid().rows == 0) return;
    renderLines(0, rows_.grid().rows);
}

void BandController::renderLines(int32_t first, int32_t count) {
    const int32_t g = rows_.grid().rows;
    // An image built for another grid height is left alone until computeAll makes a new one.
    if (g == 0 || picture_.image.height() != g) return;
    for (int32_t i = 0; i < std::min(count, g); ++i) {
        const int32_t r = (first + i) % g;
        drawWaterfallLine(picture_.image, waterfallLineOf(g, r), rows_, r, picture_.band, rangeDb_);
    }
}

// Newest on top: the row before the one the capture writes in the Main
// Buffer, the last row of any other buffer.
int32_t BandController::topRowNow() const {
    const WaterfallGrid& g = rows_.grid();
    if (g.rows == 0) return -1;
    if (source_.index != mainBufferIndex) return g.rows - 1;
    const AppState& state = main_.state();
    const int32_t pos = std::clamp<int32_t>(state.RecordState == 1 ? state.CaptureWritePos.load() : mainNewest_, 0,
                                            g.length);
    // The row before the one that holds pos, wrapping round: with pos in row 0 of 100 rows, the
    // top row is 99.
    return (g.rowOf(pos) - 1 + g.rows) % g.rows;
}

void BandController::placePings() {
    picture_.pings.clear();
    const WaterfallGrid& g = rows_.grid();
    const int32_t top = picture_.topRow;
    if (g.rows == 0 || top < 0) return;
    const PingLog& log = main_.pings().log();
    const BufferStore& store = main_.state().store;
    const auto shownRow = [&](int32_t sample) {
        const int32_t r = g.rowOf(std::clamp(sample, 0, g.length - 1));
        // Rows count downward from the top: with top 10 and 100 rows, a sample in row 7 shows in
        // row 3 and one in row 12 shows in row 98.
        return (top - r + g.rows) % g.rows;
    };
    // Newest entries come first, at most 400 of them; only pings of the shown buffer whose mark
    // stillHolds accepts are drawn.
    for (size_t n = 0; n < std::min(log.size(), pingsLookedAt); ++n) {
        const LogEntry& e = log.at(log.size() - 1 - n);
        if (e.kind != LogKind::Ping || e.mark.bufferIndex != source_.index || !stillHolds(store, e.mark)) continue;
        const int a = shownRow(e.mark.start);
        const int b = shownRow(e.mark.end - 1);
        // The ends are put in order, since a mark across the wrap can show its end above its
        // start.
        picture_.pings.push_back({std::min(a, b), std::max(a, b), e.toneHz});
    }
}

// Enough to tell whether an edit, a load or a volume change touched the
// samples the rows were computed from.
uint64_t BandController::checksum() const {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto n = static_cast<size_t>(std::max(source_.length, 0));
    if (!source_.data) return h;
    size_t i = 0;
    // Whole 8-byte words are mixed in first, then the remaining bytes one by one, each by an
    // exclusive or and a multiply.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, source_.data + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
    }
    for (; i < n; ++i) h = (h ^ static_cast<uint8_t>(source_.data[i])) * 0x100000001b3ull;
    return h;
}
