/*
 * These tests check where the data folder is placed by default and how it is created. The path
 * tests change environment variables through a scoped helper that puts the old values back, so
 * later tests see the environment unchanged. The folder tests work in a temporary directory and
 * check that folders end up open to their owner alone and that failures arrive as a StoreError
 * with a useful text.
 */
#include "runtime/store/DataDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/store/StoreError.h"
#include "tests/support/TempDir.h"

using namespace rt;
using frettle_test::TempDir;

namespace {

// Sets or unsets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : _name(name) {
        // Copied into a string because a later setenv or unsetenv may invalidate the pointer from
        // getenv. An empty optional means the variable was unset, which differs from set but
        // empty.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

struct DefaultPathCase {
    const char* xdg;
    const char* expected;
};

// GoogleTest calls this to print the parameter. The null check is needed because streaming a null
// char pointer is undefined.
void PrintTo(const DefaultPathCase& c, std::ostream* os) { *os << (c.xdg ? c.xdg : "(unset)"); }

class DefaultPath : public ::testing::TestWithParam<DefaultPathCase> {};

// A relative XDG_DATA_HOME is treated like an unset one: both fall back to .local/share under
// HOME.
TEST_P(DefaultPath, FollowsXdgDataHomeWhenItIsAbsolute) {
    EnvVar home("HOME", "/home/someone");
    EnvVar xdg("XDG_DATA_HOME", GetParam().xdg);
    EXPECT_EQ(DataDirectory::defaultPath(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DataDirectory, DefaultPath,
    ::testing::Values(DefaultPathCase{"/data/xdg", "/data/xdg/frettle"},
                      DefaultPathCase{"relative/xdg", "/home/someone/.local/share/frettle"},
                      DefaultPathCase{nullptr, "/home/someone/.local/share/frettle"}));

TEST(DataDirectory, EnsureMakesMissingFoldersPrivate) {
    TempDir dir;
    // With the mask at 0, the 0700 below can only come from ensure itself. A mask of 077 would
    // turn even 0777 into 0700 and hide a mistake.
    mode_t old = ::umask(0);
    DataDirectory::ensure(dir / "a/b/frettle");
    ::umask(old);
    EXPECT_EQ(frettle_test::modeOf(dir / "a"), 0700u);
    EXPECT_EQ(frettle_test::modeOf(dir / "a/b/frettle"), 0700u);
    // Again on an existing folder is fine.
    EXPECT_NO_THROW(DataDirectory::ensure(dir / "a/b/frettle"));
}

TEST(DataDirectory, EnsureTakesAccessAwayFromOthers) {
    TempDir dir;
    std::filesystem::create_directory(dir / "open");
    ::chmod((dir / "open").c_str(), 0755);
    DataDirectory::ensure(dir / "open");
    EXPECT_EQ(frettle_test::modeOf(dir / "open"), 0700u);
}

// A regular file stands where a parent folder is needed, so creation fails with the system's "Not
// a directory".
TEST(DataDirectory, AFolderThatCannotBeMadeNamesItselfAndTheReason) {
    TempDir dir;
    frettle_test::writeFile(dir / "file", "x");
    try {
        DataDirectory::ensure(dir / "file/frettle");
        // Reached only if ensure did not throw.
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(dir / "file"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Not a directory"));
    }
    EXPECT_THROW(DataDirectory::ensure(""), StoreError);
}

// A bare file name gives "." rather than an empty path, which ensure refuses.
TEST(DataDirectory, ParentOf) {
    EXPECT_EQ(DataDirectory::parentOf("/a/b/c.sqlite"), "/a/b");
    EXPECT_EQ(DataDirectory::parentOf("/c.sqlite"), "/");
    EXPECT_EQ(DataDirectory::parentOf("c.sqlite"), ".");
}

}  // namespace
