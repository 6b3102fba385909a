// The action list of an expanded worry in the real review: its rows and their placing, the
// no-actions background, scrolling only when the rows do not fit, the tap on the add-actions
// button, and rebuilding when the worry gains an action.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/toolkit/util/DateUtil.h"
#include "src/view/actionlist/ActionListActionItem.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/actionlist/ActionListWorryItem.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

// The tests drive the real review through app events and then read the live display objects of its
// action list. A test boots, adds worries, opens the review, and then takes the list from the
// review, which keeps one list view until it is removed. Row 0 of the list is the worry itself,
// and actions follow from row 1, newest first. Adding an action goes through the dispatcher, so
// the app's own handling and the list's rebuild both run. Sizes inside a row are in design units,
// while bounds taken with a null target are in stage pixels.
struct ActionList : ReviewScenario {
    // The list of the worry with `text` (the first one: none given), shown as the expanded
    // state shows it.
    std::shared_ptr<ActionListView> showActions(const std::string& text = "") {
        // The review hands back the list it already has, so without this removal a second call
        // would show the earlier worry. A list that the test still holds from before is released
        // here.
        review().removeActionListView();
        // There must be at least one worry. The first one stays chosen when no text matches, so a
        // mistyped text gives the wrong list rather than an error; with duplicate texts the last
        // match wins.
        WorryPtr worry = review().worries().front();
        for (const auto& w : review().worries())
            if (w->text() == text) worry = w;
        auto list = std::dynamic_pointer_cast<ActionListView>(review().getActionListView(worry));
        if (!list) throw std::logic_error("the review made no action list");
        // A new list starts hidden, and here no state change shows it, so the helper does. Time
        // then runs on before anything is measured or touched.
        list->view()->setVisible(true);
        host.advance(100);
        return list;
    }
    // The actions are put into the worry before it is announced, so the list is first built with
    // them in place. Step 1 is added first and therefore ends up in the bottom row.
    WorryPtr worryWithActions(const std::string& text, int actions) {
        auto worry = Worry::create();
        worry->setText(text);
        worry->setWorryCount(1);
        worry->timeStampCreation();
        for (int i = 0; i < actions; ++i) {
            WorryAction action;
            action.setText("Step " + std::to_string(i + 1));
            // Step 1 is dated March 1, Step 2 March 2 and so on, which keeps nine steps before the
            // test day, March 10. The day comes straight from the counter, so more than 31 actions
            // would leave the month.
            action.setDateString(DateUtil::formatTimeStamp(
                rt::LocalDateTime{.year = 2026, .month = 3, .day = i + 1, .hour = 9}));
            worry->addAction(action);
        }
        send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
        return worry;
    }
    // The action goes to the review's first worry and carries the current test date. The review
    // must be open, since the worry is taken from it.
    void addAction(const std::string& text) {
        auto action = std::make_shared<WorryAction>();
        action->setText(text);
        action->timeStamp();
        send(AppEvent::ADD_ACTION,
             EventData{{"worry", review().worries().front()}, {"action", action}});
    }
    static std::shared_ptr<ActionListWorryItem> worryRow(ActionListView& list) {
        return std::dynamic_pointer_cast<ActionListWorryItem>(list.list()->getChildItem(0));
    }
    // Actions start at index 1, because index 0 holds the worry row. A row of another type comes
    // back as null.
    static std::shared_ptr<ActionListActionItem> actionRow(ActionListView& list, int index) {
        return std::dynamic_pointer_cast<ActionListActionItem>(list.list()->getChildItem(index));
    }
    // Layouts are drawn 750 units wide and scaled to the screen, so a screen 375 pixels wide would
    // give 0.5.
    double designScale() { return screenWidth() / 750; }
};

TEST_F(ActionList, IsMadeOnceHiddenAboveThePagesAndFillsTheSpaceBetweenHeaderAndBack) {
    boot();
    addWorry("The car makes a noise");
    openReview();
    auto worry = review().worries().front();
    auto made = review().getActionListView(worry);
    ASSERT_TRUE(std::dynamic_pointer_cast<ActionListView>(made));
    // Asking twice must give the same object, or the review would stack a second list over the
    // first.
    EXPECT_EQ(review().getActionListView(worry), made);
    EXPECT_FALSE(made->view()->visible());
    const auto& asset = *review().asset();
    // Exactly one step above the worries list: the actions cover that list but stay below whatever
    // the review places higher.
    EXPECT_EQ(asset.getChildIndex(made->view().get()),
              asset.getChildIndex(review().worriesListView().get()) + 1);

    auto list = std::dynamic_pointer_cast<ActionListView>(made);
    rt::Rect header = part("header")->getBounds(nullptr);
    rt::Rect back = review().backButton()->getBounds(nullptr);
    rt::Rect bg = list->asset()->part("bg")->getBounds(nullptr);
    // The background begins at the header's lower edge and ends at the back button's upper edge.
    // Half a pixel of tolerance allows for rounding.
    EXPECT_NEAR(bg.y, header.y + header.height, 0.5);
    EXPECT_NEAR(bg.height, back.y - (header.y + header.height), 0.5);
    EXPECT_NEAR(bg.width, screenWidth(), 0.5);
    rt::Rect fade = list->asset()->part("lowerFade")->getBounds(nullptr);
    EXPECT_NEAR(fade.y + fade.height, bg.y + bg.height, 0.5);
    EXPECT_NEAR(fade.width, screenWidth(), 0.5);
    // A list already exists at this point, so this also shows that a null worry is refused rather
    // than answered with the kept one.
    EXPECT_THROW(review().getActionListView(nullptr), std::invalid_argument);
}

