#include "app/instance_lock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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

TEST(InstanceLock, FallsBackToTheDirectoryWhereNoLockFileCanBeMade) {
    TempDir dir;
    std::filesystem::create_directory(dir / "lock.bin");
    InstanceLock first(dir.path());
    EXPECT_TRUE(first.acquired());
    InstanceLock second(dir.path());
    EXPECT_FALSE(second.acquired());
}
