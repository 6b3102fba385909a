// The add-action screen in the real app, opened over the review: what it shows, which texts
// let OK through, what is stored and how, and every way of leaving it.

#include <gtest/gtest.h>

#include "runtime/event/InputEvents.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/view/actionlist/ActionListActionItem.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "tests/app/view/addaction/AddActionScenario.h"

namespace frettle::addactiontest {
namespace {

using AddActionScreen = AddActionScenario;
using AddActionLeaving = AddActionScenario;

// These tests open the add-action screen over the real review, type through the host's text input,
// and judge the result by the events heard and the screen left showing. OK trims the text, sends
// the action and then closes with the label "OK"; the ways back close with "back" and send no
// action. An accepted action is followed further, into the review's list and the stored worries.
// Opening needs a booted app with at least one worry, and the loops that boot several times reset
// the fixture by hand between passes.
TEST_F(AddActionScreen, NeedsAWorryAndAnAction) {
    boot();
    auto d = main->dispatcher();
    auto worry = Worry::create();
    struct Case {
        EventData data;
        const char* error;
    };
    // The third case holds the action by value instead of in a shared pointer. The view looks for
    // the pointer type, so this counts as no action at all.
    const Case cases[] = {
        {EventData{{"action", std::make_shared<WorryAction>()}},
         "AddActionView expects a Worry object in view data"},
        {EventData{{"worry", worry}}, "AddActionView expects a WorryAction object in view data"},
        {EventData{{"worry", worry}, {"action", WorryAction{}}},
         "AddActionView expects a WorryAction object in view data"},
    };
    for (const Case& c : cases) {
        try {
            AddActionView view(d, std::make_shared<const EventData>(c.data));
            // Reached when the constructor returns normally, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << "built without " << c.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // Null data is refused with the same exception type as an incomplete set.
    EXPECT_THROW(AddActionView(d, nullptr), std::invalid_argument);
}

TEST_F(AddActionScreen, ShowsTheWorryOnOneLineAndItsBadgeEvenAtZero) {
    boot();
    std::string text(260, 'w');
    // Spaces at 5, 11, 17 and so on make words of five letters, giving the fitting code places to
    // break.
    for (std::size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
    // The count is 0 instead of the helper's usual 1, to show that the badge does not hide at
    // zero.
    addWorry(text, 0);
    openAddAction();
    auto line = screen().worryText();
    EXPECT_EQ(line->numLines(), 1);
    // The next line subtracts 3 from an unsigned size, which would wrap round for a shorter text,
    // so the test stops here.
    ASSERT_GE(line->text().size(), 3u);
    EXPECT_EQ(line->text().substr(line->text().size() - 3), "...");
    EXPECT_LE(line->textWidth(), screen().maxWorryTextWidth());
    // The same line as the plain loop gives, from the first 200 characters.
    EXPECT_EQ(line->text(), TextFitUtil::fitOneLine(text, line->format(),
                                                    screen().maxWorryTextWidth(), 200, 500));
    EXPECT_TRUE(screen().badge()->visible());
    EXPECT_EQ(screen().badge()->part<rt::TextField>("text")->text(), "0");

    EXPECT_EQ(screen().placeholder()->text(), "To solve this problem I can\u2026");
    EXPECT_TRUE(screen().placeholder()->visible());
    EXPECT_EQ(field().text(), "");
    EXPECT_FALSE(screen().okButton()->enabled());
    EXPECT_TRUE(field().nativeField()->focused());
}

TEST_F(AddActionScreen, TheFieldTakesThePlaceholdersPlaceWidthAndFont) {
    boot();
    addWorry("Exams next week");
    openAddAction();
    auto action = screen().asset()->part("action");
    auto f = screen().placeholder();
    double s = action->scaleX();
    // The native field lies on the stage and not inside the scaled part, so the placeholder's
    // offset is scaled, added to the part's position and rounded to whole pixels. With a part at
    // 0, an offset of 60 and a scale of 0.5, x is 30.
    EXPECT_DOUBLE_EQ(field().x(), std::round(action->x() + f->x() * s));
    EXPECT_DOUBLE_EQ(field().y(), std::round(action->y() + f->y() * s));
    EXPECT_EQ(field().width(), static_cast<unsigned>(std::round(f->width() * s)));
    // The font size is scaled too, so the typed text matches the prompt it replaces.
    EXPECT_DOUBLE_EQ(field().fontSize(), std::round(f->format().fontSize * s));
    EXPECT_EQ(field().fontFamily(), "sans-serif-thin");
    EXPECT_EQ(field().color(), 0x0072CEu);
    EXPECT_EQ(field().numberOfLines(), 2u);
    // Laid out across the screen as drawn: the text starts 60 design pixels in.
    double scale = host.stage().stageWidth() / 750.0;
    // The checks above take the scale from the part itself and would agree even if it were wrong.
    // This one ties it to the stage width.
    EXPECT_NEAR(s, scale, 1e-9);
    EXPECT_NEAR(field().x(), 60 * scale, 1);
}

TEST_F(AddActionScreen, TextsWithNothingInThemKeepOkDisabledAndSilent) {
    // Blank text and the untouched prompt both count as nothing, with or without white space
    // around them.
    const std::string texts[] = {"   ", " \n \n ", "To solve this problem I can\u2026",
                                 "  To solve this problem I can\u2026 \n"};
    boot();
    addWorry("Exams next week");
    openAddAction();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Typing adds to what the field holds, so the previous case's text has to go first.
        field().setText("");
        type(text);
        EXPECT_FALSE(screen().okButton()->enabled());
        int before = clicks();
        pressOk();
        host.advance(100);
        // A disabled button makes no tap sound either, so the count must not move.
        EXPECT_EQ(clicks(), before);
        EXPECT_EQ(count(AppEvent::ADD_ACTION), 0);
        EXPECT_EQ(current(), "AddActionView");
    }
    // The prompt went with the first change and stays away.
    EXPECT_FALSE(screen().placeholder()->visible());
    // The last case's text is still in the field, so this makes the prompt followed by a line
    // break and an x. One character beyond the prompt is enough to enable OK.
    type("x");
    EXPECT_TRUE(screen().okButton()->enabled());
}

TEST_F(AddActionScreen, OkStoresTheTrimmedActionFirstWithTodaysDateAndItIsReadBackAfterARestart) {
    boot();
    addWorry("Exams next week");
    openAddAction();
    // The list is taken before the action exists, so the later check shows an existing list being
    // updated rather than a new one being built.
    auto list = std::dynamic_pointer_cast<ActionListView>(
        reviewScreen().getActionListView(reviewScreen().worries().front()));
    ASSERT_TRUE(list);
    type("  Make a revision plan");
    // Enter puts a line break into the text and does not submit it. With the next space the field
    // holds two leading spaces, the sentence, a break and a space, all of which trimming must
    // remove except the sentence.
    host.key(rt::Keys::ENTER);
    type(" ");
    pressOk();
    EXPECT_EQ(clicks(), 1);
    ASSERT_EQ(count(AppEvent::ADD_ACTION), 1);
    auto action = last(AppEvent::ADD_ACTION)->data->get<std::shared_ptr<WorryAction>>("action");
    EXPECT_EQ(action->text(), "Make a revision plan");
    EXPECT_EQ(action->getFormattedDate(), "March 10, 2026.");
    EXPECT_EQ(closedWith(), "OK");
    // Closing, the page still shows the text as it was typed.
    EXPECT_FALSE(field().visible());
    EXPECT_TRUE(screen().placeholder()->visible());
    EXPECT_EQ(screen().placeholder()->text(), "  Make a revision plan\n ");
    EXPECT_EQ(field().text(), "Make a revision plan");

    // The review's list shows it at the top.
    ASSERT_EQ(list->list()->length(), 2);
    auto row = std::dynamic_pointer_cast<ActionListActionItem>(list->list()->getChildItem(1));
    EXPECT_EQ(row->actionText()->text(), "Make a revision plan");
    EXPECT_EQ(row->dateText()->text(), "March 10, 2026.");
    host.advance(2000);
    EXPECT_EQ(current(), "ReviewView");
    // The order matters: asking for the screen throws once it has been destroyed, so expiry is
    // tested first.
    EXPECT_TRUE(built.expired() || screen().released());

    // From here the store is read, to show that the action was saved and not just displayed.
    auto stored = storedWorries();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0]->actions().size(), 1u);
    EXPECT_EQ(stored[0]->actions()[0].text(), "Make a revision plan");
    EXPECT_EQ(stored[0]->actions()[0].getFormattedDate(), "March 10, 2026.");

    // Quit and start again on the same folder: the review's list reads it back.
    restartProcess();
    // No worry is added after this boot, so whatever the review shows must come from the store.
    boot();
    send(AppEvent::NAV_REVIEW);
    host.advance(2000);
    ASSERT_EQ(current(), "ReviewView");
    auto reread = std::dynamic_pointer_cast<ActionListView>(
        reviewScreen().getActionListView(reviewScreen().worries().front()));
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->list()->length(), 2);
    auto again = std::dynamic_pointer_cast<ActionListActionItem>(reread->list()->getChildItem(1));
    EXPECT_EQ(again->actionText()->text(), "Make a revision plan");
    EXPECT_EQ(again->dateText()->text(), "March 10, 2026.");
}

TEST_F(AddActionLeaving, BackByButtonKeyOrTheFieldsOwnKeyClosesOnceWithoutAdding) {
    enum class Way { Button, KeyInField, KeyOnScreen };
    for (Way way : {Way::Button, Way::KeyInField, Way::KeyOnScreen}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Each way starts from a fresh app, since leaving the screen ends the scenario.
        boot();
        addWorry("Exams next week");
        openAddAction();
        type("Half a thought");
        if (way == Way::Button) {
            pressBack();
        } else {
            // Without the focus, the key reaches the screen through the app's back handling.
            if (way == Way::KeyOnScreen) textInput().clearFocus();
            host.key(rt::Keys::BACK);
        }
        // Checked before time moves on: the close request goes out at once, and exactly one of
        // them.
        EXPECT_EQ(count(AppEvent::NAV_CLOSE_VIEW), 1);
        EXPECT_EQ(closedWith(), "back");
        EXPECT_EQ(clicks(), 1);
        EXPECT_FALSE(field().visible());
        EXPECT_FALSE(field().nativeField()->focused());
        host.advance(2000);
        EXPECT_EQ(current(), "ReviewView");
        EXPECT_EQ(count(AppEvent::ADD_ACTION), 0);
        EXPECT_TRUE(reviewScreen().worries().front()->actions().empty());
        // The fixture is reset by hand between passes. The heard events are cleared as well, or
        // the counts of 1 would grow to 2 on the second pass. The closing SetUp leaves a prepared
        // fixture for the framework's own TearDown after the last pass.
        TearDown();
        heard.clear();
        SetUp();
    }
}

TEST_F(AddActionLeaving, PuttingTheKeyboardAwayGoesBackOffIOSOnly) {
    struct Case {
        const char* version;
        const char* manufacturer;
        bool leaves;
    };
    for (const Case& c :
         {Case{"IOS 30,0,0", "Apple iPhone", false}, Case{"AND 30,0,0", "Android Linux", true}}) {
        SCOPED_TRACE(c.version);
        // The platform is set on each pass before booting, because TearDown puts the saved one
        // back.
        usePlatform(c.version, c.manufacturer);
        host.simulateSoftKeyboard(260, 0);
        boot();
        addWorry("Exams next week");
        openAddAction();
        host.advance(500);
        type("Ask for help");
        // The keyboard is put away as the user would do it, without a back key or a tap on the
        // screen's buttons.
        host.dismissSoftKeyboard();
        // Off iOS the close request is sent immediately; the screen itself changes during the time
        // that follows.
        EXPECT_EQ(count(AppEvent::NAV_CLOSE_VIEW), c.leaves ? 1 : 0);
        host.advance(2000);
        EXPECT_EQ(current(), c.leaves ? "ReviewView" : "AddActionView");
        if (!c.leaves) {
            // Where the screen stays, the field keeps the focus, so the user can go on with the
            // text.
            EXPECT_TRUE(field().nativeField()->focused());
        }
        TearDown();
        heard.clear();
        SetUp();
    }
}

TEST_F(AddActionLeaving, TheMenuFreezesTheFieldAndBackWaitsForTheInterface) {
    host.simulateSoftKeyboard(260, 0);
    boot();
    addWorry("Exams next week");
    openAddAction();
    host.advance(500);
    // The footer rides on the keyboard.
    EXPECT_NEAR(screen().asset()->part("footer")->getBounds(nullptr).bottom(), 667 - 260, 0.5);
    EXPECT_TRUE(screen().entry().textViewportValid());
    // The visible part of the field begins right under the worry line, rounded to whole pixels
    // like the field's own position.
    EXPECT_EQ(field().nativeField()->viewPort().y,
              std::round(screen().asset()->part("worry")->getBounds(nullptr).bottom()));
    type("Plan");
    send(AppEvent::MENU_OPENING);
    // Opening the menu freezes the field and lowers the keyboard; closing it must undo the freeze
    // and return the focus, so that typing can continue.
    EXPECT_TRUE(field().frozen());
    EXPECT_FALSE(textInput().softKeyboardUp());
    send(AppEvent::MENU_CLOSED);
    EXPECT_FALSE(field().frozen());
    EXPECT_TRUE(field().nativeField()->focused());

    // "Plan" is in the field, so OK has a text it would accept. The switched-off interface is what
    // holds both buttons back.
    send(AppEvent::SET_UI_ENABLED, EventData{{"enabled", false}});
    pressBack();
    pressOk();
    // The count covers the whole test, so it also shows that the menu lowering the keyboard was
    // not taken as a wish to leave.
    EXPECT_EQ(count(AppEvent::NAV_CLOSE_VIEW), 0);
    EXPECT_EQ(count(AppEvent::ADD_ACTION), 0);
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
}  // namespace frettle::addactiontest
