// The real executable in its window, used through a screen reader alone: the pyatspi driver
// presses "Add worry", writes the worry into the text entry and presses OK; in the period it
// presses "Start Frettle", reads the worry from its page and runs the page's "Let it go". The
// store, read once the app has stopped, keeps the worry in the history as scrunched.

#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "src/model/WorryStatus.h"
#include "tests/support/AtSpiSession.h"
#include "tools/harness/ChildProcess.h"

namespace {

using frettle::Settings;
using frettle::harness::ChildProcess;

constexpr int SCREEN_READER_DRIVER_TIMEOUT_MS = 240000;
constexpr int SCREEN_READER_EXIT_TIMEOUT_MS = 15000;

// The app reads the real clock: a period that starts this minute and lasts twenty is open for
// the whole walk, however slowly a loaded machine takes it.
std::string screenReaderJourneyThisMinute() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

nlohmann::json screenReaderJourneyStoredWorry(rt::Storage& storage, const std::string& key,
                                              const std::string& text) {
    auto value = storage.local(Settings::STORE_NAME).load(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return nullptr;
    auto list = nlohmann::json::parse(std::get<std::string>(*value), nullptr, false);
    if (!list.is_object()) return nullptr;
    for (const auto& w : list.value("worries", nlohmann::json::array()))
        if (w.value("text", "") == text) return w;
    return nullptr;
}

using ScreenReaderJourney = frettle_test::AtSpiTest;

TEST_F(ScreenReaderJourney, AWorryIsWrittenReviewedAndLetGoThroughTheAccessibilityTreeAlone) {
    std::string why;
    const std::string dataDir = session->home() + "/data/frettle";
    // Spaces around it, as a hurried hand types: the entry keeps it trimmed.
    const std::string worry = "Will the train be late tomorrow";
    {
        rt::Storage storage(dataDir);
        auto& store = storage.local(Settings::STORE_NAME);
        store.save(Settings::FRETTLE, screenReaderJourneyThisMinute());
        store.save(Settings::WORRY_DURATION, std::int64_t{1200});
        for (const auto& seen : {Settings::DONT_SHOW_INTRO, Settings::MY_WORRIES_HELP_VIEWED,
                                 Settings::FRETTLE_HELP_VIEWED})
            store.save(seen, std::int64_t{1});
        storage.settle();
    }

    ChildProcess::Options o;
    o.argv = {FRETTLE_APP_PATH, "--data-dir", dataDir};
    o.env = session->env();
    auto app = ChildProcess::start(o, &why);
    ASSERT_TRUE(app) << why;
    auto [passed, said] =
        session->drive({"app", "  " + worry + " "}, SCREEN_READER_DRIVER_TIMEOUT_MS, app.get());
    EXPECT_TRUE(passed) << said << "\napp:\n" << app->out() << app->err();
    EXPECT_NE(said.find("the page reads '" + worry + "'"), std::string::npos) << said;

    ASSERT_TRUE(app->signal(SIGTERM));
    auto exit = app->wait(SCREEN_READER_EXIT_TIMEOUT_MS);
    ASSERT_TRUE(exit) << "the app did not stop within " << SCREEN_READER_EXIT_TIMEOUT_MS
                      << " ms after SIGTERM";
    EXPECT_TRUE(exit->cleanExit()) << exit->describe() << "\n" << app->err();
    EXPECT_NE(app->err().find("screen reader bridge started"), std::string::npos) << app->err();

    rt::Storage storage(dataDir);
    auto archived = screenReaderJourneyStoredWorry(storage, Settings::HISTORY, worry);
    ASSERT_TRUE(archived.is_object()) << "the worry is not in the stored history";
    EXPECT_EQ(archived.value("status", ""), frettle::WorryStatus::SCRUNCHED);
    EXPECT_TRUE(screenReaderJourneyStoredWorry(storage, Settings::WORRIES, worry).is_null())
        << "the worry let go is still in the list";
}

}  // namespace
