// pingvale-key: writes the Morse audio that "Send" puts out for a text as an
// 8-bit mono WAV file, to test an audio chain or a decoder.
#include "app/settings.h"
#include "buffers/wav_file.h"
#include "transmit/keyer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int usageOrFileError = 2;
constexpr double maxSeconds = 3600;

const char* const usage =
    "usage: pingvale-key TEXT OUT.wav [--rate HZ] [--speed LPM] [--tone HZ] [--seconds S]\n"
    "Writes TEXT as Morse, the text once up to \"<\" or its end, or repeated for S seconds.";

struct Options {
    std::vector<std::string> positional;
    KeyerSettings keyer{};
    std::optional<double> seconds;
};

template <typename T>
std::optional<T> number(std::string_view text) {
    T v{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A whole-number option within `low`..`high`; the text of its fault otherwise.
std::string wholeNumber(std::string_view name, std::string_view text, int32_t low, int32_t high,
                        int32_t& out) {
    const std::optional<int32_t> v = number<int32_t>(text);
    if (!v || *v < low || *v > high) {
        return std::string(name) + " needs a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
    }
    out = *v;
    return {};
}

// Fills `o` from the command line; the text of the first fault otherwise.
std::string parse(int argc, char** argv, Options& o) {
    Settings defaults;
    setDefaultSettingValues(defaults, ".");
    o.keyer = {defaults.SampleRate, defaults.TXSpeed, defaults.TXTone};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", usage);
            std::exit(0);
        }
        if (!arg.starts_with("--")) {
            o.positional.emplace_back(arg);
            continue;
        }
        if (i + 1 >= argc) return std::string(arg) + " needs a value";
        const std::string_view value = argv[++i];
        std::string fault;
        if (arg == "--rate") {
            fault = wholeNumber(arg, value, 8000, 192000, o.keyer.sampleRate);
        } else if (arg == "--speed") {
            fault = wholeNumber(arg, value, 50, 20000, o.keyer.txSpeed);
        } else if (arg == "--tone") {
            fault = wholeNumber(arg, value, 100, 3000, o.keyer.txTone);
        } else if (arg == "--seconds") {
            o.seconds = number<double>(value);
            if (!o.seconds || !(*o.seconds > 0 && *o.seconds <= maxSeconds)) {
                fault = "--seconds needs a number above 0 and at most 3600";
            }
        } else {
            fault = "unknown option " + std::string(arg);
        }
        if (!fault.empty()) return fault;
    }
    if (o.positional.size() < 2) return "TEXT and OUT.wav are needed";
    if (o.positional.size() > 2) return "only TEXT and OUT.wav are expected";
    return {};
}

// Samples of one pass of the loaded text: every character from the first up
// to the "<" or the end where the keyer turns back.
int64_t onePassSamples(const KeyerState& k, const KeyerSettings& s) {
    const size_t length = std::strlen(k.txText);
    int64_t units = std::strlen(txCodeTable(static_cast<unsigned char>(k.txText[0])));
    for (size_t i = 1; i < length && k.txText[i] != '<'; ++i) {
        units += static_cast<int64_t>(std::strlen(txCodeTable(static_cast<unsigned char>(k.txText[i]))));
    }
    return units * keyerUnitSamples(s);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::string fault = parse(argc, argv, o); !fault.empty()) {
        std::fprintf(stderr, "pingvale-key: %s (see --help)\n", fault.c_str());
        return usageOrFileError;
    }
    KeyerState k;
    loadTxText(k, o.positional[0]);
    const int64_t count =
        o.seconds ? std::llround(*o.seconds * o.keyer.sampleRate) : onePassSamples(k, o.keyer);
    std::vector<uint8_t> sent(static_cast<size_t>(count));
    // As Send starts: the tone's phase reset, then the text from its first character.
    fillTransmit(k, 1, o.keyer, nullptr, 0);
    fillTransmit(k, 1, o.keyer, sent.data(), static_cast<int32_t>(count));
    std::vector<int8_t> samples(sent.size());
    for (size_t i = 0; i < sent.size(); ++i) samples[i] = static_cast<int8_t>(sent[i] - 128);
    const std::string& out = o.positional[1];
    if (!writeWavFile(out, samples.data(), static_cast<int32_t>(count), o.keyer.sampleRate)) {
        std::fprintf(stderr, "pingvale-key: %s: %s\n", out.c_str(), wavCannotCreate);
        return usageOrFileError;
    }
    return 0;
}
