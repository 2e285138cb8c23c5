// The only file that knows RtAudio. RtAudio chooses the API and names the
// device; on PulseAudio the stream itself is a PulseStream, which costs a
// third of the wake-ups of RtAudio's blocking client. Samples travel as signed
// 16-bit on the device side (8-bit streams stall in RtAudio's PulseAudio
// input) and are converted to and from the rings' unsigned 8-bit in the
// callbacks, which both paths share. Capture and output are two streams on
// two RtAudio objects, so half duplex opens only the direction in use.
#include "sound/rtaudio_backend.h"

#include "sound/device_periods.h"
#include "sound/pulse_stream.h"
#include "sound/rate_guard.h"
#include "sound/time_limited_audio.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool isCapture(SoundPair pair) { return pair == SoundPair::Capture; }

// Device calls of every backend in the process, one at a time: RtAudio's
// PulseAudio device listing keeps its state in globals, and two listings at
// once (two stations in one test, or two workers starting their streams)
// never return. Never taken by a callback.
std::mutex& deviceCalls() {
    static std::mutex calls;
    return calls;
}

// Where the rings of one stream go: a failure of the stream fails them all.
struct StreamRings {
    CaptureRing* capture = nullptr;
    OutputRing* outputs[2] = {nullptr, nullptr};
    // PulseAudio warns only when a read or write fails; ALSA warns at every
    // recovered overrun too, and a lost ALSA device is caught by its rate.
    bool warningsFail = true;

    void fail(const char* reason) const {
        if (capture) capture->fail(reason);
        for (OutputRing* r : outputs) {
            if (r) r->fail(reason);
        }
    }
    bool failed() const {
        if (capture && capture->failed()) return true;
        for (OutputRing* r : outputs) {
            if (r && r->failed()) return true;
        }
        return false;
    }
    std::string reason() const {
        if (capture) return capture->failureReason();
        return outputs[0] ? outputs[0]->failureReason() : std::string();
    }
    void clear() const {
        if (capture) capture->clearFailure();
        for (OutputRing* r : outputs) {
            if (r) r->clearFailure();
        }
    }
};

// RtAudio's error callback carries no user pointer, so each thread that runs
// a stream (its callback thread, or a device call) names the stream here.
thread_local const StreamRings* reportingStream = nullptr;

void onStreamError(RtAudioError::Type type, const std::string& text) {
    if (type == RtAudioError::DEBUG_WARNING || !reportingStream) return;
    if (type == RtAudioError::WARNING && !reportingStream->warningsFail) return;
    reportingStream->fail(text.c_str());
}

// Names `rings` as the stream whose errors this thread reports, for a scope.
class ReportingTo {
public:
    explicit ReportingTo(const StreamRings& rings) : previous_(reportingStream) { reportingStream = &rings; }
    ~ReportingTo() { reportingStream = previous_; }
    ReportingTo(const ReportingTo&) = delete;
    ReportingTo& operator=(const ReportingTo&) = delete;

private:
    const StreamRings* previous_;
};

// The default device of one direction on one API; empty reason when found.
struct DeviceChoice {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::string reason;
};

std::string pulseServerReason(bool capture, int32_t rate = 8000) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 1};
    // Short buffers: a probe asking for the default seconds of latency
    // makes the server's next capture start late.
    const auto bytes = static_cast<uint32_t>(rate / 50 * 2);
    const pa_buffer_attr attr{static_cast<uint32_t>(-1), bytes, static_cast<uint32_t>(-1),
                              static_cast<uint32_t>(-1), bytes};
    int error = 0;
    pa_simple* probe = pa_simple_new(nullptr, "Pingvale", capture ? PA_STREAM_RECORD : PA_STREAM_PLAYBACK,
                                     nullptr, "probe", &spec, nullptr, &attr, &error);
    if (!probe) return pa_strerror(error);
    pa_simple_free(probe);
    return {};
}

bool pulseRecordWorks(int32_t rate) { return pulseServerReason(true, rate).empty(); }

bool hasDefaultDevice(RtAudio& audio, bool capture) {
    try {
        if (audio.getDeviceCount() == 0) return false;
        const unsigned id = capture ? audio.getDefaultInputDevice() : audio.getDefaultOutputDevice();
        const RtAudio::DeviceInfo info = audio.getDeviceInfo(id);
        return capture ? info.inputChannels > 0 : info.outputChannels > 0;
    } catch (const RtAudioError&) {
        return false;
    }
}

