#include "buffers/wav_file.h"
#include "buffers/file_bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>

int openTargetBuffer(const BufferStore& store) {
    if (store.activeIndex >= 1 && store.activeIndex <= 10) return store.activeIndex;
    for (int n = 1; n <= 9; ++n) {
        if (!store.buffers[static_cast<size_t>(n)].holdsSamples()) return n;
    }
    return 10;
}

WavResampler::WavResampler(int32_t fileRate, int32_t sampleRate, int32_t length)
    : samples_(std::make_unique<int8_t[]>(static_cast<size_t>(std::max(length, 0)))),
      length_(std::max(length, 0)),
      r_(static_cast<double>(sampleRate) / fileRate),
      up_(sampleRate > fileRate) {}

void WavResampler::add(const uint8_t* bytes, size_t count) {
    auto sample = [](uint8_t u) { return static_cast<int8_t>(static_cast<uint8_t>(u + 128)); };
    for (size_t i = 0; i < count && !full(); ++i) {
        const int8_t v = sample(bytes[i]);
        if (up_) {
            for (double j = 0; p_ + j < p_ + r_ && p_ + j < length_; ++j) {
                samples_[static_cast<size_t>(std::floor(p_ + j))] = v;
            }
            p_ += r_;
        } else {
            samples_[static_cast<size_t>(std::floor(static_cast<double>(taken_) * r_))] = v;
            ++taken_;
        }
    }
}

// Upsampling stops once p reaches the end; picking, once the next byte would
// land past it (every later byte lands further on).
bool WavResampler::full() const {
    if (up_) return p_ >= length_;
    return std::floor(static_cast<double>(taken_) * r_) >= length_;
}

std::vector<int8_t> resampleWavBytes(const std::vector<uint8_t>& bytes, int32_t fileRate, int32_t sampleRate,
                                     int32_t length) {
    WavResampler r(fileRate, sampleRate, length);
    r.add(bytes.data(), bytes.size());
    return {r.samples().get(), r.samples().get() + r.length()};
}

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Byte-wise reads over a bounded file, a piece at a time.
class Reader {
public:
    explicit Reader(BoundedFileReader& file) : file_(file) {}

    // Fills `out`; missing bytes read as 0. False when the file (or what
    // may be read of it) ended first.
    bool read(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            const size_t take = std::min(n - done, available());
            if (take == 0) break;
            std::memcpy(out + done, piece_.data() + at_, take);
            handOut(take);
            done += take;
        }
        std::memset(out + done, 0, n - done);
        return done == n;
    }

    // Bytes of the file not yet handed out.
    uint64_t remaining() const { return (end_ - at_) + file_.remaining(); }

    // At most `bytes` more are handed out from here on, and the file is not
    // read much beyond them.
    void limitTo(uint64_t bytes) {
        allowed_ = bytes;
        const uint64_t buffered = end_ - at_;
        file_.limitTo(bytes > buffered ? bytes - buffered : 0);
    }

    // Hands what may still be read, piece by piece, to `take` until it
    // returns false.
    template <class Take>
    void forEachPiece(Take take) {
        for (size_t n; (n = available()) > 0;) {
            const uint8_t* piece = piece_.data() + at_;
            handOut(n);
            if (!take(piece, n)) return;
        }
    }

    bool failed() const { return file_.failed(); }

private:
    // Bytes ready in the piece, reading the next one when it is used up.
    size_t available() {
        if (allowed_ == 0) return 0;
        if (at_ == end_) {
            at_ = 0;
            end_ = file_.read(piece_.data(), piece_.size());
        }
        return static_cast<size_t>(std::min<uint64_t>(end_ - at_, allowed_));
    }
    void handOut(size_t n) {
        at_ += n;
        allowed_ -= n;
    }

    BoundedFileReader& file_;
    std::array<uint8_t, 65536> piece_{};
    size_t at_ = 0;
    size_t end_ = 0;
    uint64_t allowed_ = UINT64_MAX;
};

// The header checks in their order; empty when the header is sound.
std::string checkHeader(Reader& in, uint32_t& rate) {
    uint8_t head[16];
    if (!in.read(head, 16) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVEfmt ", 8) != 0) {
        return wavInvalidHeader;
    }
    uint8_t size[4];
    in.read(size, 4);
    const uint32_t bodySize = le32(size);
    if (bodySize >= 50) return wavInvalidHeaderLength;
    uint8_t body[50] = {};
    in.read(body, bodySize);
    if (le16(body) != 1) return wavNotPcm;
    if (le16(body + 2) != 1) return wavNotMono;
    if (le32(body + 4) != le32(body + 8)) return wavRateMismatch;
    if (le16(body + 12) != 1) return wavNot8Bit;
    rate = le32(body + 4);
    if (rate == 0) return wavZeroRate;
    return {};
}

