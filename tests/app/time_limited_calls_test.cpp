/*
 * Checks TimeLimitedCalls, which runs the calls given to it and waits for each at most its time
 * limit. A call that passes the limit leaves the object hung. While it is hung, run and value
 * return at once with no result, and runEventually keeps its call to run once the hung call
 * returns. Calls are accepted again only after that. Gate stands for a service that gives no
 * answer until the test opens it.
 */
#include "app/time_limited_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A call that hangs until the test lets it go, as one into a frozen server.
class Gate {
public:
    void wait() { opened_.wait(); }
    void open() { opening_.set_value(); }

private:
    std::promise<void> opening_;
    // Declared after opening_, so the promise exists when its future is taken. The future is
    // shared so that more than one thread may wait on it.
    std::shared_future<void> opened_ = opening_.get_future().share();
};

template <class Done>
bool eventually(Done done) {
    // Polls up to 4000 times at 5 ms each, about 20 seconds, then reports the final state.
    for (int i = 0; i < 4000 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(TimeLimitedCalls, CallsThatAnswerGiveTheirValues) {
    TimeLimitedCalls calls(5s);
    EXPECT_EQ(calls.value<int>([] { return 42; }), 42);
    int ran = 0;
    EXPECT_TRUE(calls.run([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(calls.hung());
}

TEST(TimeLimitedCalls, AHungCallCostsOneWaitThenCallsAreRefusedUntilItReturns) {
    TimeLimitedCalls calls(100ms);
    Gate gate;
    std::atomic<bool> hungCallEnded{false};
    EXPECT_EQ(calls.value<int>([&] {
        gate.wait();
        hungCallEnded = true;
        return 1;
    }),
              std::nullopt);
    EXPECT_TRUE(calls.hung());

    std::atomic<int> refusedRan{0}, releasesRan{0};
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(calls.run([&] { ++refusedRan; }));
    calls.runEventually([&] { ++releasesRan; });
    // A refused call returns without waiting; 30 s is only a loose bound for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s) << "a refused call does not wait";

    gate.open();
    ASSERT_TRUE(eventually([&] { return releasesRan == 1; })) << "a release runs once the service answers";
    EXPECT_TRUE(hungCallEnded);
    EXPECT_EQ(refusedRan, 0) << "a refused call never runs";
    EXPECT_FALSE(calls.hung());
    EXPECT_EQ(calls.value<int>([] { return 7; }), 7);
}

TEST(TimeLimitedCalls, ACallGivenUpOnBeforeItBeganIsDropped) {
    TimeLimitedCalls calls(300ms);
    Gate gate;
    std::promise<void> began;
    // Another thread's call holds the thread; this one queues behind it.
    auto holder = std::async(std::launch::async, [&] {
        return calls.run([&] {
            began.set_value();
            gate.wait();
        });
    });
    began.get_future().wait();
    std::atomic<int> queuedRan{0};
    // Queued behind the held call, this call passes the 300 ms limit before it starts, so run
    // returns false.
    EXPECT_FALSE(calls.run([&] { ++queuedRan; }));
    gate.open();
    holder.get();
    ASSERT_TRUE(eventually([&] { return !calls.hung(); }));
    EXPECT_TRUE(calls.run([] {}));
    EXPECT_EQ(queuedRan, 0) << "its caller had gone: it must not act late";
}

TEST(TimeLimitedCalls, EndingWithAHungCallNeitherWaitsForItNorFreesWhatItUses) {
    Gate gate;
    auto used = std::make_shared<int>(5);
    std::weak_ptr<int> watch = used;
    std::atomic<int> seen{0};
    {
        // Destroyed while the call is still hung; leaving this scope must not block on it.
        TimeLimitedCalls calls(100ms);
        // The moved-in pointer is the only other owner of the int, so watch can expire only after
        // the call and its copy are gone.
        EXPECT_FALSE(calls.run([&seen, &gate, used = std::move(used)] {
            gate.wait();
            seen = *used;
        }));
    }
    EXPECT_FALSE(watch.expired()) << "the hung call still holds what it uses";
    gate.open();
    ASSERT_TRUE(eventually([&] { return seen == 5; }));
    EXPECT_TRUE(eventually([&] { return watch.expired(); })) << "and lets go of it once it returns";
}

}  // namespace
