// The life of a worry without a finger on the real app, by Tab, Enter, the arrows and Delete:
// written on the home screen before the period (My Worries' first-time help seen); in the period
// the badge's Start Frettle, the first review's help paged through and closed, the worries gone
// through with the arrow keys, one opened, an action added on the real add-action screen, the worry
// let go; then the history reached through the menu, the worry found there with its action and
// status, deleted and brought back. The store is read as a restarted app reads it.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryView.h"
#include "src/view/review/IReviewState.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewView.h"
#include "tests/support/AccessibleItems.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class IntroView;
}  // namespace frettle

namespace frettle::reviewtest {
namespace {

using Role = rt::AccessibleRole;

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

    rt::KeyboardFocus& focus() { return host.runtime().keyboardFocus(); }
    bool takes(int keyCode) { return !host.key(keyCode); }
    std::string focusedName() {
        auto* item = focus().focused();
        return item && item->accessible() ? item->accessible()->name() : "";
    }
    // Tab until the ring is on the item named `name`, at most `most` times.
    bool tabTo(const std::string& name, int most = 20) {
        for (int i = 0; i < most; ++i) {
            host.key(rt::Keys::TAB);
            host.advance(20);
            if (focusedName() == name) return true;
        }
        return false;
    }
    // The names a whole round of Tab visits, from the control after the focused one.
    std::vector<std::string> tabRound() {
        std::vector<std::string> out;
        for (int i = 0; i < 20; ++i) {
            host.key(rt::Keys::TAB);
            host.advance(20);
            if (!out.empty() && focusedName() == out.front()) break;
            out.push_back(focusedName());
        }
        return out;
    }
    std::string reviewState() {
        auto view = review.lock();
        return view && view->reviewState() ? view->reviewState()->name() : "none";
    }
    ReviewHelpView* reviewHelp() {
        auto view = review.lock();
        return view ? dynamic_cast<ReviewHelpView*>(view->helpView().get()) : nullptr;
    }
};

TEST_F(KeyboardReview, TheLifeOfAWorryWithTheKeysAlone) {
    startApp([this] {
        standIn<IntroView, frettle_test::IntroStandIn>();
        registerWatched(review);
        registerWatched(addAction);
        registerWatched(history);
    });
    hearRequests({AppEvent::REMOVE_WORRY, AppEvent::RESTORE_WORRY, AppEvent::START_FRETTLE});
    host.advance(3000);
    send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(14, 40)}, {"duration", 900}});
    addWorry("Call the bank", 2);
    send(AppEvent::NAV_HOME);
    ASSERT_TRUE(waitForScreen("HomeView"));

    // Written on the home screen, before the period.
    ASSERT_TRUE(tabTo("Add worry"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitForScreen("AddWorryView"));
    host.advance(500);
    ASSERT_TRUE(host.typeText("The dentist"));
    host.advance(100);
    ASSERT_TRUE(tabTo("OK"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitFor([&] {
        return frettle_test::AccessibleItems(host.stage()).has(Role::PushButton, "Tap to go home");
    }));
    host.advance(1500);
    ASSERT_TRUE(tabTo("Tap to go home"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitForScreen("HomeView"));
    ASSERT_FALSE(storedWorry(Settings::WORRIES, "The dentist").is_null());
    // Two worries now: My Worries' first-time help comes up, and goes with Got it.
    ASSERT_TRUE(waitFor([&] {
        return frettle_test::AccessibleItems(host.stage()).topFrameName() ==
               "Your worries, counted";
    }));
    host.advance(1500);
    ASSERT_TRUE(tabTo("Got it"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(1500);

    // The period comes; the badge starts the review.
    host.advance(3 * 60 * 1000);
    ASSERT_TRUE(tabTo("Start Frettle"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitForScreen("ReviewView"));

    // The first review's help: the ring stays in it, → turns its page, Go closes it.
    ASSERT_TRUE(waitFor([&] {
        auto* help = reviewHelp();
        return help && help->showing() && !help->animating();
    }));
    EXPECT_EQ(frettle_test::AccessibleItems(host.stage()).topFrameName(), "Help");
    for (const auto& name : tabRound())
        EXPECT_TRUE(name == "Skip" || name == "Getting around" || name == "A good Frettle time")
            << name << " is not the help's";
    ASSERT_TRUE(takes(rt::Keys::RIGHT));
    host.advance(1000);
    EXPECT_EQ(reviewHelp()->lastSelectedIndex(), 1);
    ASSERT_TRUE(tabTo("Go"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitFor([&] { return !reviewHelp()->showing() && !reviewHelp()->animating(); }));
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    host.advance(700);
    ASSERT_EQ(reviewState(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(focusedName(), "Call the bank") << "the ring goes on to the worry the help covered";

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
    ASSERT_TRUE(waitForScreen("HomeView"));
    ASSERT_TRUE(tabTo("Menu"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(1500);
    ASSERT_TRUE(tabTo("History"));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    ASSERT_TRUE(waitForScreen("HistoryView"));
    const std::string row = "The dentist, Scrunched";
    // Its row by Tab: Enter opens its page with the action, Back closes it, Delete deletes it,
    // and Undo brings it back.
    ASSERT_TRUE(tabTo(row));
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(700);
    ASSERT_NE(history.lock()->detailView(), nullptr);
    {
        frettle_test::AccessibleItems page(host.stage());
        EXPECT_TRUE(page.has(Role::ListItem, "Ring them on Monday")) << page.listing();
        ASSERT_TRUE(page.has(Role::ListItem, "The dentist")) << page.listing();
        EXPECT_EQ(page.get(Role::ListItem, "The dentist").description().rfind("Scrunched", 0), 0u);
    }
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
