// pingvale-decode: decodes the Morse in a saved WAV file exactly as the
// program's Decode command does, for scripts that go through many pings.
#include "analysis/morse_decoder.h"
#include "analysis/ping_finder.h"
#include "app/program_version.h"
#include "app/settings.h"
#include "buffers/sound_file.h"
#include "exchange/element_matcher.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Every option or file error exits with this code. A decode that does not finish exits with 1.
constexpr int usageOrFileError = 2;

// Printed on the line after every parse fault.
const char* const usage =
    "Usage: pingvale-decode FILE.wav [--rate HZ] [--period S] [--speed LPM] [--freq HZ] [--width HZ] "
    "[--from N] [--to N] [--elements] [--pings [--mycall CALL --tocall CALL]]";

const char* const help =
    "Decodes the Morse in a WAV file (or FLAC, Ogg, ...) as the Decode button does after Open.\n"
    "A file that is not 8-bit mono PCM is read through libsndfile: its channels averaged, its\n"
    "samples scaled to 8 bits.\n"
    "\n"
    "  --rate HZ     sample rate the file is loaded at, 8000..192000 (default 22050)\n"
    "  --period S    period in seconds, 10..60000: the file is cut at period x rate samples (default 60)\n"
    "  --speed LPM   Morse speed in letters per minute (default 2000)\n"
    "  --freq HZ     decode frequency (default 2000)\n"
    "  --width HZ    decode width (default 1500)\n"
    "  --from N      first sample of the block (default 0)\n"
    "  --to N        sample after the block (default: the end); --from above --to wraps round\n"
    "  --elements    also print the dots, dashes and separators found\n"
    "  --pings       find the pings in the block instead, and print one line per ping in time order:\n"
    "                start_ms end_ms snr_db tone_hz speed_lpm text. A ping is a burst of Morse within\n"
    "                400 Hz of --freq, looked for at --speed; snr_db is its keyed tone at the peak over\n"
    "                the noise in 2500 Hz; its text is read by the ping decoder at its own tone and at\n"
    "                the speed it measures in the ping (1000..20000 lpm, --speed first), speed_lpm;\n"
    "                letters it is unsure of are ~ (--width is not used). --freq must leave room for\n"
    "                the band between 0 Hz and half the rate\n"
    "  --mycall CALL, --tocall CALL\n"
    "                with --pings, also hear the elements of the exchange between CALL (my call)\n"
    "                and CALL (the other station) in the pings by their keying at each ping's speed, and\n"
    "                print after the ping lines one line: \"heard:\" and the elements heard in any\n"
    "                ping or in all of them together, in this order: the other call, my call, the\n"
    "                report's two digits (first 2..5, second 6..9), R (before a report), RRR, 73;\n"
    "                \"heard:\" alone when none was. An element is heard only where its own keying\n"
    "                lies in a ping, never from the rest of a message\n"
    "  --help, -h    show this text\n"
    "  --version     show the version\n"
    "\n"
    "Prints the text as the menu bar shows it. A bad option or an unreadable or invalid file\n"
    "gives a one-line error and exit code 2.";

// The rates the program can record at, and the periods the Options accept.
constexpr int32_t lowestRate = 8000, highestRate = 192000;
// A period of up to 60000 s at the highest rate is 1.152e10 samples, which is why main multiplies
// them in 64 bits.
constexpr int32_t shortestPeriod = 10, longestPeriod = 60000;

// from and to stay unset when not given, because the default end is the file's length, known only
// after loading.
struct Options {
    std::string file;
    int32_t rate = 22050;
    int32_t period = 60;
    DecodeParameters decode;
    std::optional<int32_t> from, to;
    bool elements = false;
    bool pings = false;
    std::optional<std::string> myCall, toCall;
};

// The whole text must be a number: "12x", a leading '+', spaces and values beyond int32 all give
// nullopt. A negative number parses here and is rejected by parse.
std::optional<int32_t> number(std::string_view text) {
    int32_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Fills `o` from the command line; the text of the first fault otherwise.
std::string parse(int argc, char** argv, Options& o) {
    // The decode defaults come from the program's own settings, so a bare command decodes as the
    // program does.
    Settings defaults;
    setDefaultSettingValues(defaults, ".");
    o.decode = {o.rate, defaults.DecodeSpeed, defaults.DecodeFreq, defaults.DecodeWidth};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Checked before each argument is taken as an option or a file.
        answerHelpOrVersion(arg, "pingvale-decode", usage, help);
        if (arg == "--elements" || arg == "--pings") {
            (arg == "--elements" ? o.elements : o.pings) = true;
            continue;
        }
        if (arg == "--mycall" || arg == "--tocall") {
            if (i + 1 >= argc) return std::string(arg) + " needs a call";
            (arg == "--mycall" ? o.myCall : o.toCall) = argv[++i];
            continue;
        }
        // A lone "-" is not an option, so it is taken as the file name.
        if (arg.starts_with("-") && arg.size() > 1) {
            int32_t* target = arg == "--rate"     ? &o.rate
                              : arg == "--period" ? &o.period
                              : arg == "--speed"  ? &o.decode.speed
                              : arg == "--freq"   ? &o.decode.frequency
                              : arg == "--width"  ? &o.decode.width
                                                  : nullptr;
            const bool block = arg == "--from" || arg == "--to";
            if (!target && !block) return "unknown option " + std::string(arg);
            if (i + 1 >= argc) return std::string(arg) + " needs a value";
            // The next argument is always taken as the value, even one starting with "-". For
            // example, "--rate -5" is rejected as negative, not as an unknown option.
            const std::optional<int32_t> v = number(argv[++i]);
            // 0 passes here. For --speed and --width it is rejected after the loop, where every
            // value is known.
            if (!v || *v < 0) return std::string(arg) + " needs a whole number of 0 or more";
            if (target) {
                *target = *v;
            } else {
                (arg == "--from" ? o.from : o.to) = *v;
            }
            continue;
        }
        // A second argument that is not an option is refused rather than replacing the first.
        if (!o.file.empty()) return "only one file can be decoded at a time";
        o.file = arg;
    }
    if (o.file.empty()) return "no file given";
    if (o.rate < lowestRate || o.rate > highestRate) return "--rate must lie within 8000..192000";
    if (o.period < shortestPeriod || o.period > longestPeriod) return "--period must lie within 10..60000";
    if (o.decode.speed <= 0 || o.decode.width <= 0) return "--speed and --width must be above 0";
    if (o.myCall || o.toCall) {
        if (!o.myCall || !o.toCall) return "--mycall and --tocall go together";
        if (!o.pings) return "--mycall and --tocall need --pings";
        // The calls are checked only after both are known to be present and --pings is set.
        if (!exchangeKnown(exchangeCalls(*o.myCall, *o.toCall)))
            return "--mycall and --tocall need two different calls the keyer can send";
    }
    // Set last because --rate may come after the other options.
    o.decode.sampleRate = o.rate;
    return {};
}

