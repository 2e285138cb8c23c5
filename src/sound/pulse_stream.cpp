/*
 * Wraps one libpulse record or playback stream on a threaded main loop whose thread calls back
 * into this object. `open` connects, reusing a context that is still ready, creates the stream
 * corked and waits up to `answerLimitMs` for it to become ready. `start` primes an output and
 * uncorks; `stop` corks and flushes; `close` drops the stream but keeps the connection. Outside
 * calls take the loop's lock, while callbacks run on the loop's thread with it held. `running_` is
 * the flag both sides read before calling the user callback.
 */
#include "sound/pulse_stream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Holds the loop's lock for a scope (the loop's own thread holds it while it
// runs a callback).
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

bool contextDead(pa_context_state_t s) { return s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED; }
bool streamDead(pa_stream_state_t s) { return s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED; }

void signalLoop(void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

}  // namespace

PulseStream::~PulseStream() {
    close();
    disconnect();
}

std::string PulseStream::contextReason() const {
    return pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED);
}

// Waits, with the loop locked, until `done` or the answer limit.
bool PulseStream::waitUntil(const std::function<bool()>& done) {
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } deadline{loop_};
    // The caller must hold the loop's lock, which pa_threaded_mainloop_wait releases while asleep.
    // A timer on the loop sets `passed` and signals at the deadline, so the wait ends after
    // answerLimitMs even when no state callback fires.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(answerLimitMs) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* d) {
            auto* dl = static_cast<Deadline*>(d);
            dl->passed = true;
            signalLoop(dl->loop);
        },
        &deadline);
    while (!done() && !deadline.passed) pa_threaded_mainloop_wait(loop_);
    api->time_free(timer);
    return done();
}

// A connection that broke since the last stream is made anew. The loop's
// thread changes the context's state, so it is read with the loop locked.
std::string PulseStream::connect() {
    if (loop_ && context_) {
        LoopLock lock(loop_);
        if (pa_context_get_state(context_) == PA_CONTEXT_READY) return {};
    }
    disconnect();
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
        disconnect();
        return "cannot start the PulseAudio client thread";
    }
    LoopLock lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Pingvale");
    if (!context_) return "cannot make a PulseAudio context";
    pa_context_set_state_callback(context_, &PulseStream::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return contextReason();
    const bool ready = waitUntil([this] {
        const pa_context_state_t s = pa_context_get_state(context_);
        return s == PA_CONTEXT_READY || contextDead(s);
    });
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) return {};
    // A context that reached FAILED or TERMINATED yields its own error; one that never answered
    // within the limit yields the timeout text.
    return ready ? contextReason() : "the sound server does not answer";
}

