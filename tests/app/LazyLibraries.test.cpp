// Libraries that only some runs need are opened when first needed, so the app's executable
// must not name them: the loader would map them (and their own dependencies) before main.

#include <gtest/gtest.h>

#include <string>

#include "tools/harness/ChildProcess.h"

namespace {

using frettle::harness::ChildProcess;

TEST(LazyLibraries, TheAppIsNotLinkedToWhatItOpensWhenNeeded) {
    ChildProcess::Options o;
    o.argv = {"ldd", FRETTLE_APP_PATH};
    std::string why;
    auto ldd = ChildProcess::start(o, &why);
    ASSERT_TRUE(ldd) << why;
    auto exit = ldd->wait(30000);
    ASSERT_TRUE(exit && exit->cleanExit()) << ldd->err();
    const std::string& loaded = ldd->out();
    ASSERT_NE(loaded.find("libSDL2-2.0.so"), std::string::npos) << loaded;
    // librsvg brought libxml2 and ICU with it; nothing else the first frame needs does.
    for (const char* lazy :
         {"libcurl", "libnotify", "libSDL2_mixer", "librsvg", "libxml2", "libicuuc"})
        EXPECT_EQ(loaded.find(lazy), std::string::npos) << lazy << " is linked:\n" << loaded;
}

}  // namespace
