#include "app/instance_lock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <memory>

TEST(InstanceLock, SecondCopyIsRefusedAndLeavesTheFirstAlone) {
    TempDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    ASSERT_TRUE(first->acquired());
    writeFile(dir / "lock.bin", "first");
    {
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.acquired());
    }
    EXPECT_EQ(readFile(dir / "lock.bin"), "first");
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "lock.bin"));
    InstanceLock third(dir.path());
    EXPECT_TRUE(third.acquired());
}

TEST(InstanceLock, StaleLockFileFromACrashDoesNotBlock) {
    TempDir dir;
    writeFile(dir / "lock.bin", "left over");
    InstanceLock lock(dir.path());
    EXPECT_TRUE(lock.acquired());
    EXPECT_EQ(readFile(dir / "lock.bin"), "");
}

TEST(InstanceLock, ANoteOutlivesOnlyARunThatEndsWithoutItsEnd) {
    TempDir dir;
    {
        InstanceLock run(dir.path());
        run.note("first\n");
        run.note("second\n");
        EXPECT_EQ(readFile(dir / "lock.bin"), "second\n");
        run.note("");
        EXPECT_EQ(readFile(dir / "lock.bin"), "");
        run.note("third\n");
    }
    EXPECT_EQ(InstanceLock(dir.path()).noteLeftBehind(), "");  // an orderly end takes its note along

    // A run killed while its note stands.
    EXPECT_EXIT(
        {
            InstanceLock killed(dir.path());
            killed.note("held\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    InstanceLock next(dir.path());
    ASSERT_TRUE(next.acquired());
    EXPECT_EQ(next.noteLeftBehind(), "held\n");
    EXPECT_EQ(readFile(dir / "lock.bin"), "");
}

TEST(InstanceLock, FallsBackToTheDirectoryWhereNoLockFileCanBeMade) {
    TempDir dir;
    std::filesystem::create_directory(dir / "lock.bin");
    InstanceLock first(dir.path());
    EXPECT_TRUE(first.acquired());
    InstanceLock second(dir.path());
    EXPECT_FALSE(second.acquired());
}

namespace {

// Runs `check` as a user who cannot write a file of the test's user: as
// nobody when the tests run as root, else after taking the write permission.
void asOtherUser(const TempDir& dir, const std::function<bool()>& check) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
            } else {
                std::filesystem::permissions(dir / "lock.bin", std::filesystem::perms::owner_read);
            }
            std::_Exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(InstanceLock, ALockFileThatCannotBeWrittenIsLockedReadOnly) {
    TempDir dir;
    {
        InstanceLock first(dir.path());
        ASSERT_TRUE(first.acquired());
        // Another user's copy runs: this one must not start beside it.
        asOtherUser(dir, [&] { return !InstanceLock(dir.path()).acquired(); });
    }
    writeFile(dir / "lock.bin", "");
    // A stale file of another user: this copy starts, and keeps a second out.
    asOtherUser(dir, [&] {
        InstanceLock mine(dir.path());
        return mine.acquired() && !InstanceLock(dir.path()).acquired();
    });
}
