/*
 * Holds the lock-free exchange between the sound device and the workers. StreamFailure keeps the
 * first failure reason behind a three-state atomic. CaptureRing::deliver writes device samples and
 * counts blocks overwritten before the worker read them. OutputRing::lock/unlock let the worker
 * refill halves, and OutputRing::pull plays from the cursor, counting halves played again
 * unrefilled. Both rings wake their worker at block or half boundaries. mixOutput turns two output
 * rings into stereo signed 16-bit frames.
 */
#include "sound/sound_rings.h"

#include <algorithm>
#include <cstring>

void StreamFailure::set(const char* reason) {
    int expected = clearState;
    // Only the caller that moves the state from clear to writing goes on; later or concurrent
    // calls return, so the first reason stays.
    if (!state_.compare_exchange_strong(expected, writingState, std::memory_order_acq_rel)) return;
    // The reason is cut to 255 characters, leaving room for the terminator.
    const size_t n = std::min(std::strlen(reason), reason_.size() - 1);
    std::memcpy(reason_.data(), reason, n);
    reason_[n] = '\0';
    // Readers see the failed state only after the text is complete, because of the release store
    // and failed()'s acquire load.
    state_.store(failedState, std::memory_order_release);
}

std::string StreamFailure::reason() const { return failed() ? std::string(reason_.data()) : std::string(); }

bool CaptureRing::start() {
    if (!attached()) return false;
    blocksTaken_.store(0, std::memory_order_relaxed);
    // A new generation makes the device side reset its own cursor, written and lost counters at
    // its next deliver, since those are not shared.
    generation_.fetch_add(1, std::memory_order_release);
    cursor_.store(0, std::memory_order_release);
    capturing_.store(true, std::memory_order_release);
    return true;
}

void CaptureRing::stop() { capturing_.store(false, std::memory_order_release); }

void CaptureRing::read(int32_t offset, int32_t count, uint8_t* dest) {
    // For example, offset 10000 and count 4000 copy 2000 bytes from 10000 to 11999, then 2000 from
    // 0. Every read counts as one block taken, whatever its count.
    offset %= size;
    const int32_t first = std::min(count, size - offset);
    std::memcpy(dest, data_ + offset, static_cast<size_t>(first));
    std::memcpy(dest + first, data_, static_cast<size_t>(count - first));
    blocksTaken_.fetch_add(1, std::memory_order_release);
}

void CaptureRing::setAttached(bool attached) {
    // Detaching also stops capture; attaching clears any failure.
    if (!attached) stop();
    if (attached) failure_.clear();
    attached_.store(attached, std::memory_order_release);
}

void CaptureRing::deliver(const uint8_t* samples, int32_t count) {
    // While failed or stopped, the samples are dropped without moving the cursor.
    if (failed() || !capturing_.load(std::memory_order_acquire)) return;
    const uint32_t generation = generation_.load(std::memory_order_acquire);
    int32_t cursor = cursor_.load(std::memory_order_relaxed);
    if (generation != seenGeneration_) {
        seenGeneration_ = generation;
        cursor = 0;
        written_ = 0;
        lost_ = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Entering block k overwrites block k - 3, which must have been taken.
        if (written_ % blockSize == 0) {
            // With 12000 bytes in three 4000-byte blocks, entering block k = written_/blockSize
            // needs k-2 blocks gone. At written_ 12000, k is 3 and 1 block must be gone; if none
            // was taken, lost_ and overruns_ both rise by 1. lost_ keeps the same shortfall from
            // being counted again.
            const int64_t mustBeGone = written_ / blockSize - 2;
            const int64_t gone = blocksTaken_.load(std::memory_order_acquire) + lost_;
            if (mustBeGone > gone) {
                lost_ += mustBeGone - gone;
                overruns_.fetch_add(mustBeGone - gone, std::memory_order_relaxed);
            }
        }
        data_[cursor] = samples[i];
        cursor = cursor + 1 == size ? 0 : cursor + 1;
        ++written_;
    }
    samplesCaptured_.fetch_add(count, std::memory_order_relaxed);
    cursor_.store(cursor, std::memory_order_release);
    // The worker takes a block once the cursor is past the block's end.
    if (count > 0 && (written_ - count - 1) / blockSize != (written_ - 1) / blockSize) wake_.notify();
}

