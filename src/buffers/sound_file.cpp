#include "buffers/sound_file.h"
#include "buffers/file_bytes.h"
#include "buffers/wav_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// A sample of full scale -1..1 as a signed 8-bit one: s / 2^15 becomes s >> 8.
int8_t eightBitSample(double fullScale) {
    const double v = std::floor(fullScale * 128);
    return static_cast<int8_t>(std::clamp(v, -128.0, 127.0));
}

// A float file can hold NaN and infinities, which have no level: silence.
double levelOf(double value) { return std::isfinite(value) ? value : 0.0; }

// Failures of the file itself, not of its format: libsndfile would fail
// the same way, or must not be given the file at all.
bool endsTheLoad(const std::string& message) {
    return message == wavCannotOpen || message == wavNotRegularFile || message == wavCannotRead ||
           message == wavNoMemory;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

// Samples read at a time: the memory a load takes is the same whatever the
// number of channels.
constexpr sf_count_t pieceValues = 1 << 16;

// Reads what can land in the buffer through libsndfile: libsndfile's reason
// when it cannot, wavNoData when nothing would land, else an empty text.
std::string readThroughLibsndfile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                                  SampleBuffer& target) {
    Descriptor file;
    uint64_t size = 0;
    if (openRegularFile(path, file.fd, size) != FileRead::Read) return "The file cannot be opened.";
    SF_INFO info{};
    const SoundFile sound(sf_open_fd(file.fd, SFM_READ, &info, SF_FALSE));
    if (!sound) return sf_strerror(nullptr);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) return "The file names no sample rate.";
    // Samples beyond the file's full scale are clipped, not wrapped round.
    sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    const double fitting = std::floor(static_cast<double>(info.frames) * sampleRate / info.samplerate);
    const auto length =
        static_cast<int32_t>(std::min({fitting, static_cast<double>(maxLength), double{INT32_MAX}}));
    if (length <= 0) return wavNoData;
    WavResampler placed(info.samplerate, sampleRate, length);

    const sf_count_t pieceFrames = std::max<sf_count_t>(1, pieceValues / info.channels);
    std::vector<double> values(static_cast<size_t>(pieceFrames * info.channels));
    std::vector<uint8_t> bytes(static_cast<size_t>(pieceFrames));
    sf_count_t framesRead = 0;
    while (!placed.full() && framesRead < info.frames) {
        const sf_count_t got = sf_readf_double(sound.get(), values.data(), pieceFrames);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            const double* frame = values.data() + f * info.channels;
            double sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += levelOf(frame[c]);
            bytes[static_cast<size_t>(f)] = static_cast<uint8_t>(eightBitSample(sum / info.channels) + 128);
        }
        placed.add(bytes.data(), static_cast<size_t>(got));
        framesRead += got;
    }
    // A damaged stream (a truncated FLAC) is refused rather than shown
    // with a silent gap; a file that only holds fewer frames than it
    // announced loads what it holds, as a WAV file does.
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR) return sf_strerror(sound.get());
    takeLoadedSamples(placed, path, target);
    return {};
}

}  // namespace

std::string loadSoundFile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                          SampleBuffer& target) {
    const std::string refused = loadWavFile(path, sampleRate, maxLength, target);
    if (refused.empty() || endsTheLoad(refused)) return refused;
    try {
        const std::string reason = readThroughLibsndfile(path, sampleRate, maxLength, target);
        // A file read well that holds nothing says so as an 8-bit one does.
        return reason.empty() || reason == wavNoData ? reason : refused + "\n" + reason;
    } catch (const std::bad_alloc&) {
        return wavNoMemory;
    } catch (const std::length_error&) {
        return wavNoMemory;
    }
}
