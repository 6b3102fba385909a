#include <gtest/gtest.h>

#include <string>

#include "runtime/util/SharedLibrary.h"

namespace {

TEST(SharedLibrary, OpensTheFirstNameThatLoadsAndSaysWhyNoneDid) {
    std::string why;
    EXPECT_FALSE(rt::SharedLibrary::open({"libfrettle-absent.so.1", "libfrettle-gone.so.2"}, why));
    EXPECT_NE(why.find("libfrettle-absent.so.1"), std::string::npos) << why;
    EXPECT_NE(why.find("libfrettle-gone.so.2"), std::string::npos) << why;

    auto libm = rt::SharedLibrary::open({"libfrettle-absent.so.1", "libm.so.6"}, why);
    ASSERT_TRUE(libm) << why;
    EXPECT_EQ(libm->soname(), "libm.so.6");
    EXPECT_TRUE(why.empty()) << why;

    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm->bind(cosine, "cos", why)) << why;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    void (*absent)() = nullptr;
    EXPECT_FALSE(libm->bind(absent, "frettle_no_such_function", why));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(why.find("frettle_no_such_function"), std::string::npos) << why;
}

}  // namespace
