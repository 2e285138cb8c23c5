// pingvale-sim: a minute (or more) of meteor-scatter receiver audio with
// pings at known times, to practise catching them and to measure the finder.
#include "meteor_sim.h"

#include "app/program_version.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Exit code for every fault the tool reports, whether in the options or in writing the file;
// success returns 0.
constexpr int usageOrFileError = 2;

const char* const usage =
    "Usage: pingvale-sim OUT.wav --text TEXT [OPTION]...";

// take only checks that a value parses as a number, so a value outside the ranges listed here
// still passes this stage.
const char* const help =
    "Writes an 8-bit mono WAV file that Pingvale opens: TEXT keyed without a break by Pingvale's own\n"
    "keyer, heard only in pings, in white Gaussian noise. A ping rises in 4 ms and decays\n"
    "exponentially; it ends where its SNR has fallen to 0 dB. A band's troubles can be added: fading,\n"
    "a second station, static crashes, a receiver switched on late.\n"
    "\n"
    "  --text TEXT      what the other station sends, up to 89 characters; \"<\" ends it (needed)\n"
    "  --rate HZ        sample rate, 8000..192000 (default 22050)\n"
    "  --seconds S      length of the file, above 0 up to 3600 (default 60)\n"
    "  --speed LPM      Morse speed in letters per minute, 50..20000 (default 2000)\n"
    "  --tone HZ        tone of the keyed text, 100..3000 (default 2000)\n"
    "  --pings N        exactly N pings at random times, at least a second apart,\n"
    "                   0..one per second of the file (default: a Poisson process)\n"
    "  --per-minute R   mean pings per minute of the Poisson process, 0..600 (default 10)\n"
    "  --snr-min DB     lowest peak SNR of a ping, -30..60 (default 0)\n"
    "  --snr-max DB     highest peak SNR of a ping, -30..60 (default 20)\n"
    "  --decay-min MS   shortest decay time constant, 1..10000 (default 20)\n"
    "  --decay-max MS   longest decay time constant, 1..10000 (default 1000)\n"
    "  --offset HZ      each ping's tone lies within TONE +- HZ, 0..1000 (default 100)\n"
    "  --noise SIGMA    noise deviation in 8-bit steps, 0.1..60 (default 10)\n"
    "  --fade-hz HZ     fading inside each ping: two paths of the trail beating at HZ, with holes\n"
    "                   of -10..-19 dB, 0..50 (default 0: none)\n"
    "  --qrm-snr DB     a second station, -30..60: heard all the time at DB (a steady signal), or\n"
    "                   with --qrm-per-minute in pings of its own peaking at up to DB, spread below\n"
    "                   it as --snr-min lies below --snr-max (default: none)\n"
    "  --qrm-offset HZ  its tone from --tone, -1000..1000 (default 300)\n"
    "  --qrm-text TEXT  what it sends, up to 89 characters (default \"QZ5QRM QZ5QRM TEST <\")\n"
    "  --qrm-speed LPM  its speed, 50..20000 (default: --speed)\n"
    "  --qrm-per-minute R  it is heard in pings, R a minute on average, 0..600, their tones within\n"
    "                   its tone +- --offset (default: steady)\n"
    "  --crashes N      static crashes a minute, 0..600: one to five wideband impulses within 20 ms,\n"
    "                   each 3 to 20 times the noise (default 0)\n"
    "  --quiet-ms MS    digital silence before the receiver is heard, from 0 to the file's length;\n"
    "                   pings come after it (default 0)\n"
    "  --seed S         0..18446744073709551615; the same seed gives the same file (default: from the clock)\n"
    "  --truth FILE     also write one line per ping, the second station's too:\n"
    "                   start_ms end_ms peak_snr_db tone_hz\n"
    "  --help, -h       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Peak SNR is the keyed tone's power at the ping's peak over the noise power in 2500 Hz:\n"
    "(A^2/2) / (SIGMA^2 x 2500 / (rate/2)). Samples beyond -128..127 are clipped.\n"
    "Prints the file's length, its number of pings and the seed. A bad value gives a one-line\n"
    "error and exit code 2.";

