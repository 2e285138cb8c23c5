/*
 * Turns the active buffer into playback output, and works back from the play cursor to the buffer
 * sample being heard. With PlayPlus on, each source sample fills PlaySpeed outputs, so both
 * functions stretch by that factor.
 */
#include "sound/playback_generator.h"

#include "sound/sound_rings.h"

#include <cmath>

void fillPlayback(AppState& app, uint8_t* block, int32_t count) {
    SoundState& g = app.sound;
    if (!block) {
        g.playReadPos = count;
        g.repeatCount = 0;
        return;
    }
    const Settings& s = app.settings;
    const int32_t tone = s.PlayTone;
    const bool mixTone = tone != 0 && s.TonePlus != 0;
    // Radians per output sample: at 44100 Hz, a 441 Hz tone is one cycle per 100 samples.
    const double w = tone != 0 ? 6.2831852 / (static_cast<double>(s.SampleRate) / tone) : 0.0;
    const int32_t speed = s.PlaySpeed;
    const bool slow = s.PlayPlus != 0;
    for (int32_t i = 0; i < count; ++i) {
        const SampleBuffer& b = app.store.active();
        if (!b.data || b.length <= 0) {
            block[i] = 128;
            continue;
        }
        if (g.playReadPos < 0 || g.playReadPos >= b.length) g.playReadPos = 0;
        const int32_t sample = b.data[g.playReadPos];
        if (mixTone) {
            // The sine is multiplied by the sample, so the sample sets the tone's loudness around
            // the midpoint 128.
            block[i] = static_cast<uint8_t>(
                128 + static_cast<int32_t>(std::trunc(std::sin(w * g.tonePhase) * sample)));
            ++g.tonePhase;
        } else {
            block[i] = static_cast<uint8_t>(sample + 128);
        }
        if (++g.repeatCount >= speed || !slow) {
            g.repeatCount = 0;
            g.playReadPos = (g.playReadPos + 1) % b.length;
        }
    }
}

int32_t playShownPosition(int32_t playReadPos, int32_t playCursor, int32_t playPlus, int32_t playSpeed,
                          int32_t length) {
    if (length <= 0) return 0;
    const int32_t r = playCursor % OutputRing::half;
    int32_t back = OutputRing::size - r;
    // Example: cursor 25000 gives back = 40000 - 5000 = 35000 outputs, which is 7000 buffer
    // samples at PlaySpeed 5.
    if (playPlus != 0) back /= playSpeed > 0 ? playSpeed : 1;
    const int32_t pos = (playReadPos - back) % length;
    return pos < 0 ? pos + length : pos;
}
