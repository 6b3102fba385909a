// A whole review without a finger on the real app: the worries gone through with the arrow keys,
// one opened with Enter, an action added on the real add-action screen, the worry let go with
// Delete, all through the keys and the Tab ring; then the history reached through the menu, its
// row opened, deleted and brought back, by Tab, Enter and Delete. The store is read as a
// restarted app reads it.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "src/view/IIntroView.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryView.h"
#include "src/view/review/IReviewState.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class IntroView;
}  // namespace frettle

namespace frettle::reviewtest {
namespace {

class IntroSeen : public frettle_test::StandInScreen, public IIntroView {
public:
    using StandInScreen::StandInScreen;
    bool isDisplayingHelp() const override { return true; }
};

struct KeyboardReview : frettle_test::AppScenarioBase {
    std::weak_ptr<ReviewView> review;
    std::weak_ptr<AddActionView> addAction;
    std::weak_ptr<HistoryView> history;

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, ReviewView, AddActionView, HistoryView>();
        forgetApp();
    }

    bool takes(int keyCode) { return !host.key(keyCode); }
    // Tab until the ring is on the item named `name`, at most `most` times.
    bool tabTo(const std::string& name, int most = 20) {
        auto& focus = host.runtime().keyboardFocus();
        for (int i = 0; i < most; ++i) {
            host.key(rt::Keys::TAB);
            host.advance(20);
            auto* item = focus.focused();
            if (item && item->accessible() && item->accessible()->name() == name) return true;
        }
        return false;
    }
    std::string reviewState() {
        auto view = review.lock();
        return view && view->reviewState() ? view->reviewState()->name() : "none";
    }
    nlohmann::json storedList(const std::string& key) {
        auto value = stored(key);
        if (!value || !std::holds_alternative<std::string>(*value)) return nlohmann::json::array();
        return nlohmann::json::parse(std::get<std::string>(*value))
            .value("worries", nlohmann::json::array());
    }
};

TEST_F(KeyboardReview, AReviewAndTheHistoryDoneWithTheKeysAlone) {
    store(Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
    startApp([this] {
        standIn<IntroView, IntroSeen>();
        registerWatched(review);
        registerWatched(addAction);
        registerWatched(history);
    });
    hearSounds();
    hearRequests({AppEvent::REMOVE_WORRY, AppEvent::RESTORE_WORRY});
    host.advance(3000);
    send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(14, 30)}, {"duration", 900}});
    for (auto [text, count] : {std::pair{"Call the bank", 2}, std::pair{"The dentist", 1}}) {
        auto worry = Worry::create();
        worry->setText(text);
        worry->setWorryCount(count);
        worry->timeStampCreation();
        send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
    }
    send(AppEvent::NAV_REVIEW);
    host.advance(2000);
    ASSERT_EQ(current(), "ReviewView");

    // → to the second worry, Enter opens it.
    ASSERT_TRUE(takes(rt::Keys::RIGHT));
    host.advance(700);
    ASSERT_EQ(review.lock()->worryIndex(), 1);
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(700);
    ASSERT_EQ(reviewState(), ReviewStateItemExpanded::NAME);

    // Its action list's button opens the real add-action screen; an action is typed and kept.
    ASSERT_TRUE(tabTo("Add actions"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(1500);
    ASSERT_EQ(current(), "AddActionView");
    ASSERT_TRUE(host.typeText("Ring them on Monday"));
    host.advance(100);
    ASSERT_TRUE(tabTo("OK"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(1500);
    ASSERT_EQ(current(), "ReviewView");
    ASSERT_EQ(reviewState(), ReviewStateItemExpanded::NAME);
    host.advance(700);

    // Delete lets it go.
    ASSERT_TRUE(takes(rt::Keys::DELETE));
    for (int t = 0; t < 6000 && reviewState() != ReviewStateItemOpen::NAME; t += 100)
        host.advance(100);
    EXPECT_EQ(count(AppEvent::REMOVE_WORRY), 1);
    ASSERT_EQ(storedList(Settings::HISTORY).size(), 1u);

    // Home with the back key, then the history from the menu.
    host.key(rt::Keys::BACK);
    host.advance(2000);
    ASSERT_EQ(current(), "HomeView");
    ASSERT_TRUE(tabTo("Menu"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(1500);
    ASSERT_TRUE(tabTo("History"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(2000);
    ASSERT_EQ(current(), "HistoryView");
    const std::string row = "The dentist, Scrunched";
    // Its row by Tab: Enter opens it, Back closes it, Delete deletes it, and Undo brings it back.
    ASSERT_TRUE(tabTo(row));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(700);
    ASSERT_NE(history.lock()->detailView(), nullptr);
    host.key(rt::Keys::BACK);
    host.advance(700);
    ASSERT_EQ(history.lock()->detailView(), nullptr);
    ASSERT_TRUE(tabTo(row));
    ASSERT_TRUE(takes(rt::Keys::DELETE));
    host.advance(100);
    EXPECT_EQ(storedList(Settings::HISTORY).size(), 0u);
    ASSERT_TRUE(history.lock()->undoShowing());
    ASSERT_TRUE(tabTo("Undo"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(100);
    EXPECT_EQ(count(AppEvent::RESTORE_WORRY), 1);

    // As a restarted app finds it: the dentist archived as scrunched with its action, the bank
    // still open.
    auto archived = storedList(Settings::HISTORY);
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].value("text", ""), "The dentist");
    EXPECT_EQ(archived[0].value("status", ""), "Scrunched");
    ASSERT_EQ(archived[0].value("actions", nlohmann::json::array()).size(), 1u);
    EXPECT_EQ(archived[0]["actions"][0].value("text", ""), "Ring them on Monday");
    auto open = storedList(Settings::WORRIES);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].value("text", ""), "Call the bank");
}

}  // namespace
}  // namespace frettle::reviewtest
