#pragma once

#include "view/level_meter.h"
#include "view/level_meter_widget.h"
#include "view/waterfall_rows.h"
#include "view/waterfall_widget.h"

#include <QObject>
#include <cstdint>

class BandPanel;
class CMainDlg;
class QAction;

// The waterfall and the input level meter beside the main window. The
// main window holds it and calls it from its 100 ms tick and whenever it
// redraws the wave view; it reads the buffers as the wave view does, on
// the window thread, never on the audio path.
class BandController : public QObject {
    Q_OBJECT

public:
    // The panel goes on `area`, beside the designed controls.
    BandController(CMainDlg& main, QWidget* area);
    ~BandController() override;

    BandPanel* panel() const { return panel_; }

    // The tick: what the capture added since the last one.
    void onTick();
    // The wave view was drawn in full: the shown buffer, or its samples,
    // may have changed.
    void bufferDrawn() { checkSamples_ = true; }
    // The recording stops; the capture's place still stands where it ended,
    // the newest sample of the Main Buffer.
    void recordingStopped();

    // A frequency chosen on the waterfall becomes DecodeFreq, within the
    // Decode settings' limits; the finder follows at once.
    void chooseFrequency(double hz);
    // Tools, "Waterfall": shown or hidden, kept in the settings.
    void showWaterfall(bool shown);
    // The settings were read again (start, Options, a cancelled dialog):
    // the panel shows what they say.
    void followSettings();
    void settingsChanged();

    const WaterfallPicture& picture() const { return picture_; }
    const MeterShown& meterShown() const { return meterShown_; }
    const LevelWatch& levelWatch() const { return watch_; }

signals:
    // The panel's width at the window's designed size changed.
    void designWidthChanged();

private:
    struct Source {
        int index = -1;
        const int8_t* data = nullptr;
        int32_t length = 0;
        int32_t sampleRate = 0;
        int32_t rowsShown = 0;
        int32_t width = 0;
        bool operator==(const Source&) const = default;
    };
    Source sourceNow() const;
    void tickMeter();
    void tickWaterfall();
    void computeAll(const Source& s);
    void renderLines(int32_t first, int32_t count);
    void renderAll();
    int32_t topRowNow() const;
    void placePings();
    uint64_t checksum() const;

    CMainDlg& main_;
    BandPanel* panel_;
    QAction* toggle_ = nullptr;
    WaterfallRows rows_;
    WaterfallPicture picture_;
    Source source_;
    int32_t fedTo_ = 0;        // Main Buffer place up to which rows are computed while recording
    int32_t mainNewest_ = 0;   // where the last recording into the Main Buffer stood
    uint64_t sum_ = 0;         // of the samples the rows were computed from
    bool checkSamples_ = false;
    double rangeDb_ = 0;
    size_t pingsSeen_ = 0;
    int32_t marksTop_ = -2;

    LevelWatch watch_;
    MeterShown meterShown_;
    bool meterRecording_ = false;
    int32_t meterFrom_ = 0;
    int ticksSincePeak_ = 0;
    int ticksSinceClip_ = 1000;
};
