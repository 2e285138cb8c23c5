#pragma once

// The phase of a ping's marks. A transmitter keys either a running
// oscillator (every mark at one phase) or a tone that starts anew at each
// key-down, as this program's keyer does (each mark's phase then follows
// from when it starts); the meteor trail keeps the phase for tens of
// milliseconds at least. Where the marks already found agree on a phase,
// each possible mark is weighed against the phase its neighbours give, not
// against any phase: worth a few dB on a weak ping.

#include <complex>
#include <cstdint>
#include <vector>

// A mark the last reading found: its first slot and its length (1 or 3).
struct MarkSpan {
    int32_t first = 0;
    int32_t length = 1;
};

struct MarkPhase {
    bool coherent = false;      // the marks agree on a phase: the rest is used
    bool restarts = false;      // the tone starts anew at each key-down
    double offsetHz = 0;        // what the tone is off from the one mixed down from
    double agreement = 0;       // 0 (random phases) .. 1 (one phase)
    // Per slot: the phase evidence of the found marks beginning within
    // `reach` slots of it; that of the found mark beginning there (taken out
    // again when that mark itself is weighed) and its length; and what a
    // mark beginning there is turned by to the common phase.
    std::vector<std::complex<double>> around;
    std::vector<std::complex<double>> own;
    std::vector<int32_t> ownLength;
    std::vector<std::complex<double>> turn;  // at the middle of slot k
    double offsetPerSlot = 0;                  // radians the offset turns in a slot
};

struct SlotGeometry {
    double firstEdge = 0;  // sample index of slot 0's start
    double dot = 0;        // samples per slot
    int32_t sampleRate = 0;
    double toneHz = 0;     // the tone mixed down from
};

// From the slot sums, the mark amplitudes per slot, the noise power per
// slot and the marks found; `reach` slots each side give a mark's phase.
MarkPhase markPhase(const std::vector<std::complex<double>>& y, const std::vector<double>& amplitude, double noise,
                    const std::vector<MarkSpan>& marks, const SlotGeometry& g, int32_t reach);

// The evidence of a mark over slots first..first+length-1 (sum `y` turned
// as the phase says, summed amplitude `a`) against space, with what is known
// of its phase.
double phasedMarkEvidence(const MarkPhase& p, int32_t first, int32_t length, std::complex<double> y, double a,
                          double noise);

// ln I0(x), the Bessel function of a phase that is not known.
double logBesselI0(double x);