uint8_t* OutputRing::lock(int32_t offset) {
    // Returns null for a detached ring or an offset outside 0..size-1, and remembers the offset
    // for unlock.
    if (!attached() || offset < 0 || offset >= size) return nullptr;
    lockedAt_ = offset;
    return data_ + offset;
}

void OutputRing::unlock(int32_t count) {
    for (int32_t h = 0; h < 2; ++h) {
        // A half is marked only if the span covers it whole. Lock 0 and count 20000 marks half 0.
        // Lock 10000 and count 20000 covers neither half whole, so nothing is marked.
        if (lockedAt_ <= h * half && (h + 1) * half <= lockedAt_ + count)
            refilled_[static_cast<size_t>(h)].store(true, std::memory_order_relaxed);
    }
    // This release pairs with the acquire load at the top of pull.
    written_.fetch_add(1, std::memory_order_release);
}

void OutputRing::setPosition(int32_t position) {
    // The device takes it at its next pull; position() reports it until then.
    pendingPosition_.store(position % size, std::memory_order_release);
}

int32_t OutputRing::position() const {
    const int32_t pending = pendingPosition_.load(std::memory_order_acquire);
    return pending >= 0 ? pending : cursor_.load(std::memory_order_acquire);
}

void OutputRing::setAttached(bool attached) {
    if (attached) failure_.clear();
    attached_.store(attached, std::memory_order_release);
}

void OutputRing::pull(uint8_t* out, int32_t count) {
    // Pairs with `unlock`: every refill the worker finished is seen whole.
    written_.load(std::memory_order_acquire);
    // The exchange takes a pending position exactly once.
    const int32_t pending = pendingPosition_.exchange(-1, std::memory_order_acq_rel);
    int32_t cursor = pending >= 0 ? pending : cursor_.load(std::memory_order_relaxed);
    if (!playing() || failed()) {
        std::memset(out, 128, static_cast<size_t>(count));
        // A pending position is still applied while silent, so the cursor moves even when stopped.
        if (pending >= 0) cursor_.store(cursor, std::memory_order_release);
        return;
    }
    // Playing from a new position uses up the half it starts in.
    if (pending >= 0) refilled_[static_cast<size_t>(cursor / half)].store(false, std::memory_order_relaxed);
    // The worker refills a half once the cursor is past the middle, or has wrapped.
    const bool pastMiddleBefore = cursor > half;
    for (int32_t done = 0; done < count;) {
        // Chunks end at the ring's end and at each half boundary, so every boundary crossing is
        // checked. For example, cursor 19000 and count 3000 copy 1000 bytes, check half 1, then
        // copy 2000.
        const int32_t n = std::min({count - done, size - cursor, half - cursor % half});
        std::memcpy(out + done, data_ + cursor, static_cast<size_t>(n));
        done += n;
        cursor = (cursor + n) % size;
        if (cursor % half == 0) {
            // Entering a half uses up its refilled flag; if the flag was not set, the old samples
            // go out again and a replay is counted.
            if (!refilled_[static_cast<size_t>(cursor / half)].exchange(false, std::memory_order_relaxed))
                replays_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    cursor_.store(cursor, std::memory_order_release);
    // The worker is woken when the cursor crosses the middle either way. For example, 19000 to
    // 22000 wakes, and so does 39000 to 2000 after a wrap; exactly 20000 is not past the middle.
    if ((cursor > half) != pastMiddleBefore) wake_.notify();
}

void mixOutput(OutputRing& a, OutputRing& b, int16_t* frames, int32_t count, uint8_t* scratch) {
    // The first `count` scratch bytes take ring a, the next `count` take ring b.
    uint8_t* sa = scratch;
    uint8_t* sb = scratch + count;
    a.pull(sa, count);
    b.pull(sb, count);
    const int ca = a.channel();
    const int cb = b.channel();
    for (int32_t i = 0; i < count; ++i) {
        int32_t sum[2] = {0, 0};
        // Unsigned 8-bit centred at 128 becomes signed 16-bit: 255 gives 32512 and 0 gives -32768.
        // Two rings on one channel add and are clamped, and the unused channel stays 0.
        sum[ca] += (static_cast<int32_t>(sa[i]) - 128) * 256;
        sum[cb] += (static_cast<int32_t>(sb[i]) - 128) * 256;
        for (int c = 0; c < 2; ++c)
            frames[2 * i + c] = static_cast<int16_t>(std::clamp(sum[c], -32768, 32767));
    }
}
