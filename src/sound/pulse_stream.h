#pragma once

#include <atomic>
#include <functional>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// One PulseAudio stream driven by libpulse's own main loop thread, which
// runs the callback itself: one wake-up of this process per period. (A
// blocking client puts a second thread and a hand-over between them into
// every period.) The server connection is kept between streams, so a new
// stream starts without connecting again.
class PulseStream {
public:
    // Shaped like RtAudio's callback, so that both paths share one. A
    // non-zero return stops the stream until the next `start`.
    using Callback = int (*)(void* output, void* input, unsigned frames, double streamTime, unsigned status,
                             void* user);
    // Called on the loop's thread when the stream or the server fails.
    using Failure = std::function<void(const char* reason)>;

    struct Format {
        bool capture = true;
        unsigned rate = 0;
        unsigned channels = 1;
        unsigned periodFrames = 0;  // per callback
        unsigned periods = 1;       // queued at the server (output)
    };

    PulseStream() = default;
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Opens a stream that waits for `start`, as signed 16-bit samples on the
    // default device; empty when it worked, else the server's reason.
    std::string open(const Format& format, Callback callback, void* user, Failure failure);
    std::string start();
    // Cuts the stream at once: what is queued at the server is dropped.
    void close();
    // Cuts an output stream as close does, but it stays, corked, for the
    // next start.
    void stop();

    bool isOpen() const { return stream_ != nullptr; }
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    // How long a call waits for a server that does not answer.
    static constexpr int answerLimitMs = 5000;

private:
    std::string connect();
    void disconnect();
    bool waitUntil(const std::function<bool()>& done);
    std::string contextReason() const;
    void dropStream();  // with the loop locked
    void fillOutput(size_t bytes);
    void takeInput();
    void stopFromLoop();

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, size_t bytes, void* self);
    static void onReadable(pa_stream* stream, size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Format format_;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    Failure failure_;
    std::atomic<bool> running_{false};
};
