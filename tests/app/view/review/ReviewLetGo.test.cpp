// The review without gestures: the screen and its pages as assistive technology sees them, the
// keys, and "Let it go" (the Delete key, the page's action) playing what the fingers would, with
// the same requests, sounds, tracking and store as a pinch and a flick.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/AccessibilityTree.h"
#include "runtime/event/InputEvents.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateListDrag.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

struct LettingGo : ScrunchScenario {
    rt::AccessibilityTree tree() { return rt::AccessibilityTree::build(host.stage()); }
    // The first node of `role` named `name`, or -1.
    int find(const rt::AccessibilityTree& t, rt::AccessibleRole role, const std::string& name) {
        for (int i = 0; i < static_cast<int>(t.nodes().size()); ++i)
            if (auto* r = t.record(i); r && r->role() == role && r->name() == name) return i;
        return -1;
    }
    // Whether the app took the key (kept it from the platform).
    bool takes(int keyCode) { return !host.key(keyCode); }
    rt::Accessible* pageRecord(int index) { return page(index)->accessible(); }
    bool performOnPage(int index, const std::string& action) {
        return pageRecord(index)->perform(action);
    }
    // Runs the clock until the review is back at rest on a page, at most `ms`.
    void settle(int ms = 6000) {
        for (int t = 0; t < ms && !(stateName() == ReviewStateItemOpen::NAME && uiEnabled());
             t += 100)
            host.advance(100);
    }
    // What the app asked for, without the payloads.
    std::vector<std::pair<std::string, std::string>> asked() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& h : heard) out.emplace_back(h.type, h.what);
        return out;
    }
};

// Worries let go by the fingers and by each way without them, one after another from the same
// place in the row: the same things asked for in the same order, and the same store.
TEST_F(LettingGo, EveryWayOfLettingGoAsksForWhatTheGestureDoesAndStoresTheSame) {
    struct Way {
        std::string name;
        std::function<void(LettingGo&)> letGo;
    };
    const Way ways[] = {
        {"pinch and flick",
         [](LettingGo& t) {
             t.scrunch();
             t.flick();
         }},
        {"the Delete key", [](LettingGo& t) { EXPECT_TRUE(t.takes(rt::Keys::DELETE)); }},
        {"the Let it go button",
         [](LettingGo& t) { t.tapOn(*t.review().letGoButton()->clip()->getChildByName("hit")); }},
        {"the page's action",
         [](LettingGo& t) {
             EXPECT_TRUE(t.performOnPage(t.review().worryIndex(), ReviewView::LET_GO_ACTION));
         }},
    };
    // Each worry is let go from the second place of at least three.
    const int total = static_cast<int>(std::size(ways)) + 2;
    boot();
    for (int i = 0; i < total; ++i) addWorry("Worry " + std::to_string(i), total - i);
    openReview();
    hearRequests({AppEvent::REMOVE_WORRY});
    std::vector<std::pair<std::string, std::string>> gestured;
    int left = total;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        centre(1);
        const std::string id = *review().currentItem()->worry()->id();
        const std::string next = *page(2)->worry()->id();
        heard.clear();
        way.letGo(*this);
        settle();
        --left;
        ASSERT_EQ(stateName(), ReviewStateItemOpen::NAME);
        EXPECT_TRUE(uiEnabled());
        EXPECT_EQ(*review().currentItem()->worry()->id(), next);
        expectStoredAsScrunched(id);
        EXPECT_EQ(static_cast<int>(storedList(Settings::WORRIES).size()), left);
        const frettle_test::Heard* removed = last(AppEvent::REMOVE_WORRY);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(removed->data->get<WorryPtr>("worry")->id(), id);
        if (gestured.empty())
            gestured = asked();
        else
            EXPECT_EQ(asked(), gestured);
    }
    // The gesture's own record, so that an empty one cannot make the others pass.
    EXPECT_NE(std::find(gestured.begin(), gestured.end(),
                        std::pair<std::string, std::string>{TrackingEvent::FLURRY_EVENT,
                                                            FlurryTrackingId::FLICK_WORRY}),
              gestured.end());
}

TEST_F(LettingGo, TheInterfaceIsLockedWhileItPlaysAndFingersOrASecondAskChangeNothing) {
    openThree();
    ASSERT_TRUE(takes(rt::Keys::DELETE));
    host.advance(100);
    EXPECT_EQ(stateName(), ReviewStateItemPinching::NAME);
    EXPECT_FALSE(uiEnabled());
    EXPECT_FALSE(pageRecord(0)->enabled());
    EXPECT_FALSE(review().backButton()->accessible()->enabled());
    EXPECT_FALSE(performOnPage(0, ReviewView::LET_GO_ACTION)) << "disabled while it plays";
    EXPECT_FALSE(review().letGo());
    // A pinch spreading the paper out again is not heard.
    rt::Point at = onPage();
    host.pinchBegin(at.x, at.y);
    host.pinchUpdate(1.5);
    host.pinchEnd();
    pressBack();
    host.advance(600);
    EXPECT_EQ(scrunchedness(), 1);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    settle();
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(pageCount(), "1/2");
    EXPECT_TRUE(pageRecord(0)->enabled());
    EXPECT_TRUE(review().backButton()->accessible()->enabled());
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::FLICK_WORRY), 1);
}

