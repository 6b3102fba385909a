// The executable's --headless-shot: a picture of the start-up without a window, drawn from the
// data folder it is given.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"

namespace {

using frettle::Settings;
using frettle::harness::ChildProcess;

TEST(HeadlessShot, UsesTheDataFolderItIsGiven) {
    frettle_test::TempDir home;
    const std::string data = home / "elsewhere";
    {
        rt::Storage storage(data);
        storage.local(Settings::STORE_NAME).save(Settings::FRETTLE, std::string("21:30"));
    }
    ChildProcess::Options o;
    o.argv = {FRETTLE_APP_PATH, "--headless-shot", home / "shot.png", "--data-dir", data};
    o.env = {{"HOME", home.path()}, {"XDG_DATA_HOME", home / "default"}};
    std::string why;
    auto app = ChildProcess::start(o, &why);
    ASSERT_TRUE(app) << why;
    auto exit = app->wait(60000);
    ASSERT_TRUE(exit && exit->cleanExit()) << (exit ? exit->describe() : "still running");
    EXPECT_TRUE(std::filesystem::exists(home / "shot.png"));
    // The app read and wrote that folder, and no other.
    rt::Storage storage(data);
    auto& store = storage.local(Settings::STORE_NAME);
    EXPECT_EQ(store.load(Settings::FRETTLE), rt::StoreValue(std::string("21:30")));
    EXPECT_TRUE(store.load(Settings::USER_ID).has_value()) << "the app's settings were stored";
    EXPECT_FALSE(std::filesystem::exists(home / "default/frettle"));
}

}  // namespace
