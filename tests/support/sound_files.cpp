/*
 * Writes a test audio file through libsndfile from a callback that gives each frame and channel in
 * 32-bit full scale. It chooses integer or double writes by the format's subtype.
 */
#include "support/sound_files.h"

#include <sndfile.h>

bool writeSound(const std::filesystem::path& path, int format, int channels, int32_t fileRate, size_t frames,
                const FrameValue& value) {
    SF_INFO info{};
    info.samplerate = fileRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // Integers keep PCM exact (libsndfile would scale doubles by 0x7FFF);
    // float files take doubles of the same full scale.
    const int subtype = format & SF_FORMAT_SUBMASK;
    // Vorbis is written as doubles, like the float and double subtypes.
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS;
    const size_t count = frames * static_cast<size_t>(channels);
    std::vector<int> ints(count);
    std::vector<double> doubles(count);
    for (size_t i = 0; i < count; ++i) {
        ints[i] = value(i / static_cast<size_t>(channels), static_cast<int>(i % static_cast<size_t>(channels)));
        // Dividing by 2^31 maps full scale onto -1..1; widened(-128) = -2^31 gives -1.0.
        doubles[i] = ints[i] / 2147483648.0;
    }
    const sf_count_t written = floating ? sf_writef_double(file, doubles.data(), static_cast<sf_count_t>(frames))
                                        : sf_writef_int(file, ints.data(), static_cast<sf_count_t>(frames));
    // A failed close also counts as failure, as does writing fewer frames than asked.
    return sf_close(file) == 0 && written == static_cast<sf_count_t>(frames);
}