// Reads on to just past "data"; a byte that breaks a partial match does not
// start a new one.
bool findDataTag(Reader& in) {
    static constexpr char tag[] = "data";
    int matched = 0;
    uint8_t b;
    while (in.read(&b, 1)) {
        matched = b == static_cast<uint8_t>(tag[matched]) ? matched + 1 : 0;
        if (matched == 4) return true;
    }
    return false;
}

}  // namespace

namespace {

// Bytes of a file at `fileRate` that can reach `length` samples at `sampleRate`.
uint64_t bytesFor(int64_t length, uint32_t fileRate, int32_t sampleRate) {
    const double bytes = std::ceil(static_cast<double>(length) * fileRate / sampleRate) + 1;
    return static_cast<uint64_t>(std::min(bytes, 0x1p62));
}

// Other chunks before the data are skipped, but a file that holds no data
// within this much is not read on to its end.
constexpr uint64_t minimumTagSearch = 1 << 20;

}  // namespace

std::string loadWavFile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                        SampleBuffer& target) {
    try {
        BoundedFileReader file;
        switch (file.open(path)) {
            case FileRead::CannotOpen:
            case FileRead::CannotRead:
                return wavCannotOpen;
            case FileRead::NotRegular:
                return wavNotRegularFile;
            case FileRead::Read:
                break;
        }
        Reader in(file);
        uint32_t rate = 0;
        if (std::string message = checkHeader(in, rate); !message.empty()) return message;
        // Never more than one period at the higher of the two rates needs.
        const uint64_t periodBytes = bytesFor(maxLength, rate, sampleRate);
        in.limitTo(std::max(periodBytes, minimumTagSearch));
        if (!findDataTag(in)) return in.failed() ? wavCannotRead : wavNoData;
        in.limitTo(UINT64_MAX);
        uint8_t size[4];
        in.read(size, 4);
        // Streaming writers leave 0xFFFFFFFF here: only what the file holds counts.
        const double dataLength = static_cast<double>(std::min<uint64_t>(le32(size), in.remaining()));
        const double fitting = std::floor(dataLength * sampleRate / rate);
        const int64_t length =
            static_cast<int64_t>(std::min({fitting, static_cast<double>(maxLength), double{INT32_MAX}}));
        // Nothing would land: the buffer keeps what it holds.
        if (length <= 0) return wavNoData;
        in.limitTo(std::min(static_cast<uint64_t>(dataLength), bytesFor(length, rate, sampleRate)));

        WavResampler placed(static_cast<int32_t>(std::min<uint32_t>(rate, INT32_MAX)), sampleRate,
                            static_cast<int32_t>(length));
        in.forEachPiece([&](const uint8_t* bytes, size_t count) {
            placed.add(bytes, count);
            return !placed.full();
        });
        if (in.failed()) return wavCannotRead;

        takeLoadedSamples(placed, path, target);
        return {};
    } catch (const std::bad_alloc&) {
        return wavNoMemory;
    } catch (const std::length_error&) {
        return wavNoMemory;
    }
}

void takeLoadedSamples(WavResampler& placed, const std::filesystem::path& path, SampleBuffer& target) {
    target.data = std::move(placed.samples());
    target.length = placed.length();
    target.blockStart = target.blockEnd = target.pickPos = target.viewStart = 0;
    target.zoom = 1;
    target.name = path.filename().string();
}

int32_t savedSampleCount(const SampleBuffer& b) {
    if (!b.holdsSamples() || b.length <= 0) return 0;
    int32_t k = b.length - 1;
    while (k > 100 && b.data[static_cast<size_t>(k)] == 0) --k;
    return k + 1;
}

std::string wavHeaderBytes(uint32_t count, int32_t sampleRate) {
    std::string out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    put32(count + 38);
    out += "WAVEfmt ";
    put32(18);
    put16(1);
    put16(1);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate));
    put16(1);
    put16(8);
    put16(0);
    out += "data";
    put32(count);
    return out;
}

std::string wavFileBytes(const int8_t* samples, int32_t count, int32_t sampleRate) {
    std::string out = wavHeaderBytes(static_cast<uint32_t>(count), sampleRate);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out += static_cast<char>(static_cast<uint8_t>(samples[i]) ^ 0x80);
    return out;
}

bool writeWavFile(const std::filesystem::path& path, const int8_t* samples, int32_t count,
                  int32_t sampleRate) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const std::string bytes = wavFileBytes(samples, count, sampleRate);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}
