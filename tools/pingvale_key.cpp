// pingvale-key: writes the Morse audio that "Send" puts out for a text as an
// 8-bit mono WAV file, to test an audio chain or a decoder.
#include "app/program_version.h"
#include "app/settings.h"
#include "buffers/wav_file.h"
#include "transmit/keyer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int usageOrFileError = 2;

// The ranges the program itself uses for the rate, the speed slider and the tone.
constexpr int32_t lowestRate = 8000, highestRate = 192000;
constexpr int32_t lowestSpeed = 50, highestSpeed = 20000;
constexpr int32_t lowestTone = 100, highestTone = 3000;

// Samples go to the file in pieces of this size, so memory stays small
// however long the file is.
constexpr int32_t pieceSamples = 1 << 16;

const char* const usage =
    "Usage: pingvale-key TEXT OUT.wav [--rate HZ] [--speed LPM] [--tone HZ] [--seconds S]";

std::string help(const KeyerSettings& defaults) {
    char text[1600];
    std::snprintf(
        text, sizeof text,
        "Writes TEXT as the Morse audio that Send puts out, as an 8-bit mono PCM WAV file.\n"
        "\n"
        "  TEXT          sent from its first character up to \"<\" or its end; letters, digits and\n"
        "                + , - . / = ? are keyed, any other character is a gap of three units\n"
        "  --rate HZ     sample rate, %d..%d (default %d)\n"
        "  --speed LPM   letters per minute, %d..%d (default %d)\n"
        "  --tone HZ     tone, %d..%d (default %d)\n"
        "  --seconds S   the text repeated as on the air for S seconds, above 0 and up to what a\n"
        "                WAV file holds, %llu samples (%.0f s at %d Hz)\n"
        "                (default: one pass of the text)\n"
        "  --help, -h    show this text\n"
        "  --version     show the version\n"
        "\n"
        "A bad option, a text with nothing to key, a length beyond a WAV file or a file that\n"
        "cannot be written gives a one-line error and exit code 2.",
        lowestRate, highestRate, defaults.sampleRate, lowestSpeed, highestSpeed, defaults.txSpeed, lowestTone,
        highestTone, defaults.txTone, static_cast<unsigned long long>(wavMostSamples),
        std::floor(static_cast<double>(wavMostSamples) / highestRate), highestRate);
    return text;
}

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

KeyerSettings defaultKeyer() {
    Settings defaults;
    setDefaultSettingValues(defaults, ".");
    return {defaults.SampleRate, defaults.TXSpeed, defaults.TXTone};
}

// Fills `o` from the command line; the text of the first fault otherwise.
std::string parse(int argc, char** argv, Options& o) {
    o.keyer = defaultKeyer();
    const std::string helpText = help(o.keyer);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        answerHelpOrVersion(arg, "pingvale-key", usage, helpText);
        if (!arg.starts_with("--")) {
            o.positional.emplace_back(arg);
            continue;
        }
        if (arg != "--rate" && arg != "--speed" && arg != "--tone" && arg != "--seconds") {
            return "unknown option " + std::string(arg);
        }
        if (i + 1 >= argc) return std::string(arg) + " needs a value";
        const std::string_view value = argv[++i];
        std::string fault;
        if (arg == "--rate") {
            fault = wholeNumber(arg, value, lowestRate, highestRate, o.keyer.sampleRate);
        } else if (arg == "--speed") {
            fault = wholeNumber(arg, value, lowestSpeed, highestSpeed, o.keyer.txSpeed);
        } else if (arg == "--tone") {
            fault = wholeNumber(arg, value, lowestTone, highestTone, o.keyer.txTone);
        } else {
            o.seconds = number<double>(value);
            if (!o.seconds || !(*o.seconds > 0)) fault = "--seconds needs a number above 0";
        }
        if (!fault.empty()) return fault;
    }
    if (o.positional.size() < 2) return "TEXT and OUT.wav are needed";
    if (o.positional.size() > 2) return "only TEXT and OUT.wav are expected";
    return {};
}

// The characters of one pass of the loaded text: from the first up to the
// "<" or the end where the keyer turns back.
std::string onePass(const KeyerState& k) {
    std::string pass(1, k.txText[0]);
    for (size_t i = 1; k.txText[i] != '\0' && k.txText[i] != '<'; ++i) pass += k.txText[i];
    return pass;
}

int64_t onePassSamples(const std::string& pass, const KeyerSettings& s) {
    int64_t units = 0;
    for (const char c : pass)
        units += static_cast<int64_t>(std::strlen(txCodeTable(static_cast<unsigned char>(c))));
    return units * keyerUnitSamples(s);
}

// The file's samples, or the fault that keeps it from being written.
std::string sampleCount(const Options& o, const std::string& pass, uint32_t& count) {
    if (std::none_of(pass.begin(), pass.end(),
                     [](char c) { return keyerSends(static_cast<unsigned char>(c)); })) {
        return "the text has nothing to key (empty, or only \"<\", blanks and signs outside the Morse "
               "table): "
               "the file would be silent";
    }
    const double samples = o.seconds ? std::round(*o.seconds * o.keyer.sampleRate)
                                     : static_cast<double>(onePassSamples(pass, o.keyer));
    if (samples > static_cast<double>(wavMostSamples)) {
        return "a WAV file holds at most " + std::to_string(wavMostSamples) + " samples (" +
               std::to_string(static_cast<long long>(
                   std::floor(static_cast<double>(wavMostSamples) / o.keyer.sampleRate))) +
               " s at " + std::to_string(o.keyer.sampleRate) + " Hz)";
    }
    count = static_cast<uint32_t>(samples);
    return {};
}

// As Send starts: the tone's phase reset, then the text from its first
// character, piece after piece exactly as the transmit worker fills its
// blocks. False when the file cannot be written; a file begun and not
// finished (a full disk) is removed, being no file of this text. A device
// or pipe written to is left alone.
bool writeKeyedFile(const std::filesystem::path& path, KeyerState& k, const KeyerSettings& s,
                    uint32_t count) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const std::string header = wavHeaderBytes(count, s.sampleRate);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    fillTransmit(k, 1, s, nullptr, 0);
    std::vector<uint8_t> piece(pieceSamples);
    for (uint32_t written = 0; written < count && file;) {
        const auto n = static_cast<int32_t>(std::min<uint32_t>(pieceSamples, count - written));
        fillTransmit(k, 1, s, piece.data(), n);
        file.write(reinterpret_cast<const char*>(piece.data()), n);
        written += static_cast<uint32_t>(n);
    }
    file.close();
    if (file) return true;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return false;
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
    uint32_t count = 0;
    if (const std::string fault = sampleCount(o, onePass(k), count); !fault.empty()) {
        std::fprintf(stderr, "pingvale-key: %s\n", fault.c_str());
        return usageOrFileError;
    }
    const std::filesystem::path out = o.positional[1];
    if (!writeKeyedFile(out, k, o.keyer, count)) {
        std::fprintf(stderr, "pingvale-key: %s: %s\n", out.c_str(), wavCannotCreate);
        return usageOrFileError;
    }
    return 0;
}
