#include "buffers/wav_file.h"
#include "buffers/file_bytes.h"

#include <algorithm>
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

std::vector<int8_t> resampleWavBytes(const std::vector<uint8_t>& bytes, int32_t fileRate, int32_t sampleRate,
                                     int32_t length) {
    std::vector<int8_t> out(static_cast<size_t>(std::max(length, 0)), 0);
    const double r = static_cast<double>(sampleRate) / fileRate;
    auto sample = [](uint8_t u) { return static_cast<int8_t>(static_cast<uint8_t>(u + 128)); };
    if (sampleRate > fileRate) {
        double p = 0;
        for (uint8_t u : bytes) {
            if (p >= length) break;
            for (double j = 0; p + j < p + r && p + j < length; ++j) {
                out[static_cast<size_t>(std::floor(p + j))] = sample(u);
            }
            p += r;
        }
    } else {
        for (size_t n = 0; n < bytes.size(); ++n) {
            const double at = std::floor(static_cast<double>(n) * r);
            if (at >= length) break;  // every later byte lands further on
            out[static_cast<size_t>(at)] = sample(bytes[n]);
        }
    }
    return out;
}

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Where a file's bytes are read from, byte by byte.
struct Reader {
    const std::string& bytes;
    size_t at = 0;

    // Fills `out` with what is left; missing bytes read as 0.
    bool read(uint8_t* out, size_t n) {
        const size_t have = std::min(n, bytes.size() - at);
        if (have > 0) std::memcpy(out, bytes.data() + at, have);
        std::memset(out + have, 0, n - have);
        at += have;
        return have == n;
    }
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

std::string loadWavFile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                        SampleBuffer& target) {
    try {
        std::string bytes;
        switch (readFileBytes(path, bytes)) {
            case FileRead::CannotOpen:
                return wavCannotOpen;
            case FileRead::CannotRead:
                return wavCannotRead;
            case FileRead::Read:
                break;
        }
        Reader in{bytes};
        uint32_t rate = 0;
        if (std::string message = checkHeader(in, rate); !message.empty()) return message;
        if (!findDataTag(in)) return wavNoData;
        uint8_t size[4];
        in.read(size, 4);
        // Streaming writers leave 0xFFFFFFFF here: only what the file holds counts.
        const double dataLength = std::min<double>(le32(size), static_cast<double>(bytes.size() - in.at));
        const double fitting = std::floor(dataLength * sampleRate / rate);
        const int64_t length =
            static_cast<int64_t>(std::min({fitting, static_cast<double>(maxLength), double{INT32_MAX}}));

        const std::vector<uint8_t> samples(bytes.begin() + static_cast<ptrdiff_t>(in.at), bytes.end());
        const std::vector<int8_t> block =
            resampleWavBytes(samples, static_cast<int32_t>(std::min<uint32_t>(rate, INT32_MAX)), sampleRate,
                             static_cast<int32_t>(length));
        auto data = std::make_unique<int8_t[]>(block.size());
        std::copy(block.begin(), block.end(), data.get());

        target.data = std::move(data);
        target.length = static_cast<int32_t>(length);
        target.blockStart = target.blockEnd = target.pickPos = target.viewStart = 0;
        target.zoom = 1;
        target.name = path.filename().string();
        return {};
    } catch (const std::bad_alloc&) {
        return wavNoMemory;
    } catch (const std::length_error&) {
        return wavNoMemory;
    }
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