DeviceChoice chooseApi(bool capture) {
    const char* what = capture ? "capture" : "playback";
    DeviceChoice choice;
    const std::string pulse = pulseServerReason(capture);
    if (pulse.empty()) {
        RtAudio audio(RtAudio::LINUX_PULSE);
        audio.showWarnings(false);
        if (hasDefaultDevice(audio, capture)) {
            choice.api = RtAudio::LINUX_PULSE;
            return choice;
        }
        choice.reason = std::string("PulseAudio: no ") + what + " device";
    } else {
        choice.reason = "PulseAudio: " + pulse;
    }
    RtAudio alsa(RtAudio::LINUX_ALSA);
    alsa.showWarnings(false);
    if (hasDefaultDevice(alsa, capture)) {
        choice.api = RtAudio::LINUX_ALSA;
        choice.reason.clear();
        return choice;
    }
    choice.reason += std::string("; ALSA: no ") + what + " device";
    return choice;
}

// The device's rate for the program's: the same when the device takes it,
// else the smallest whole multiple it takes (samples are repeated or averaged).
unsigned deviceRateFor(RtAudio& audio, unsigned device, int32_t rate) {
    const auto r = static_cast<unsigned>(rate);
    std::vector<unsigned> rates;
    try {
        rates = audio.getDeviceInfo(device).sampleRates;
    } catch (const RtAudioError&) {
    }
    if (rates.empty() || std::find(rates.begin(), rates.end(), r) != rates.end()) return r;
    for (unsigned k = 2; k <= 12; ++k) {
        if (std::find(rates.begin(), rates.end(), r * k) != rates.end()) return r * k;
    }
    return r;
}

class RtAudioBackend : public AudioBackend {
public:
    RtAudioBackend() {
        snd_lib_error_set_handler(ignoreAlsaError);
        input_.rings.capture = &capture_;
        output_.rings.outputs[0] = &playback_;
        output_.rings.outputs[1] = &transmit_;
    }
    ~RtAudioBackend() override {
        for (SoundPair p : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit}) releaseDevice(p);
    }

    DeviceResult probeDevice(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        const DeviceChoice c = chooseApi(isCapture(pair));
        return c.reason.empty() ? DeviceResult{} : DeviceResult::failure(c.reason);
    }

    bool probeCaptureRate(int32_t rate) override {
        std::lock_guard lock(deviceCalls());
        if (!input_.audio) return false;
        // The server is asked directly: a trial RtAudio stream cannot be
        // given short buffers and delays the next capture by seconds.
        if (input_.api == RtAudio::LINUX_PULSE) return pulseRecordWorks(rate);
        Stream trial;
        trial.api = input_.api;
        try {
            trial.audio = std::make_unique<RtAudio>(input_.api);
        } catch (const RtAudioError&) {
            return false;
        }
        trial.audio->showWarnings(false);
        const bool ok = openStream(trial, true, rate).ok;
        closeStream(trial);
        return ok;
    }

    DeviceResult createDevice(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        Stream& s = streamFor(pair);
        dropIfFailed(s);
        const DeviceResult r = makeAudio(s, isCapture(pair));
        if (r.ok) devices_[index(pair)] = true;
        return r;
    }

    DeviceResult createBuffer(SoundPair pair, int32_t rate) override {
        std::lock_guard lock(deviceCalls());
        if (!devices_[index(pair)]) return DeviceResult::failure("no device");
        Stream& s = streamFor(pair);
        // A stream that died is opened afresh, on a device chosen afresh.
        dropIfFailed(s);
        if (const DeviceResult r = makeAudio(s, isCapture(pair)); !r.ok) return r;
        if (s.open && s.rate != rate) {
            if (othersUsing(pair)) return DeviceResult::failure("the output runs at another rate");
            closeStream(s);
        }
        // The capture stream is opened here and only started by the first
        // command (an RtAudio stream closed before its first period came
        // waits for that period, which a sound server that has just started
        // delivers only after seconds; a PulseStream waits corked and costs
        // nothing). So is an output PulseStream, which then stays while the
        // buffer does (see stopStream). An RtAudio output stream is opened
        // and started in one call by the first command: one opened ahead and
        // started later by a worker may, after the sound server was stopped
        // and resumed, take a few periods and then never be asked for more.
        if (!s.open && (isCapture(pair) || onPulse(s))) {
            const DeviceResult r = openStream(s, isCapture(pair), rate);
            if (!r.ok) return r;
        }
        if (!s.open) s.rate = rate;
        buffers_[index(pair)] = true;
        if (isCapture(pair)) {
            capture_.setAttached(true);
        } else {
            outputRing(pair).setAttached(true);
        }
        return {};
    }

    void releaseBuffer(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        releaseBufferLocked(pair);
    }

    // A stopped stream is closed, not paused: a paused RtAudio record stream
    // goes on filling the server's buffer, and its next reads would hand
    // stale seconds to the recording. The device (RtAudio object, and on
    // PulseAudio the server connection) stays.
    DeviceResult startStream(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        if (!buffers_[index(pair)]) return {};  // nothing to start: the ring's lock reports it
        inUse_[index(pair)] = true;
        Stream& s = streamFor(pair);
        if (!s.audio) return DeviceResult::failure("no device");
        DeviceResult r;
        if (!s.open) r = openStream(s, isCapture(pair), s.rate);
        if (r.ok && !streamRunning(s)) r = runStream(s, isCapture(pair));
        if (!r.ok) s.rings.fail(r.reason.c_str());
        return r;
    }

    // An output PulseStream is only corked and emptied: a sink renders as
    // far ahead as its streams' latencies allow (a null sink two seconds
    // when no stream asks for less), and a stream that joins it anew may
    // wait behind all of that. Corked, the stream keeps its latency asked
    // for and moves nothing.
    void stopStream(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        inUse_[index(pair)] = false;
        if (!buffers_[index(pair)] || othersUsing(pair, false, true)) return;
        Stream& s = streamFor(pair);
        if (!isCapture(pair) && onPulse(s) && s.pulse) {
            s.pulse->stop();
            return;
        }
        closeStream(s);
    }

    void releaseDevice(SoundPair pair) override {
        std::lock_guard lock(deviceCalls());
        releaseBufferLocked(pair);
        devices_[index(pair)] = false;
        Stream& s = streamFor(pair);
        if (!othersUsing(pair, true)) {
            closeStream(s);
            s.pulse.reset();
            s.audio.reset();
        }
    }

    bool deviceExists(SoundPair pair) const override { return devices_[index(pair)]; }