// The whole text must parse as a T with std::from_chars: "12x" and " 12" give nothing, and so does
// a value beyond T's range. For uint64_t a leading minus fails too, so "-1" is refused.
template <typename T>
std::optional<T> number(std::string_view text) {
    T v{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The simulation's options, plus what main needs beside them: the output path, the optional truth
// file and whether a seed was given.
struct Parsed {
    MeteorSimOptions sim;
    std::string out;
    std::optional<std::string> truth;
    // A separate flag, because every uint64_t value, 0 included, is a valid seed, so the seed
    // field itself cannot mark that none was given.
    bool seedGiven = false;
};

// One option and its value into `p`; the text of its fault otherwise.
std::string take(std::string_view name, std::string_view value, Parsed& p) {
    MeteorSimOptions& o = p.sim;
    // Writes `into` only when the value parses, so a failed value leaves the field's earlier
    // value.
    auto whole = [&](int32_t& into) -> std::string {
        const auto v = number<int32_t>(value);
        if (!v) return std::string(name) + " needs a whole number";
        into = *v;
        return {};
    };
    auto real = [&](double& into) -> std::string {
        const auto v = number<double>(value);
        if (!v) return std::string(name) + " needs a number";
        into = *v;
        return {};
    };
    // The text is stored as given; nothing here checks its length or its "<".
    if (name == "--text") {
        o.text = value;
        return {};
    }
    if (name == "--qrm-text") {
        o.qrmText = value;
        return {};
    }
    // The conditional picks which field gets the parsed value; both options share the number
    // check.
    if (name == "--qrm-snr" || name == "--qrm-per-minute") {
        double v = 0;
        if (std::string fault = real(v); !fault.empty()) return fault;
        (name == "--qrm-snr" ? o.qrmSnrDb : o.qrmPerMinute) = v;
        return {};
    }
    // The field is set only after the value has parsed as a whole number.
    if (name == "--qrm-speed") {
        int32_t v = 0;
        if (std::string fault = whole(v); !fault.empty()) return fault;
        o.qrmSpeed = v;
        return {};
    }
    if (name == "--truth") {
        p.truth = std::string(value);
        return {};
    }
    // Only --seed sets seedGiven, which keeps main from taking a seed from the clock.
    if (name == "--seed") {
        const auto v = number<uint64_t>(value);
        if (!v) return "--seed needs a whole number of 0 or more";
        o.seed = *v;
        p.seedGiven = true;
        return {};
    }
    // An explicit count; how it combines with --per-minute is left to the simulation.
    if (name == "--pings") {
        int32_t n = 0;
        if (std::string fault = whole(n); !fault.empty()) return fault;
        o.pings = n;
        return {};
    }
    // The remaining options map straight onto fields; the first failed value ends parsing, so a
    // half-set field is never used.
    if (name == "--rate") return whole(o.rate);
    if (name == "--speed") return whole(o.speed);
    if (name == "--tone") return whole(o.tone);
    if (name == "--seconds") return real(o.seconds);
    if (name == "--per-minute") return real(o.perMinute);
    if (name == "--snr-min") return real(o.snrMin);
    if (name == "--snr-max") return real(o.snrMax);
    if (name == "--decay-min") return real(o.decayMinMs);
    if (name == "--decay-max") return real(o.decayMaxMs);
    if (name == "--offset") return real(o.offsetHz);
    if (name == "--noise") return real(o.noise);
    if (name == "--fade-hz") return real(o.fadeHz);
    if (name == "--qrm-offset") return real(o.qrmOffsetHz);
    if (name == "--crashes") return real(o.crashesPerMinute);
    if (name == "--quiet-ms") return real(o.quietMs);
    // Any other name, including a single-dash one such as "-x", ends here.
    return "unknown option " + std::string(name);
}

// Any argument longer than "-" that starts with "-" is an option and takes the next argument as
// its value, so "--snr-min -5" works because "-5" is consumed by ++i. A lone "-" becomes OUT.wav.
std::string parse(int argc, char** argv, Parsed& p) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Runs on every argument that is not an option's value, before it is sorted into option or
        // path.
        answerHelpOrVersion(arg, "pingvale-sim", usage, help);
        if (arg.starts_with("-") && arg.size() > 1) {
            if (i + 1 >= argc) return std::string(arg) + " needs a value";
            if (std::string fault = take(arg, argv[++i], p); !fault.empty()) return fault;
            continue;
        }
        // A second path is refused rather than replacing the first.
        if (!p.out.empty()) return "only one OUT.wav is expected";
        p.out = arg;
    }
    if (p.out.empty()) return "no OUT.wav given";
    // Range and cross checks come last, after every option is stored, so they see the final values
    // whatever order the options came in.
    return checkOptions(p.sim);
}

}  // namespace

int main(int argc, char** argv) {
    Parsed p;
    if (const std::string fault = parse(argc, argv, p); !fault.empty()) {
        std::fprintf(stderr, "pingvale-sim: %s (see --help)\n", fault.c_str());
        return usageOrFileError;
    }
    // The clock's tick count since the epoch is the seed; it is printed at the end, so the same
    // file can be made again with --seed.
    if (!p.seedGiven) {
        p.sim.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    std::vector<SimulatedPing> pings;
    // An absent --truth becomes an empty optional, so no truth file is written.
    const std::optional<std::filesystem::path> truth =
        p.truth ? std::optional<std::filesystem::path>(*p.truth) : std::nullopt;
    // writeSimulation fills `pings` with every ping placed, the second station's included.
    if (const std::string fault = writeSimulation(p.sim, p.out, truth, &pings); !fault.empty()) {
        std::fprintf(stderr, "pingvale-sim: %s\n", fault.c_str());
        return usageOrFileError;
    }
    // A nonzero station marks a ping of the second station; the rest belong to the keyed text's
    // station.
    const auto second = std::count_if(pings.begin(), pings.end(), [](const SimulatedPing& s) { return s.station != 0; });
    std::string ofSecond;
    if (second > 0) ofSecond = " and " + std::to_string(second) + " of the second station";
    // Prints the main station's pings apart from the second station's, and the seed that was used.
    std::printf("%s: %g s at %d Hz, %zu pings%s, seed %llu\n", p.out.c_str(), p.sim.seconds, p.sim.rate,
                pings.size() - static_cast<size_t>(second), ofSecond.c_str(), static_cast<unsigned long long>(p.sim.seed));
    return 0;
}
