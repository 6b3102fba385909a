/*
 * Loads real system libraries by name and looks up functions in them, first one pointer at a time
 * and then through tables generated from a macro list. Each call reports through its result and
 * fills the same why string with the names that failed. The library names are glibc's on Linux, so
 * the tests need that platform.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/util/SharedLibrary.h"

namespace {

TEST(SharedLibrary, OpensTheFirstNameThatLoadsAndSaysWhyNoneDid) {
    std::string why;
    EXPECT_FALSE(rt::SharedLibrary::open({"libfrettle-absent.so.1", "libfrettle-gone.so.2"}, why));
    EXPECT_NE(why.find("libfrettle-absent.so.1"), std::string::npos) << why;
    EXPECT_NE(why.find("libfrettle-gone.so.2"), std::string::npos) << why;

    // why still holds the text of the failed open above; success must leave it empty, even though
    // the first name failed again on the way.
    auto libm = rt::SharedLibrary::open({"libfrettle-absent.so.1", "libm.so.6"}, why);
    ASSERT_TRUE(libm) << why;
    EXPECT_EQ(libm->soname(), "libm.so.6");
    EXPECT_TRUE(why.empty()) << why;

    // The pointer's declared type is the signature the symbol is called with; a lookup by name
    // cannot check it.
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm->bind(cosine, "cos", why)) << why;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    void (*absent)() = nullptr;
    EXPECT_FALSE(libm->bind(absent, "frettle_no_such_function", why));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(why.find("frettle_no_such_function"), std::string::npos) << why;
}

// F is applied to each name, giving the table one pointer per function. The types come from the
// declarations in the headers included above, so a listed function must be declared first.
#define FRETTLE_SHARED_LIBRARY_TEST_LIBC(F) \
    F(strlen)                               \
    F(getpid)
FRETTLE_SHARED_LIBRARY_API(SharedLibraryTestLibc, FRETTLE_SHARED_LIBRARY_TEST_LIBC);

// A symbol the library lacks, under a function's type.
extern "C" int frettle_shared_library_test_absent(int);
// Mixes a present symbol with an absent one. The absent function has a declaration but no
// definition, which suffices as long as just its type is used.
#define FRETTLE_SHARED_LIBRARY_TEST_PARTIAL(F) \
    F(strlen)                                  \
    F(frettle_shared_library_test_absent)
FRETTLE_SHARED_LIBRARY_API(SharedLibraryTestPartial, FRETTLE_SHARED_LIBRARY_TEST_PARTIAL);

TEST(SharedLibrary, ATableFromAListBindsEveryFunctionOrNamesTheMissingOnes) {
    std::string why;
    auto libc = rt::SharedLibrary::open({"libc.so.6"}, why);
    ASSERT_TRUE(libc) << why;

    SharedLibraryTestLibc table;
    ASSERT_TRUE(table.bindAll(*libc, why)) << why;
    EXPECT_EQ(table.strlen("worry"), 5u);
    EXPECT_EQ(table.getpid(), getpid());

    SharedLibraryTestPartial partial;
    EXPECT_FALSE(partial.bindAll(*libc, why));
    // A failed bindAll is not undone: strlen stays bound while the missing entry is null, so the
    // result must be checked before calling through the table.
    EXPECT_NE(partial.strlen, nullptr);
    EXPECT_EQ(partial.frettle_shared_library_test_absent, nullptr);
    EXPECT_NE(why.find("frettle_shared_library_test_absent"), std::string::npos) << why;
}

}  // namespace
