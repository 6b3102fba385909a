// A copy of the app drawing its start-up headless holds the data folder like the window does,
// and answers on the folder's hand-over socket like it, through its own lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cli/Export.h"
#include "tests/app/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace frettle_test::cli {
namespace {

using frettle::cli::readExportedLists;

constexpr int LISTENING_WAIT_MS = 30000;

TEST(AddToHeadlessApp, TheHeadlessCopyTakesTheWorryIntoItsListAndStoresIt) {
    TempDir home;
    const std::string data = home / "data";
    storeLists(data, R"({"worries":[{"id":"a1","text":"Rent"}]})", R"({"worries":[]})");
    auto headless = startProgram(
        {.argv = {FRETTLE_APP_PATH, "--data-dir", data, "--headless-shot", home / "shot.png"},
         .env = {{"HOME", home.path()},
                 {"XDG_DATA_HOME", home / "default"},
                 {"FRETTLE_LOG", "debug"}}});
    ASSERT_TRUE(
        headless->waitUntil([&] { return RawPeer(data).connected(); }, LISTENING_WAIT_MS, 5))
        << headless->err();
    RawPeer peer(data);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send(R"({"verb":"add","text":"  Handed to the picture  "})"
                          "\n"));
    EXPECT_EQ(peer.answer(VERB_WAIT_MS),
              R"({"message":"Saved. It can wait until your Frettle time.","ok":true})"
              "\n");
    // The verb itself, while the copy may still run or after it has gone.
    Finished add = runFrettle(home, {"add", "--data-dir", data, "And from the terminal"});
    EXPECT_TRUE(add.exit.cleanExit()) << add.err;

    Finished shot = finish(*headless);
    EXPECT_TRUE(shot.exit.cleanExit()) << shot.exit.describe() << "\n" << shot.err;
    EXPECT_NE(shot.err.find("added; the open list holds 2"), std::string::npos) << shot.err;
    std::vector<std::string> stored;
    for (const auto& w : readExportedLists(data).active) stored.push_back(w->text());
    EXPECT_EQ(stored,
              (std::vector<std::string>{"Rent", "Handed to the picture", "And from the terminal"}));
    EXPECT_FALSE(std::filesystem::exists(data + "/" + rt::HandOverSocket::FILE_NAME));
}

}  // namespace
}  // namespace frettle_test::cli
