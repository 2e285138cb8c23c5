#pragma once

#include "view/scroll_request.h"

#include <cstdint>

// The settings sliders of the main panel: what each scroll request does to its
// setting, and where the slider stands for a value.
enum class PanelSlider {
    PlaySpeed,      // 1045, repetitions per sample; the thumb runs the other way
    PlayTone,       // 1046
    TxSpeed,        // 1047
    TxTone,         // 1048
    DecodeSpeed,    // 1077
    RecordLevel,    // 1051 "RecVol:", edits PlayVol
    PlaybackLevel,  // 1052 "Vol", edits RecVol; up is louder
};

struct SliderRange {
    int min;
    int max;
};

SliderRange sliderRange(PanelSlider slider);

// The setting after `request` with the thumb at `thumb`; unchanged for
// requests that move nothing.
int32_t sliderValueAfter(PanelSlider slider, int32_t value, ScrollRequest request, int thumb);

// The slider position that shows `value`.
int sliderPosition(PanelSlider slider, int32_t value);

// The distance a page request moves the value; gives the thumb its size.
int sliderPageStep(PanelSlider slider);
