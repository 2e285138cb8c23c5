/*
 * Formats the panel's labels as fixed-width, zero-padded text through one printf-style helper.
 * Each function takes plain numbers or a sample buffer, returns a new string and keeps no state.
 */
#include "view/panel_texts.h"
#include "buffers/buffer_store.h"
#include "view/wave_geometry.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

std::string format(const char* fmt, ...) {
    char text[64];
    va_list args;
    va_start(args, fmt);
    // vsnprintf cuts off any output longer than 63 characters and still ends the text.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

}  // namespace

std::string slowdownText(int32_t playSpeed) { return format("%03d X", playSpeed); }

std::string playToneText(int32_t playTone) {
    // A tone of zero shows as None instead of a frequency.
    return playTone == 0 ? "    None" : format("%04d Hz", playTone);
}

std::string txToneText(int32_t txTone) { return format("%04d Hz", txTone); }

std::string speedText(int32_t lettersPerMinute) { return format("%05d lpm", lettersPerMinute); }

std::string positionText(int32_t position, int32_t length) {
    return format("Pos:%07ld/%07ld", static_cast<long>(position), static_cast<long>(length));
}

std::string pickText(const SampleBuffer& b) { return format("P:%07d", b.pickPos); }

std::string blockText(const SampleBuffer& b) {
    return format("B:%07ld-%07ld(%07ld)", static_cast<long>(b.blockStart), static_cast<long>(b.blockEnd),
                  static_cast<long>(blockLength(b)));
}

std::string viewText(const SampleBuffer& b) {
    return format("V:%07ld-%07ld", static_cast<long>(b.viewStart),
                  static_cast<long>(std::min(viewEnd(b), b.length)));
}

std::string zoomText(const SampleBuffer& b) { return format("%03d X", b.zoom); }

std::string recordingText(int32_t capturePos, int32_t sampleRate, int32_t mainLength) {
    // Whole seconds are split into minutes and seconds: 96000 samples at 8000 give 12 s, shown as
    // Rec 0:12. A zero rate or length shows 0 instead of dividing.
    const int32_t t = sampleRate > 0 ? capturePos / sampleRate : 0;
    // The value is widened to 64 bits so that capturePos times 100 cannot overflow.
    const int64_t percent = mainLength > 0 ? int64_t{capturePos} * 100 / mainLength : 0;
    return format("Rec %01d:%02d %03d%%", t / 60, t % 60, static_cast<int>(percent));
}

std::string clockTimeText(int hour, int minute, int second) {
    return format("%02d:%02d:%02d", hour, minute, second);
}

std::string weekdayText(int weekday) {
    static const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return weekday >= 0 && weekday < 7 ? names[weekday] : "???";
}
