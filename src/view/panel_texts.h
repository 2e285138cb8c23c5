#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <string>

// The status texts of the panel and the overlays, in their fixed formats.
std::string slowdownText(int32_t playSpeed);  // also the zoom label
std::string playToneText(int32_t playTone);
std::string txToneText(int32_t txTone);
std::string speedText(int32_t lettersPerMinute);
std::string positionText(int32_t position, int32_t length);
std::string pickText(const SampleBuffer& b);
std::string blockText(const SampleBuffer& b);
std::string viewText(const SampleBuffer& b);
std::string zoomText(const SampleBuffer& b);

// "Rec m:ss ppp%" for the recording overlay.
std::string recordingText(int32_t capturePos, int32_t sampleRate, int32_t mainLength);

// The clock panel's time and weekday (0 = Sunday).
std::string clockTimeText(int hour, int minute, int second);
std::string weekdayText(int weekday);