// The elements of the exchange the pings carried, as one line.
void printHeard(std::span<const int8_t> samples, const std::vector<Ping>& pings, const Options& o) {
    const ExchangeCalls calls = exchangeCalls(*o.myCall, *o.toCall);
    const ElementMatcher matcher(calls);
    // Noise either side of each ping: the matcher measures it there.
    const int32_t pad = o.rate / 10;
    std::vector<PingEvidence> evidence;
    for (const Ping& p : pings) {
        // The dot length in samples at the ping's measured speed, or at --speed when none was
        // measured. For example, 2000 lpm at 22050 Hz gives 66.15 samples.
        const double dot = o.rate * 6.0 / (p.speed > 0 ? p.speed : o.decode.speed);
        const std::vector<int8_t> stretch = pingStretch(samples, p.start, p.end, pad);
        // The evidence is gathered per ping in ping order, and hearPings then combines all of it.
        evidence.push_back(matcher.evidence({stretch, o.rate, p.toneHz, dot}));
    }
    const std::string heard = heardText(hearPings(matcher, evidence), calls);
    // When nothing was heard, only "heard:" is printed, with no space after it.
    std::printf("heard:%s%s\n", heard.empty() ? "" : " ", heard.c_str());
}

// The block searched as the recording would have been: from its start
// round to its end.
int printPings(const SampleBuffer& b, const Options& o, int32_t from, int32_t to) {
    const PingSearch search{o.rate, o.decode.frequency, o.decode.speed};
    // The search band must fit between 0 Hz and half the rate. When it does not, the frequencies
    // that would fit at this speed and rate are reported.
    if (!searchFits(search)) {
        const FrequencyRange r = searchableFrequencies(o.rate, o.decode.speed);
        std::fprintf(stderr, "pingvale-decode: --pings at this --speed and --rate needs --freq within %d..%d\n",
                     r.low, r.high);
        return usageOrFileError;
    }
    const std::span<const int8_t> samples(b.data.get(), static_cast<size_t>(b.length));
    PingFinder finder(search, b.length);
    // feed returns the pings completed inside the block, and finish adds those still open at its
    // end.
    std::vector<Ping> pings = finder.feed(samples, from, to);
    for (Ping& p : finder.finish(samples)) pings.push_back(std::move(p));
    for (const Ping& p : pings) {
        // Times are printed in whole milliseconds, truncated.
        std::printf("%lld %lld %.1f %.0f %d %s\n", static_cast<long long>(int64_t{p.start} * 1000 / o.rate),
                    static_cast<long long>(int64_t{p.end} * 1000 / o.rate), p.snrDb, p.toneHz, p.speed,
                    p.text.c_str());
    }
    if (o.myCall) printHeard(samples, pings, o);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::string fault = parse(argc, argv, o); !fault.empty()) {
        std::fprintf(stderr, "pingvale-decode: %s\n%s\n", fault.c_str(), usage);
        return usageOrFileError;
    }
    SampleBuffer b;
    // The file is cut at period x rate samples, multiplied in 64 bits.
    if (std::string message = loadSoundFile(o.file, o.rate, int64_t{o.period} * o.rate, b); !message.empty()) {
        // libsndfile's reason stays on the error's one line.
        std::replace(message.begin(), message.end(), '\n', ' ');
        std::fprintf(stderr, "pingvale-decode: %s: %s\n", o.file.c_str(), message.c_str());
        return usageOrFileError;
    }
    const int32_t from = o.from.value_or(0);
    const int32_t to = o.to.value_or(b.length);
    // Only the upper bound is checked here. Negative values were refused by parse, and from above
    // to is allowed.
    if (from > b.length || to > b.length) {
        std::fprintf(stderr, "pingvale-decode: --from and --to must lie within the file's %ld samples\n",
                     static_cast<long>(b.length));
        return usageOrFileError;
    }
    if (o.pings) return printPings(b, o, from, to);
    // The whole buffer in view, the block as given.
    b.zoom = 1;
    b.viewStart = 0;
    b.blockStart = from;
    b.blockEnd = to;
    const DecodeResult r = decodeBuffer(b, o.decode, nullptr);
    // Any status other than Done is reported as a lack of memory and gives exit code 1, apart from
    // the option errors.
    if (r.status != DecodeStatus::Done) {
        std::fprintf(stderr, "pingvale-decode: not enough memory\n");
        return 1;
    }
    std::printf("%s\n", bracketed(r.text).c_str());
    if (o.elements) std::printf("%s\n", r.elements.c_str());
    return 0;
}