void PulseStream::disconnect() {
    if (loop_) {
        {
            LoopLock lock(loop_);
            if (context_) {
                // The state callback is cleared first, so tearing the context down does not call
                // back into this object.
                pa_context_set_state_callback(context_, nullptr, nullptr);
                pa_context_disconnect(context_);
                pa_context_unref(context_);
                context_ = nullptr;
            }
        }
        // The lock was released by the closing brace above, because the loop thread must be
        // stopped with the lock not held.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

std::string PulseStream::open(const Format& format, Callback callback, void* user, Failure failure) {
    close();
    if (const std::string why = connect(); !why.empty()) return why;
    LoopLock lock(loop_);
    format_ = format;
    callback_ = callback;
    user_ = user;
    failure_ = std::move(failure);
    const pa_sample_spec spec{PA_SAMPLE_S16LE, format.rate, static_cast<uint8_t>(format.channels)};
    stream_ = pa_stream_new(context_, "Pingvale", &spec, nullptr);
    if (!stream_) return contextReason();
    pa_stream_set_state_callback(stream_, &PulseStream::onStreamState, this);
    // Bytes per period: for example, 160 frames of 2 channels give 160 * 2 * 2 = 640 bytes.
    const auto period = static_cast<uint32_t>(format.periodFrames * format.channels * sizeof(int16_t));
    constexpr uint32_t serverChooses = static_cast<uint32_t>(-1);
    // No timing updates: nothing here reads the stream's latency, and each
    // update is another round trip to the server.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    int result = 0;
    if (format.capture) {
        // For capture only fragsize is set, asking the server for reads of one period.
        const pa_buffer_attr attr{serverChooses, serverChooses, serverChooses, serverChooses, period};
        pa_stream_set_read_callback(stream_, &PulseStream::onReadable, this);
        result = pa_stream_connect_record(stream_, nullptr, &attr, flags);
    } else {
        // For output the target length covers all periods (640 bytes times 3 periods gives 1920),
        // and minreq is one period.
        const pa_buffer_attr attr{serverChooses, period * format.periods, serverChooses, period, serverChooses};
        pa_stream_set_write_callback(stream_, &PulseStream::onWritable, this);
        result = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr);
    }
    const bool answered = result == 0 && waitUntil([this] {
        const pa_stream_state_t s = pa_stream_get_state(stream_);
        return s == PA_STREAM_READY || streamDead(s);
    });
    if (answered && pa_stream_get_state(stream_) == PA_STREAM_READY) return {};
    // A timeout gets the fixed text; a refused connect or a stream that died gets the context's
    // error. The stream is dropped either way, so isOpen stays false.
    const std::string why = result == 0 && !answered ? "the sound server does not answer" : contextReason();
    dropStream();
    return why;
}

std::string PulseStream::start() {
    if (!stream_) return "the stream is not open";
    LoopLock lock(loop_);
    // Set before priming, since fillOutput writes only while running.
    running_.store(true, std::memory_order_release);
    // What the server asked for while the stream waited is filled first, so
    // that it plays from the start.
    if (!format_.capture) {
        const size_t wanted = pa_stream_writable_size(stream_);
        // (size_t)-1 is libpulse's error return. The request that onWritable left unanswered while
        // stopped is answered here.
        if (wanted != static_cast<size_t>(-1) && wanted > 0) fillOutput(wanted);
    }
    pa_operation* uncork = pa_stream_cork(stream_, 0, nullptr, nullptr);
    if (!uncork) {
        running_.store(false, std::memory_order_release);
        return contextReason();
    }
    pa_operation_unref(uncork);
    return {};
}

void PulseStream::stop() {
    if (!stream_) return;
    LoopLock lock(loop_);
    // Cleared first so onWritable stops filling; the flush then drops what the server had queued.
    running_.store(false, std::memory_order_release);
    if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
    if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(flush);
}

void PulseStream::close() {
    if (!loop_) return;
    LoopLock lock(loop_);
    dropStream();
}

void PulseStream::dropStream() {
    running_.store(false, std::memory_order_release);
    if (!stream_) return;
    // All callbacks are detached before disconnecting, so none can reach this object once the
    // stream is gone.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

// The callback asked to stop: the stream is corked until the next start.
void PulseStream::stopFromLoop() {
    running_.store(false, std::memory_order_release);
    // Runs on the loop's thread or inside start, both of which already hold the loop's lock, so it
    // takes none.
    if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
}

void PulseStream::fillOutput(size_t bytes) {
    const size_t frameBytes = format_.channels * sizeof(int16_t);
    // Works in whole frames. With 2 channels a frame is 4 bytes, so if the server takes a request
    // of 1002 bytes at once, 250 frames are written and 2 bytes stay unanswered.
    while (bytes >= frameBytes && isRunning()) {
        void* data = nullptr;
        size_t size = bytes;
        // begin_write may hand back a smaller buffer than asked for; `size` then holds what fits,
        // and the loop comes round for the rest.
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        const auto frames = static_cast<unsigned>(size / frameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        const int stop = callback_(data, nullptr, frames, 0.0, 0, user_);
        // What the callback produced is written even when it asked to stop, so its last samples
        // still play.
        if (pa_stream_write(stream_, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= frames * frameBytes;
        if (stop != 0) stopFromLoop();
    }
}

void PulseStream::takeInput() {
    // A hole in the recording (the server lost samples) reaches the
    // callback as silence, so the count of samples stays true.
    static constexpr std::array<int16_t, 1024> silence{};
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        // A null `data` with a nonzero size is a hole; zero bytes means there was nothing to peek,
        // which ends the loop.
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) return;
        if (isRunning()) {
            // Counted in 16-bit samples: a hole of 3000 bytes reaches the callback as 1024 and
            // then 476 silent samples, while real data goes over in one call.
            size_t left = bytes / sizeof(int16_t);
            while (left > 0 && isRunning()) {
                const size_t frames = data ? left : std::min(left, silence.size());
                const void* from = data ? data : silence.data();
                if (callback_(nullptr, const_cast<void*>(from), static_cast<unsigned>(frames), 0.0, 0, user_) != 0)
                    stopFromLoop();
                left -= frames;
            }
        }
        // Dropped even when not running, so samples that arrive while stopped are discarded rather
        // than left in the server's buffer.
        pa_stream_drop(stream_);
    }
}

void PulseStream::onContextState(pa_context* context, void* self) {
    auto* s = static_cast<PulseStream*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    // Reported only while a stream exists; a context that dies during connect is answered through
    // waitUntil instead.
    if (contextDead(state) && s->stream_ && s->failure_) {
        s->running_.store(false, std::memory_order_release);
        s->failure_(pa_strerror(pa_context_errno(context)));
    }
    // Signalled in every state, so a waitUntil on another thread rechecks its condition.
    signalLoop(s->loop_);
}

void PulseStream::onStreamState(pa_stream* stream, void* self) {
    auto* s = static_cast<PulseStream*>(self);
    if (streamDead(pa_stream_get_state(stream)) && s->failure_) {
        s->running_.store(false, std::memory_order_release);
        s->failure_(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
    }
    signalLoop(s->loop_);
}

void PulseStream::onWritable(pa_stream*, size_t bytes, void* self) {
    auto* s = static_cast<PulseStream*>(self);
    // While stopped the request is left unanswered; start fills whatever is then writable.
    if (s->isRunning()) s->fillOutput(bytes);
}

void PulseStream::onReadable(pa_stream*, size_t, void* self) { static_cast<PulseStream*>(self)->takeInput(); }