TEST_F(ActionList, TheNoActionsBackgroundGivesWayToTheFirstActionRow) {
    boot();
    addWorry("The car makes a noise");
    openReview();
    auto list = showActions();
    ASSERT_EQ(list->list()->length(), 1);
    auto bg = list->noActionsBg();
    EXPECT_TRUE(bg->visible());
    double rowHeight = worryRow(*list)->height();
    // The background starts where the worry row ends, which is the place the first action row
    // takes over below.
    EXPECT_DOUBLE_EQ(bg->y(), rowHeight);
    EXPECT_DOUBLE_EQ(bg->scaleX(), designScale());

    addAction("Take it to the garage");
    ASSERT_EQ(list->list()->length(), 2);
    EXPECT_FALSE(bg->visible());
    // The row is fetched after the event, because adding an action rebuilds the rows. The list
    // view itself is still the one obtained before.
    auto row = actionRow(*list, 1);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(list->list()->childOffset(1), rowHeight);
    EXPECT_EQ(row->actionText()->text(), "Take it to the garage");
    EXPECT_EQ(row->dateText()->text(), "March 10, 2026.");
}

TEST_F(ActionList, TheNewActionIsListedFirstWithTodaysDate) {
    boot();
    worryWithActions("Exams next week", 2);
    openReview();
    auto list = showActions();
    ASSERT_EQ(list->list()->length(), 3);
    EXPECT_EQ(actionRow(*list, 1)->actionText()->text(), "Step 2");
    // Row 2 is Step 1, the older of the two, so its date is March 1.
    EXPECT_EQ(actionRow(*list, 2)->dateText()->text(), "March 1, 2026.");

    addAction("Make a revision plan");
    ASSERT_EQ(list->list()->length(), 4);
    EXPECT_EQ(actionRow(*list, 1)->actionText()->text(), "Make a revision plan");
    EXPECT_EQ(actionRow(*list, 1)->dateText()->text(), "March 10, 2026.");
    EXPECT_EQ(actionRow(*list, 2)->actionText()->text(), "Step 2");
    EXPECT_EQ(actionRow(*list, 3)->actionText()->text(), "Step 1");
    // Each row is as tall as its text needs, 48 design pixels below it.
    auto row = actionRow(*list, 1);
    // All three values are in the row's own unscaled units, so the sum holds on any screen width;
    // the scale is checked separately on the row's asset.
    EXPECT_NEAR(
        row->bg()->height(),
        row->actionText()->y() + row->actionText()->height() + ActionListActionItem::BOTTOM_MARGIN,
        1e-6);
    EXPECT_DOUBLE_EQ(row->asset()->scaleX(), designScale());
}

TEST_F(ActionList, AnotherWorrysUpdateLeavesTheListAlone) {
    boot();
    addWorry("Exams next week");
    auto other = addWorry("The car makes a noise");
    openReview();
    auto list = showActions();
    std::string shown = list->worry()->text();
    auto action = std::make_shared<WorryAction>();
    action->setText("Call the garage");
    action->timeStamp();
    WorryPtr otherCopy;
    // The worry is picked by its text from the review's own worries, so the test does not depend
    // on which of the two comes first.
    for (const auto& w : review().worries())
        if (w->text() != shown) otherCopy = w;
    ASSERT_TRUE(otherCopy);
    send(AppEvent::ADD_ACTION, EventData{{"worry", otherCopy}, {"action", action}});
    // One row means the worry alone: the action went to the other worry, so neither the rows nor
    // the background may change.
    EXPECT_EQ(list->list()->length(), 1);
    EXPECT_TRUE(list->noActionsBg()->visible());
}

