// pingvale-decode: decodes the Morse in a saved WAV file exactly as the
// program's Decode command does, for scripts that go through many pings.
#include "analysis/morse_decoder.h"
#include "app/settings.h"
#include "buffers/wav_file.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int usageOrFileError = 2;

const char* const usage =
    "usage: pingvale-decode FILE.wav [--rate HZ] [--speed LPM] [--freq HZ] [--width HZ] [--from N] [--to N] "
    "[--elements]";

struct Options {
    std::string file;
    int32_t rate = 22050;
    DecodeParameters decode;
    std::optional<int32_t> from, to;
    bool elements = false;
};

std::optional<int32_t> number(std::string_view text) {
    int32_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Fills `o` from the command line; the text of the first fault otherwise.
std::string parse(int argc, char** argv, Options& o) {
    Settings defaults;
    setDefaultSettingValues(defaults, ".");
    o.decode = {o.rate, defaults.DecodeSpeed, defaults.DecodeFreq, defaults.DecodeWidth};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", usage);
            std::exit(0);
        }
        if (arg == "--elements") {
            o.elements = true;
            continue;
        }
        if (arg.starts_with("--")) {
            if (i + 1 >= argc) return std::string(arg) + " needs a value";
            const std::optional<int32_t> v = number(argv[++i]);
            if (!v || *v < 0) return std::string(arg) + " needs a whole number of 0 or more";
            if (arg == "--rate") {
                o.rate = *v;
            } else if (arg == "--speed") {
                o.decode.speed = *v;
            } else if (arg == "--freq") {
                o.decode.frequency = *v;
            } else if (arg == "--width") {
                o.decode.width = *v;
            } else if (arg == "--from") {
                o.from = *v;
            } else if (arg == "--to") {
                o.to = *v;
            } else {
                return "unknown option " + std::string(arg);
            }
            continue;
        }
        if (!o.file.empty()) return "only one file can be decoded at a time";
        o.file = arg;
    }
    if (o.file.empty()) return "no file given";
    if (o.rate < 8000) return "--rate must be 8000 or more";
    if (o.decode.speed <= 0 || o.decode.width <= 0) return "--speed and --width must be above 0";
    o.decode.sampleRate = o.rate;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::string fault = parse(argc, argv, o); !fault.empty()) {
        std::fprintf(stderr, "pingvale-decode: %s\n%s\n", fault.c_str(), usage);
        return usageOrFileError;
    }
    SampleBuffer b;
    if (const std::string message = loadWavFile(o.file, o.rate, INT32_MAX, b); !message.empty()) {
        std::fprintf(stderr, "pingvale-decode: %s: %s\n", o.file.c_str(), message.c_str());
        return usageOrFileError;
    }
    const int32_t from = o.from.value_or(0);
    const int32_t to = o.to.value_or(b.length);
    if (from > b.length || to > b.length) {
        std::fprintf(stderr, "pingvale-decode: --from and --to must lie within the file's %ld samples\n",
                     static_cast<long>(b.length));
        return usageOrFileError;
    }
    // The whole buffer in view, the block as given.
    b.zoom = 1;
    b.viewStart = 0;
    b.blockStart = from;
    b.blockEnd = to;
    const DecodeResult r = decodeBuffer(b, o.decode, nullptr);
    if (r.status != DecodeStatus::Done) {
        std::fprintf(stderr, "pingvale-decode: not enough memory\n");
        return 1;
    }
    std::printf("%s\n", bracketed(r.text).c_str());
    if (o.elements) std::printf("%s\n", r.elements.c_str());
    return 0;
}