TEST_F(LettingGo, ABallAnExpandedWorryAndAPageAsideAreLetGoToo) {
    openThree();
    // An expanded worry crumples from its grown sheet, as a pinch on it does.
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    host.advance(700);
    ASSERT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    const std::string first = *page(0)->worry()->id();
    ASSERT_TRUE(takes(rt::Keys::DELETE));
    settle();
    expectStoredAsScrunched(first);

    // A ball made by the fingers is only thrown.
    scrunch();
    const std::string ball = *review().currentItem()->worry()->id();
    heard.clear();
    ASSERT_TRUE(performOnPage(review().worryIndex(), ReviewView::LET_GO_ACTION));
    settle();
    expectStoredAsScrunched(ball);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::SCRUNCH_WORRY), 0);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::FLICK_WORRY), 1);
}

TEST_F(LettingGo, APageAsideIsBroughtToTheCentreFirst) {
    openThree();
    const std::string third = *page(2)->worry()->id();
    ASSERT_TRUE(performOnPage(2, ReviewView::LET_GO_ACTION));
    host.advance(600);
    EXPECT_EQ(review().worryIndex(), 1) << "a page at a time";
    settle();
    expectStoredAsScrunched(third);
    EXPECT_EQ(storedList(Settings::WORRIES).size(), 2u);
}

TEST_F(LettingGo, TheScreenAndItsPagesAsAScreenReaderSeesThem) {
    openThree();
    auto t = tree();
    int frame = find(t, rt::AccessibleRole::Frame, ReviewView::TITLE);
    ASSERT_GE(frame, 0);
    EXPECT_EQ(t.nodes()[frame].parent, -1);
    std::vector<std::string> pages;
    for (int i = 0; i < static_cast<int>(t.nodes().size()); ++i) {
        auto* r = t.record(i);
        if (!r || r->role() != rt::AccessibleRole::PageTab) continue;
        pages.push_back(r->name());
        EXPECT_TRUE(t.nodes()[i].children.empty()) << "the sheet and its card are drawn";
        std::vector<std::string> actions;
        for (const auto& a : r->actions()) actions.push_back(a.name);
        EXPECT_EQ(actions, (std::vector<std::string>{"Open", "Add action", "Let it go"}));
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(pageRecord(0)->checked(), std::optional<bool>(true));
    EXPECT_EQ(pageRecord(1)->checked(), std::optional<bool>(false));
    EXPECT_GE(find(t, rt::AccessibleRole::Label, "1/3"), 0);
    EXPECT_GE(find(t, rt::AccessibleRole::PushButton, "Back"), 0);

    // The counter and the selection follow the centred page.
    ASSERT_TRUE(takes(rt::Keys::RIGHT));
    host.advance(700);
    EXPECT_EQ(pageRecord(0)->checked(), std::optional<bool>(false));
    EXPECT_EQ(pageRecord(1)->checked(), std::optional<bool>(true));
    EXPECT_GE(find(tree(), rt::AccessibleRole::Label, "2/3"), 0);
}

TEST_F(LettingGo, ArrowsSwipeAsAFingerDoesAndEnterOpensTheCentredWorry) {
    openThree();
    heard.clear();
    ASSERT_TRUE(takes(rt::Keys::RIGHT));
    EXPECT_EQ(stateName(), ReviewStateListDrag::NAME);
    host.advance(700);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(pageCount(), "2/3");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SWIPE_WORRY), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN), 1);
    EXPECT_EQ(worryIdText(last(TrackingEvent::FLURRY_EVENT)), *page(1)->worry()->id());
    ASSERT_TRUE(takes(rt::Keys::LEFT));
    host.advance(700);
    EXPECT_EQ(pageCount(), "1/3");
    EXPECT_FALSE(takes(rt::Keys::LEFT)) << "nothing before the first";
    host.advance(700);
    EXPECT_EQ(pageCount(), "1/3");

    heard.clear();
    ASSERT_TRUE(takes(rt::Keys::ENTER));
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::EXPAND_WORRY), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, ReviewView::GA_WORRY), 1);
    // An expanded worry takes no swipes; back shrinks it.
    host.advance(700);
    EXPECT_FALSE(takes(rt::Keys::RIGHT));
    host.key(rt::Keys::BACK);
    host.advance(700);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
}

TEST_F(LettingGo, AddActionFromAPageThatIsNotExpandedExpandsItFirst) {
    openThree();
    ASSERT_TRUE(performOnPage(1, ReviewView::ADD_ACTION_ACTION));
    host.advance(2000);
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    EXPECT_EQ(review().worryIndex(), 1);
    const frettle_test::Heard* opened = last(AppEvent::NAV_ADD_ACTION);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->data->get<WorryPtr>("worry")->id(), page(1)->worry()->id());
}

TEST_F(LettingGo, AnActionKeptFromAClosedReviewDoesNothing) {
    openThree();
    std::vector<rt::AccessibleAction> kept = pageRecord(0)->actions();
    pressBack();
    host.advance(3000);
    ASSERT_NE(current(), "ReviewView");
    EXPECT_TRUE(built.expired() || built.lock()->released());
    heard.clear();
    for (const auto& action : kept) action.perform();
    host.advance(3000);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(storedList(Settings::HISTORY).size(), 0u);
}

}  // namespace
}  // namespace frettle::reviewtest