// The button's place is the larger of 618 and the text's bottom plus 18. A text ending at 500
// gives 518, so the button stays at 618; one ending at 700 moves it to 718.
TEST_F(ActionList, TheAddActionsButtonStandsAt618OrEighteenBelowALongText) {
    struct Case {
        std::string text;
        bool belowText;
    };
    std::string longText;
    // The phrase has 35 characters, so 40 rounds make a text of 1400, enough to push the button
    // down.
    for (int i = 0; i < 40; ++i) longText += "and then something else went wrong ";
    const Case cases[] = {{"Rent is due", false}, {longText, true}};
    boot();
    for (const Case& c : cases) addWorry(c.text);
    openReview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        auto list = showActions(c.text);
        auto row = worryRow(*list);
        ASSERT_TRUE(row);
        auto text = row->textField();
        // This also proves that the wanted worry was found and the helper did not fall back to the
        // first one.
        EXPECT_EQ(text->text(), c.text);
        double textBottom = text->y() + text->height();
        double buttonY = row->addActionsButton()->y();
        if (c.belowText) {
            // Confirms that the text really is long enough for this case; otherwise the next check
            // could not tell the two rules apart.
            EXPECT_GT(textBottom + 18, 618);
            EXPECT_DOUBLE_EQ(buttonY, textBottom + 18);
        } else {
            EXPECT_LT(textBottom + 18, 618);
            EXPECT_DOUBLE_EQ(buttonY, 618);
        }
        // The badge follows the button, so it sits at 693 when the button is at 618.
        EXPECT_DOUBLE_EQ(row->badge()->y(), buttonY + 75);
        EXPECT_TRUE(row->badge()->visible());
        EXPECT_DOUBLE_EQ(row->content()->scaleX(), designScale());
    }
}

TEST_F(ActionList, ScrollsWithTheFingerOnlyWhenTheRowsDoNotFit) {
    struct Case {
        std::string worry;
        int actions;
        bool scrolls;
    };
    const Case cases[] = {{"One step will do", 1, false}, {"Many steps to take", 9, true}};
    boot();
    for (const Case& c : cases) worryWithActions(c.worry, c.actions);
    openReview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worry);
        auto list = showActions(c.worry);
        // The extra row is the worry: 2 rows for the short case, 10 for the long one.
        ASSERT_EQ(list->list()->length(), c.actions + 1);
        EXPECT_EQ(list->list()->scrollingRequired(), c.scrolls);
        // Held still before the lift: no throw, the list stays where the finger left it.
        drag(onPage(), 0, -100, 10, 8);
        host.advance(500);
        // Moving the finger up gives a negative scroll. Each case has a newly built list, so the
        // offset starts from 0.
        EXPECT_NEAR(list->list()->scroll(), c.scrolls ? -100 : 0, 1e-6);
    }
}

TEST_F(ActionList, ATapOnTheAddActionsButtonAsksToAddOneOnlyWhileTheListShows) {
    boot();
    addWorry("Exams next week");
    openReview();
    auto worry = review().worries().front();
    // The list is taken from the review directly, because the helper would make it visible.
    auto list = std::dynamic_pointer_cast<ActionListView>(review().getActionListView(worry));
    host.advance(100);
    auto button = worryRow(*list)->addActionsButton();
    // Hidden, the button is not there to tap.
    tapOn(*button);
    host.advance(100);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 0);

    list->view()->setVisible(true);
    rt::Rect b = button->getBounds(nullptr);
    // Ten pixels left of the button at mid-height. The list is visible by now, so a missing
    // request can be due to the position alone.
    host.tap(b.x - 10, b.y + b.height / 2);
    host.advance(100);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 0);

    tapOn(*button);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 1);
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    const auto* asked = last(AppEvent::NAV_ADD_ACTION);
    ASSERT_TRUE(asked && asked->data);
    // Worries are compared by id, so the check holds even if the event carries another instance of
    // the same worry.
    EXPECT_EQ(asked->data->get<WorryPtr>("worry")->id(), worry->id());
}

TEST_F(ActionList, ReleasedItHearsNothingMore) {
    boot();
    addWorry("Exams next week");
    openReview();
    // Holding this pointer keeps the view alive after its removal, so its released state can still
    // be read.
    auto list = showActions();
    auto button = worryRow(*list)->addActionsButton();
    // The position is noted while the button is still on the stage, so the later tap lands on the
    // same spot.
    rt::Point at = centreOf(*button);
    review().removeActionListView();
    EXPECT_TRUE(list->released());
    EXPECT_FALSE(list->list());
    // The list's own worry gains an action, the event that would rebuild it if it were still
    // listening.
    addAction("Make a plan");
    host.tap(at.x, at.y);
    host.advance(100);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 0);
}

}  // namespace
}  // namespace frettle::reviewtest