private:
    struct Stream {
        RtAudio::Api api = RtAudio::UNSPECIFIED;
        std::unique_ptr<RtAudio> audio;
        // The stream itself on PulseAudio; RtAudio still names the device.
        std::unique_ptr<PulseStream> pulse;
        bool open = false;
        int32_t rate = 0;
        unsigned deviceRate = 0;
        unsigned ratio = 1;  // device frames per program sample
        StreamRings rings;
        // Set while the stream is being closed: its callback stops it from
        // its own thread, which holds the stream's lock between callbacks.
        std::atomic<bool> closing{false};
    };

    static size_t index(SoundPair pair) { return static_cast<size_t>(pair); }
    static bool onPulse(const Stream& s) { return s.api == RtAudio::LINUX_PULSE; }
    static bool streamRunning(const Stream& s) {
        return onPulse(s) ? s.pulse && s.pulse->isRunning() : s.audio->isStreamRunning();
    }
    Stream& streamFor(SoundPair pair) { return isCapture(pair) ? input_ : output_; }

    // The other output pair still holds the shared output (its buffer, its
    // device when `devices` is set, or its running stream when `streams` is).
    bool othersUsing(SoundPair pair, bool devices = false, bool streams = false) const {
        if (isCapture(pair)) return false;
        const SoundPair other = pair == SoundPair::Playback ? SoundPair::Transmit : SoundPair::Playback;
        if (streams) return inUse_[index(other)];
        return devices ? devices_[index(other)] : buffers_[index(other)];
    }

    DeviceResult makeAudio(Stream& s, bool capture) {
        if (s.audio) return {};
        const DeviceChoice c = chooseApi(capture);
        if (!c.reason.empty()) return DeviceResult::failure(c.reason);
        try {
            s.api = c.api;
            s.audio = std::make_unique<RtAudio>(c.api);
            s.audio->showWarnings(false);
        } catch (const RtAudioError& e) {
            s.audio.reset();
            return DeviceResult::failure(e.getMessage());
        }
        return {};
    }

    // Closes a failed stream and lets its RtAudio object go; the rings stay
    // failed until their buffers are made again.
    void dropIfFailed(Stream& s) {
        if (!s.audio || !s.rings.failed()) return;
        closeStream(s);
        s.pulse.reset();
        s.audio.reset();
    }

    void releaseBufferLocked(SoundPair pair) {
        inUse_[index(pair)] = false;
        if (!buffers_[index(pair)]) return;
        buffers_[index(pair)] = false;
        if (isCapture(pair)) {
            capture_.setAttached(false);
        } else {
            outputRing(pair).stop();
            outputRing(pair).setAttached(false);
        }
        if (!othersUsing(pair)) closeStream(streamFor(pair));
    }

    // Opens a stream whose thread waits for `runStream`.
    DeviceResult openStream(Stream& s, bool capture, int32_t rate) {
        const ReportingTo reporting(s.rings);
        try {
            RtAudio& audio = *s.audio;
            RtAudio::StreamParameters params;
            params.deviceId = capture ? audio.getDefaultInputDevice() : audio.getDefaultOutputDevice();
            params.nChannels = capture ? 1 : 2;
            const unsigned deviceRate = deviceRateFor(audio, params.deviceId, rate);
            const unsigned ratio = std::max(1u, deviceRate / static_cast<unsigned>(rate));
            unsigned frames = capture ? capturePeriodFrames(static_cast<unsigned>(rate), ratio)
                                      : outputPeriodFrames(deviceRate);
            s.rate = rate;
            s.deviceRate = deviceRate;
            s.ratio = ratio;
            if (onPulse(s)) return openPulseStream(s, capture, params.nChannels, frames);
            RtAudio::StreamOptions options;
            options.streamName = "Pingvale";
            // Without a buffer count the PulseAudio output asks for two seconds of latency.
            options.numberOfBuffers = outputPeriods;
            if (capture) {
                audio.openStream(nullptr, &params, RTAUDIO_SINT16, deviceRate, &frames,
                                 &RtAudioBackend::onInput, this, &options, &onStreamError);
            } else {
                audio.openStream(&params, nullptr, RTAUDIO_SINT16, deviceRate, &frames,
                                 &RtAudioBackend::onOutput, this, &options, &onStreamError);
            }
            s.open = true;
            return {};
        } catch (const RtAudioError& e) {
            closeStream(s);
            return DeviceResult::failure(e.getMessage());
        }
    }

    DeviceResult openPulseStream(Stream& s, bool capture, unsigned channels, unsigned frames) {
        if (!s.pulse) s.pulse = std::make_unique<PulseStream>();
        const PulseStream::Format format{capture, s.deviceRate, channels, frames, outputPeriods};
        const std::string why =
            s.pulse->open(format, capture ? &RtAudioBackend::onInput : &RtAudioBackend::onOutput, this,
                          [rings = &s.rings](const char* reason) { rings->fail(reason); });
        if (!why.empty()) return DeviceResult::failure(why);
        s.open = true;
        return {};
    }

    DeviceResult runStream(Stream& s, bool capture) {
        const ReportingTo reporting(s.rings);
        // Set while no callback of this direction runs: the stream's thread
        // waits for the start. The callback reads `closing` first, so it is
        // stored last.
        s.rings.warningsFail = s.api == RtAudio::LINUX_PULSE;
        if (capture) {
            inputRatio_ = s.ratio;
            inputSum_ = 0;
            inputCount_ = 0;
            inputGuard_.start(s.deviceRate, RateGuard::Clock::now());
        } else {
            outputRatio_ = s.ratio;
            repeatLeft_ = 0;
            mixedNext_ = mixedCount_ = 0;
            outputGuard_.start(s.deviceRate, RateGuard::Clock::now());
        }
        s.rings.clear();
        s.closing = false;
        if (onPulse(s)) {
            const std::string why = s.pulse->start();
            if (why.empty()) return {};
            closeStream(s);
            return DeviceResult::failure(why);
        }
        try {
            s.audio->startStream();
        } catch (const RtAudioError& e) {
            closeStream(s);
            return DeviceResult::failure(e.getMessage());
        }
        if (s.rings.failed()) {
            const std::string why = s.rings.reason();
            closeStream(s);
            return DeviceResult::failure(why);
        }
        return {};
    }

    // A stop from outside waits for the stream's lock, which RtAudio's
    // thread holds while a write waits for room, and may not get
    // it for seconds; stopped by its own callback, the stream sleeps at once.
    // The stream is then cut, not drained.
    static void stopFromCallback(Stream& s) {
        if (!s.audio->isStreamRunning()) return;
        s.closing = true;
        for (int i = 0; i < 50 && s.audio->isStreamRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    void closeStream(Stream& s) {
        if (s.pulse) s.pulse->close();
        s.open = false;
        if (!s.audio || onPulse(s)) return;
        const ReportingTo reporting(s.rings);
        try {
            stopFromCallback(s);
            if (s.audio->isStreamRunning()) s.audio->abortStream();
            if (s.audio->isStreamOpen()) s.audio->closeStream();
        } catch (const RtAudioError&) {
        }
        s.open = false;
    }

    // Audio callbacks: no locks, no allocation; fixed scratch space only.
    // Both return 2 (abort: the stream's thread then sleeps) once the stream failed.
    static int onInput(void*, void* input, unsigned frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<RtAudioBackend*>(user);
        reportingStream = &self->input_.rings;
        if (self->capture_.failed() || self->input_.closing) return 2;
        if (self->inputGuard_.exceeded(frames, RateGuard::Clock::now())) {
            self->capture_.fail("the sound device delivers samples far faster than its clock");
            return 2;
        }
        const auto* in = static_cast<const int16_t*>(input);
        const unsigned ratio = self->inputRatio_;
        unsigned made = 0;
        for (unsigned i = 0; i < frames; ++i) {
            self->inputSum_ += in[i];
            if (++self->inputCount_ < ratio) continue;
            const int32_t mean = self->inputSum_ / static_cast<int32_t>(ratio);
            self->inputSum_ = 0;
            self->inputCount_ = 0;
            self->inputScratch_[made++] = static_cast<uint8_t>((mean + 32768) >> 8);
            if (made == maxDeviceChunk) {
                self->capture_.deliver(self->inputScratch_.data(), static_cast<int32_t>(made));
                made = 0;
            }
        }
        if (made) self->capture_.deliver(self->inputScratch_.data(), static_cast<int32_t>(made));
        return 0;
    }

    static int onOutput(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<RtAudioBackend*>(user);
        auto* out = static_cast<int16_t*>(output);
        reportingStream = &self->output_.rings;
        const bool ended = self->output_.rings.failed() || self->output_.closing;
        if (!ended && self->outputGuard_.exceeded(frames, RateGuard::Clock::now()))
            self->output_.rings.fail("the sound device takes samples far faster than its clock");
        if (ended || self->output_.rings.failed()) {
            std::fill(out, out + 2 * frames, int16_t{0});
            return 2;
        }
        const unsigned ratio = self->outputRatio_;
        for (unsigned i = 0; i < frames; ++i) {
            if (self->repeatLeft_ == 0) {
                if (self->mixedNext_ == self->mixedCount_) {
                    const unsigned wanted = (frames - i + ratio - 1) / ratio;
                    self->mixedCount_ = std::min(wanted, maxDeviceChunk);
                    self->mixedNext_ = 0;
                    mixOutput(self->playback_, self->transmit_, self->mixed_.data(),
                              static_cast<int32_t>(self->mixedCount_), self->mixScratch_.data());
                }
                self->current_[0] = self->mixed_[2 * self->mixedNext_];
                self->current_[1] = self->mixed_[2 * self->mixedNext_ + 1];
                ++self->mixedNext_;
                self->repeatLeft_ = ratio;
            }
            out[2 * i] = self->current_[0];
            out[2 * i + 1] = self->current_[1];
            --self->repeatLeft_;
        }
        return 0;
    }

    Stream input_;
    Stream output_;
    std::array<std::atomic<bool>, 3> devices_{};
    std::array<std::atomic<bool>, 3> buffers_{};
    std::array<bool, 3> inUse_{};  // a worker runs on the pair's stream; under deviceCalls()

    // Callback state, touched only by the stream's own thread.
    unsigned inputRatio_ = 1;
    int32_t inputSum_ = 0;
    unsigned inputCount_ = 0;
    RateGuard inputGuard_;
    std::array<uint8_t, maxDeviceChunk> inputScratch_{};
    unsigned outputRatio_ = 1;
    RateGuard outputGuard_;
    unsigned repeatLeft_ = 0;
    unsigned mixedNext_ = 0;
    unsigned mixedCount_ = 0;
    int16_t current_[2] = {0, 0};
    std::array<int16_t, 2 * maxDeviceChunk> mixed_{};
    std::array<uint8_t, 2 * maxDeviceChunk> mixScratch_{};
};

}  // namespace

std::unique_ptr<AudioBackend> makeRtAudioBackend() {
    return std::make_unique<TimeLimitedAudio>(std::make_shared<RtAudioBackend>());
}
