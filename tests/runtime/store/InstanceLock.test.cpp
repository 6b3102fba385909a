/*
 * Checks that a data folder has one InstanceLock holder at a time, inside one process as well as
 * between a parent and its forked child. The tests take the lock on a temporary folder with
 * acquire() and then try again while it is held, after release(), after a move or after the
 * holder's scope has ended. They also keep two failures apart: AlreadyRunningError for a folder
 * someone holds, and StoreError for a folder that cannot be used.
 */
#include "runtime/store/InstanceLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/store/StoreError.h"
#include "tests/support/HostileFolder.h"
#include "tests/support/TempDir.h"

using namespace rt;
using frettle_test::TempDir;
using ::testing::HasSubstr;

namespace {

TEST(InstanceLock, ASecondHolderOfTheSameFolderIsRefusedWithAClearMessage) {
    TempDir dir;
    InstanceLock first = InstanceLock::acquire(dir.path());
    EXPECT_TRUE(first.held());
    try {
        InstanceLock second = InstanceLock::acquire(dir.path());
        FAIL() << "two holders of one data folder";
    } catch (const AlreadyRunningError& e) {
        EXPECT_THAT(e.what(), HasSubstr("already running"));
        EXPECT_THAT(e.what(), HasSubstr(dir.path()));
        // The message names the holder's process, which here is the test process itself.
        EXPECT_THAT(e.what(), HasSubstr("process " + std::to_string(::getpid())));
    }
    first.release();
    InstanceLock third = InstanceLock::acquire(dir.path());
    EXPECT_TRUE(third.held());
    EXPECT_EQ(frettle_test::modeOf(dir / InstanceLock::FILE_NAME), 0600u);
}

TEST(InstanceLock, AnotherProcessIsRefusedWhileTheLockIsHeld) {
    TempDir dir;
    auto childTries = [&] {
        pid_t pid = ::fork();
        // The child reports through its exit code, because a failed expectation in its copy of
        // gtest would not reach the parent. 0 means it got the lock, 3 that it was refused, 4 any
        // other exception; _exit keeps it from running the remaining tests.
        if (pid == 0) {
            int code = 0;
            try {
                InstanceLock lock = InstanceLock::acquire(dir.path());
            } catch (const AlreadyRunningError&) {
                code = 3;
            } catch (...) {
                code = 4;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, which matches neither expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        InstanceLock held = InstanceLock::acquire(dir.path());
        EXPECT_EQ(childTries(), 3);
    }
    // Nothing called release(), so the end of the scope above must have let the lock go.
    EXPECT_EQ(childTries(), 0);
}

TEST(InstanceLock, MovingKeepsTheLockAndSeparateFoldersDoNotInterfere) {
    TempDir a, b;
    InstanceLock lockA = InstanceLock::acquire(a.path());
    InstanceLock moved = std::move(lockA);
    EXPECT_FALSE(lockA.held());  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_TRUE(moved.held());
    EXPECT_THROW(InstanceLock::acquire(a.path()), AlreadyRunningError);
    InstanceLock lockB = InstanceLock::acquire(b.path());
    EXPECT_TRUE(lockB.held());
}

TEST(InstanceLock, AFolderThatCannotBeUsedIsAStoreErrorNotAnotherInstance) {
    TempDir dir;
    frettle_test::writeFile(dir / "file", "x");
    // The handler for AlreadyRunningError stands first, so it is chosen even if that type is also
    // a StoreError.
    try {
        InstanceLock::acquire(dir / "file/data");
        FAIL();
    } catch (const AlreadyRunningError&) {
        FAIL() << "reported as another running copy";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), HasSubstr(dir / "file"));
    }
}

}  // namespace

namespace {

TEST(InstanceLock, HoldsInAFolderTheUserCannotWrite) {
    TempDir dir;
    frettle_test::HostileFolder folder(dir.path());
    folder.readOnlyFolderOnly();
    InstanceLock first = InstanceLock::acquire(dir.path());
    EXPECT_TRUE(first.held());
    EXPECT_THROW(InstanceLock::acquire(dir.path()), AlreadyRunningError);
    first.release();
    EXPECT_TRUE(InstanceLock::acquire(dir.path()).held());
}

}  // namespace
