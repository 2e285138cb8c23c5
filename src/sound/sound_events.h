#pragma once

#include <string>

// What the workers tell the window. Called on a worker thread; the window
// posts the work to its own thread and never makes the worker wait.
class SoundEvents {
public:
    virtual ~SoundEvents() = default;

    // The recording ended without a stop command: the Main Buffer is full,
    // or the capture could not start. The Record button goes back up.
    virtual void recordingEnded() = 0;
    // Playback ended after an output error. Play and Pick go back up.
    virtual void playbackEnded() = 0;
    // Sending ended after an output error. Send and Tune go back up.
    virtual void transmitEnded() {}
    // An "Error" message box for the operator; `reason` is the system's own
    // explanation, empty when there is none.
    virtual void workerFailed(const std::string& text, const std::string& reason) = 0;
};
