// The add-worry screen in the running app: what it shows when displayed, which texts OK
// accepts, what Back and OK send, and what is stored.

#include "tests/app/view/addworry/AddWorryScenario.h"

#include <algorithm>

#include "runtime/display/TextField.h"
#include "runtime/text/TextLayout.h"
#include "runtime/tween/Tween.h"
#include "src/layout/Constraint.h"
#include "src/view/addworry/AddWorryViewTransitionController.h"

namespace frettle::addworrytest {
namespace {

using AddWorryView_ = AddWorryScenario;

// The field and the prompt's card are both expected to start at this edge. It is read from the
// layout, so the tests follow the header's real height and need no fixed number.
double headerBottom(AddWorryView& s) {
    return Constraint::read(*s.root()->part("header"), LayoutAttribute::BOTTOM);
}

// One platform and the font family the field must get there.
struct FaceCase {
    Os os;
    const char* family;
};

// Joins the running-app fixture to a platform parameter, so the same checks run once for each row
// of the suite below.
class AddWorryOnPlatform : public AddWorryScenario,
                           public ::testing::WithParamInterface<FaceCase> {};

// The field sits exactly over the prompt, in the prompt's type scaled to the screen.
TEST_P(AddWorryOnPlatform, TheFieldLiesOverThePromptInThePlatformsThinFace) {
    openAddWorry(GetParam().os);
    auto& s = screen();
    auto prompt = s.placeholder()->part<rt::TextField>("text");
    // The page is laid out 750 units wide and the test screen is 375, which makes the scale 0.5.
    // The expected field numbers below are the prompt's own numbers times this.
    double scale = s.root()->part("worryText")->scaleX();
    EXPECT_DOUBLE_EQ(scale, 375.0 / 750.0);
    EXPECT_EQ(field().fontFamily(), GetParam().family);
    // Place, width and font size are compared after rounding, since the field takes whole pixels
    // while the prompt's scaled numbers may have fractions. The width adds 2 units to the prompt's
    // box before scaling, so it must not be computed from the rounded value.
    EXPECT_EQ(field().x(), std::round(prompt->x() * scale));
    EXPECT_EQ(field().y(), std::round(headerBottom(s)));
    EXPECT_EQ(field().width(), unsigned(std::round((prompt->boxWidth() + 2) * scale)));
    EXPECT_EQ(field().fontSize(), std::round(prompt->format().fontSize * scale));
    EXPECT_EQ(field().color(), 0x0072CEu);
    EXPECT_EQ(field().autoCapitalize(), rt::AutoCapitalize::Sentence);
    EXPECT_TRUE(field().autoCorrect());
    EXPECT_TRUE(field().multiline());
    EXPECT_EQ(field().numberOfLines(), 2u);
    EXPECT_EQ(field().text(), "");
    // The prompt's card on the page, just below the header, in one flat grey.
    EXPECT_EQ(prompt->text(), "I'm worried about\u2026");
    EXPECT_TRUE(s.placeholder()->visible());
    EXPECT_EQ(s.placeholder()->getBounds(nullptr).y, headerBottom(s));
    // With the multipliers at nothing, the card's own colours drop out and the offsets alone
    // decide: red 6B, green 6E, blue 71. That is what makes the grey flat whatever the card is
    // drawn in.
    const auto& grey = s.placeholder()->colorTransform();
    EXPECT_EQ(grey.redMultiplier + grey.greenMultiplier + grey.blueMultiplier, 0);
    EXPECT_EQ(int(grey.redOffset) << 16 | int(grey.greenOffset) << 8 | int(grey.blueOffset),
              0x6B6E71);
    // The card also has a count and a button for adding actions, neither of which belongs on this
    // screen.
    EXPECT_FALSE(s.placeholder()->part("count")->visible());
    EXPECT_FALSE(s.placeholder()->part("addActionsButton")->visible());
    EXPECT_TRUE(fieldFocused());
    EXPECT_TRUE(s.viewActive());
    EXPECT_TRUE(nav().getUIEnabled());
    EXPECT_FALSE(s.okButton()->enabled());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-add-worry-input"), 1);
    EXPECT_EQ(nav().currentViewFlurryTrackingId(), "screen-add-worry-input");
    EXPECT_EQ(nav().currentViewGATrackingId(), "Add Worry");
}

// GoogleTest finds this by the argument's namespace and uses it to print a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FaceCase& c, std::ostream* os) { *os << osName(c.os); }

// The last argument names each test after its platform instead of its index. The names must differ
// from row to row and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faces, AddWorryOnPlatform,
                         ::testing::Values(FaceCase{Os::Linux, "sans-serif-thin"},
                                           FaceCase{Os::Android, "sans-serif-thin"},
                                           FaceCase{Os::IOS, "HelveticaNeue-Thin"}),
                         [](const auto& info) { return std::string(osName(info.param.os)); });

TEST_F(AddWorryView_, OkIsEnabledOnlyForSomethingWrittenOtherThanThePrompt) {
    struct Case {
        const char* typed;
        int lineBreaks;  // Enter presses after the text
        bool valid;
    };
    // A text counts as written only if something is left after trimming and that isn't the prompt.
    // The row with three dots is accepted because it differs from the ellipsis, and so is the
    // prompt once a word follows it.
    const Case cases[] = {
        {" ", 0, false},
        {"   ", 2, false},
        {"\t ", 1, false},
        {"\u00A0\u3000", 0, false},
        {"I'm worried about\u2026", 0, false},
        {"  I'm worried about\u2026  ", 1, false},
        {"I'm worried about...", 0, true},
        {"I'm worried about\u2026 money", 0, true},
        {"x", 0, true},
        {"  rent  ", 2, true},
    };
    openAddWorry();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << '"' << c.typed << "\" + " << c.lineBreaks << " line breaks");
        // One screen serves the whole table, so the field is emptied before each row; otherwise
        // the text of the row before would still be in it.
        field().setText("");
        type(c.typed);
        for (int i = 0; i < c.lineBreaks; ++i) lineBreak();
        EXPECT_EQ(screen().okButton()->enabled(), c.valid);
        // Disabled or not, OK still takes a press.
        EXPECT_TRUE(screen().okButton()->mouseEnabled());
    }
}

TEST_F(AddWorryView_, OkWithNothingWrittenOnlyClicks) {
    openAddWorry();
    type("  ");
    lineBreak();
    type(" ");
    // The button looks disabled but takes the press, so the click is still counted. What must not
    // follow is the event, the change to the complete state or a stored worry.
    pressOk();
    // Half a second goes by before the checks, so that a submit started with a delay would show
    // too.
    host.advance(500);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    EXPECT_FALSE(screen().addWorryCompleteShowing());
    EXPECT_TRUE(screen().viewActive());
    EXPECT_EQ(activeList().size(), 0u);
}

TEST_F(AddWorryView_, ThePromptGoesAtTheFirstChangeAndStaysAway) {
    openAddWorry();
    EXPECT_TRUE(screen().placeholder()->visible());
    type("a");
    EXPECT_FALSE(screen().placeholder()->visible());
    // The field is empty again, yet the prompt stays hidden: the first change decides it, not
    // whether there is text. OK does follow the text and is disabled again.
    host.key(rt::Keys::BACKSPACE);
    EXPECT_EQ(field().text(), "");
    EXPECT_FALSE(screen().placeholder()->visible());
    EXPECT_FALSE(screen().okButton()->enabled());
}

TEST_F(AddWorryView_, SubmitStoresTheTrimmedWorryWithItsCreationTime) {
    openAddWorry();
    type("  ");
    lineBreak();
    type(" Rent is due on Monday  ");
    lineBreak();
    lineBreak();
    // An assertion rather than an expectation, since pressing a disabled OK would make the rest of
    // the test fail for the wrong reason.
    ASSERT_TRUE(screen().okButton()->enabled());
    // Taken before the press, so the event can be shown to carry this very object and not a copy
    // of it.
    WorryPtr worry = screen().worry();
    pressOk();
    EXPECT_EQ(clicks(), 1);
    ASSERT_EQ(count(AppEvent::ADD_WORRY), 1);
    EXPECT_EQ(last(AppEvent::ADD_WORRY)->data->get<WorryPtr>("worry"), worry);
    EXPECT_EQ(worry->text(), "Rent is due on Monday");
    // Trimming is written back to the field as well, so what is on screen matches what was stored.
    EXPECT_EQ(field().text(), "Rent is due on Monday");
    // Must hold before the next line looks through it, as there may be no date at all.
    ASSERT_TRUE(worry->createdDateString());
    EXPECT_FALSE(worry->createdDateString()->empty());
    ASSERT_EQ(activeList().size(), 1u);

    // Read back from storage, apart from the list in memory, to show that text and date both
    // survived the saving.
    auto stored = storedWorries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text(), "Rent is due on Monday");
    EXPECT_EQ(stored[0]->createdDateString(), worry->createdDateString());
}

// What is typed, and what storage must hold afterwards.
struct TypedCase {
    const char* typed;
    const char* stored;
};

class AddWorryTypedCase : public AddWorryScenario,
                          public ::testing::WithParamInterface<TypedCase> {};

// The field keeps the case the user typed; only the white space at the ends goes.
TEST_P(AddWorryTypedCase, TheWorryIsStoredInTheCaseItWasTyped) {
    openAddWorry();
    // The field is checked before OK is pressed, while its text is untrimmed: even the leading
    // spaces must still be there.
    type(GetParam().typed);
    EXPECT_EQ(field().text(), GetParam().typed);
    pressOk();
    host.advance(2000);
    auto stored = storedWorries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text(), GetParam().stored);
}

// The rows begin sentences with small letters on purpose. The field asks for sentence capitals,
// and that may guide a keyboard but must not change text that has already been entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddWorryTypedCase,
    ::testing::Values(TypedCase{"eBay refund. iPhone broke. ok", "eBay refund. iPhone broke. ok"},
                      TypedCase{"   will the boiler hold?   ", "will the boiler hold?"},
                      TypedCase{"what if i'm late? again!", "what if i'm late? again!"},
                      TypedCase{"SHOUTING and whispering", "SHOUTING and whispering"}));

// Emoji and other scripts draw from the fallback fonts, in the field and on the card alike.
TEST_F(AddWorryView_, AWorryInAnyScriptIsDrawnWithoutBoxes) {
    openAddWorry();
    // Plain Latin text, an emoji, Chinese, Arabic and two symbols in one string, so a single face
    // is unlikely to cover it.
    const std::string worry = "the exam \U0001F61F \u8003\u8bd5 "
                              "\u0627\u0644\u0627\u0645\u062a\u062d\u0627\u0646 \u2764 \u2713";
    type(worry);
    EXPECT_EQ(field().nativeField()->layout().unknownGlyphCount(), 0);
    pressOk();
    host.advance(300);
    // Submitting moves the text from the field onto the card, which has a layout of its own. The
    // card's text is asserted first, because a glyph count of zero on some other text would prove
    // nothing.
    auto card = screen().placeholder()->part<rt::TextField>("text");
    ASSERT_EQ(card->text(), worry);
    EXPECT_EQ(card->layout().unknownGlyphCount(), 0);
    EXPECT_EQ(storedWorries().at(0)->text(), worry);
}

// Once submitted, OK and the back key can no longer add the worry a second time.
TEST_F(AddWorryView_, AWorryIsSentOnce) {
    openAddWorry();
    type("The dentist");
    pressOk();
    // The second press comes 100 ms after the first, while the sheet is still folding. That is
    // when a quick double tap would land.
    host.advance(100);
    pressOk();
    host.advance(2000);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 1);
    EXPECT_EQ(activeList().size(), 1u);
    // Back now leaves like the confirmation panel: home, with the worry kept.
    host.key(rt::Keys::BACK);
    // Counted before the clock moves on: the key must be answered at once, not when the next
    // screen arrives.
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 1);
    EXPECT_EQ(activeList().size(), 1u);
}

TEST_F(AddWorryView_, AfterSubmitTheScreenIsTrackedAsComplete) {
    openAddWorry();
    type("The car's noise");
    EXPECT_FALSE(screen().addWorryCompleteShowing());
    pressOk();
    // No time has passed since the press, so the screen must change its state and its tracking ids
    // right away and not wait for the sheet to fold.
    EXPECT_TRUE(screen().addWorryCompleteShowing());
    EXPECT_FALSE(screen().viewActive());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-add-worry-complete"), 1);
    EXPECT_EQ(nav().currentViewFlurryTrackingId(), "screen-add-worry-complete");
    EXPECT_EQ(nav().currentViewGATrackingId(), "Add Worry Complete");
}

TEST_F(AddWorryView_, SubmitFoldsTheWorryIntoTheTickAndRaisesThePanel) {
    openAddWorry();
    type("Flights for the wedding");
    auto& s = screen();
    // The height of the test screen. The sheet's resting place is a share of it: 0.27 * 667 is
    // about 180.
    double h = 667;
    pressOk();
    auto& p = paper();
    // The sheet, full size on this screen right above the panel, carries the finished card.
    EXPECT_EQ(p.asset()->parent(), s.root().get());
    // The panel must lie directly beneath the sheet. With anything between them, the sheet would
    // not seem to fold down onto the panel.
    EXPECT_EQ(s.root()->getChildIndex(p.asset().get()),
              s.root()->getChildIndex(s.completeButton().get()) + 1);
    EXPECT_EQ(p.icon(), PaperAnimationController::ICON_TICK);
    EXPECT_DOUBLE_EQ(p.closedPosition.y, 0.27 * h);
    EXPECT_DOUBLE_EQ(p.closedPosition.animScale, 0.22);
    EXPECT_DOUBLE_EQ(p.closedPosition.stickerScale, 0.85);
    // The card is moved into the sheet rather than copied, so it folds along with it. Its grey is
    // gone by then, since it now shows a worry and not the prompt.
    EXPECT_EQ(s.placeholder()->parent(), p.contentHolder().get());
    EXPECT_EQ(s.placeholder()->part<rt::TextField>("text")->text(), "Flights for the wedding");
    EXPECT_TRUE(s.placeholder()->colorTransform().isIdentityColor());
    // The native field is drawn apart from the display list, so it is checked separately. Left
    // visible, it would stay over the folding sheet.
    EXPECT_FALSE(field().visible());
    EXPECT_FALSE(field().nativeField()->visible());
    EXPECT_FALSE(s.root()->part("bg")->visible());
    EXPECT_TRUE(s.completeButton()->visible());
    // The panel starts just below the screen and rises with the fold, ending at about 180, where
    // the sheet comes to rest.
    EXPECT_DOUBLE_EQ(s.completeButton()->y(), h);
    EXPECT_TRUE(p.animating());

    host.advance(1200);
    EXPECT_FALSE(p.animating());
    EXPECT_EQ(p.anim()->currentFrame(), 1);
    EXPECT_DOUBLE_EQ(p.asset()->y(), 0.27 * h);
    // Once folded, the sheet has let go of the card and is empty for its next use.
    EXPECT_EQ(p.contentHolder()->numChildren(), 0);
    EXPECT_NEAR(s.completeButton()->y(), 0.27 * h, 1e-6);
    // The panel's backdrop reaches the bottom of the screen from there.
    EXPECT_GE(s.completeButton()->getBounds(nullptr).bottom(), h);
    // The footer has left through the bottom edge and the header through the top, so only the
    // panel and the tick remain.
    EXPECT_DOUBLE_EQ(s.root()->part("footer")->y(), h);
    EXPECT_LE(s.root()->part("header")->getBounds(nullptr).bottom(), 0);
}

TEST_F(AddWorryView_, ThePanelLeadsHomeEvenWhileTheInterfaceIsLocked) {
    openAddWorry();
    type("Exams");
    pressOk();
    host.advance(1200);
    StandInScreen holder(main->dispatcher(), "holder");
    // The lock is taken in the name of a separate holder, as another screen would do it. The same
    // holder has to lift it again further down.
    main->dispatcher()->dispatchEvent(
        AppEvent(AppEvent::SET_UI_ENABLED, EventData{{"enabled", false}}, &holder));
    // Submitting has already clicked once, so only the difference counts.
    int before = clicks();
    tapOn(*screen().completeButton());
    // Unlike Back and OK, the panel's button heeds the press under a lock.
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    main->dispatcher()->dispatchEvent(
        AppEvent(AppEvent::SET_UI_ENABLED, EventData{{"enabled", true}}, &holder));
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
    // Only a weak pointer to the screen is kept, so this shows that it was destroyed and not
    // merely taken off the stage.
    EXPECT_TRUE(built.expired());
    holder.release();
}

TEST_F(AddWorryView_, BackDropsTheWorryAndGoesHome) {
    openAddWorry();
    type("Something I'd rather not keep");
    pressBack();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    EXPECT_FALSE(screen().viewActive());
    // The sheet is shared with the other screens. It has to be off this one as soon as Back is
    // pressed, before the page goes.
    EXPECT_EQ(paper().asset()->parent(), nullptr);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(activeList().size(), 0u);
    EXPECT_TRUE(storedWorries().empty());
}

TEST_F(AddWorryView_, TheBackKeyIsTheBackButton) {
    openAddWorry();
    type("Noise upstairs");
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
}

TEST_F(AddWorryView_, BackAndOkWaitWhileTheInterfaceIsLocked) {
    openAddWorry();
    type("Taxes");
    StandInScreen holder(main->dispatcher(), "holder");
    main->dispatcher()->dispatchEvent(
        AppEvent(AppEvent::SET_UI_ENABLED, EventData{{"enabled", false}}, &holder));
    // All three ways out are tried under the lock. A refused press makes no click and leaves only
    // a line in the log.
    pressBack();
    pressOk();
    host.key(rt::Keys::BACK);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    EXPECT_TRUE(log.contains("AddWorryView ignored back, ui is disabled"));
    EXPECT_TRUE(log.contains("AddWorryView ignored ok, ui is disabled"));
    main->dispatcher()->dispatchEvent(
        AppEvent(AppEvent::SET_UI_ENABLED, EventData{{"enabled", true}}, &holder));
    // The refusals must not have used anything up: the same text and the same button work once the
    // lock is lifted.
    pressOk();
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 1);
    holder.release();
}

// Until it is displayed the screen holds the interface lock, and lets it go once it is.
TEST_F(AddWorryView_, HoldsTheInterfaceLockUntilDisplayed) {
    boot();
    unfoldSheetAsHomeDoes();
    send(AppEvent::NAV_ADD_WORRY);
    // The screen is already built here but not yet displayed, which is the state this test is
    // about.
    ASSERT_FALSE(built.expired());
    EXPECT_FALSE(nav().getUIEnabled());
    // The native field is made only on display, so until then there is nothing to type into.
    EXPECT_FALSE(screen().nativeText());
    host.advance(1000);
    EXPECT_TRUE(screen().nativeText());
    EXPECT_TRUE(nav().getUIEnabled());
}

// The page replaces the full-size sheet at once: fully opaque from its first frame on screen.
TEST_F(AddWorryView_, OpensWithoutAFade) {
    boot();
    unfoldSheetAsHomeDoes();
    send(AppEvent::NAV_ADD_WORRY);
    auto view = built.lock();
    ASSERT_TRUE(view);
    auto controller = view->getViewTransitionController();
    EXPECT_TRUE(std::dynamic_pointer_cast<AddWorryViewTransitionController>(controller));
    controller->release();
    // Runs frame by frame until the native field appears, for at most 120 frames or two seconds.
    // Frames before the page is on the stage don't count, and a fade would show as an alpha below
    // 1 in one of the others.
    int framesOnScreen = 0;
    for (int i = 0; i < 120 && !view->nativeText(); ++i) {
        host.advance(1000.0 / 60);
        if (!view->root()->onStage()) continue;
        ++framesOnScreen;
        EXPECT_EQ(view->root()->alpha(), 1) << "frame " << framesOnScreen;
    }
    EXPECT_TRUE(view->nativeText());
    // The native field must follow the page within two frames, or the user would see a page that
    // can't be typed in.
    EXPECT_LE(framesOnScreen, 2);
}

TEST_F(AddWorryView_, TheEntranceSlidesTheTitleInAndFadesTheFooterIn) {
    boot();
    unfoldSheetAsHomeDoes();
    send(AppEvent::NAV_ADD_WORRY);
    auto view = built.lock();
    ASSERT_TRUE(view);
    auto title = view->root()->part("header.title");
    auto footer = view->root()->part("footer");
    // Has to be read before the page comes on stage, because the entrance then lifts the title by
    // 110 units and slides it back to this place.
    double restingTitle = title->y();
    while (!view->root()->onStage()) host.advance(1000.0 / 60);
    EXPECT_DOUBLE_EQ(title->y(), restingTitle - 110);
    EXPECT_EQ(footer->alpha(), 0);
    EXPECT_EQ(view->placeholder()->alpha(), 0);
    host.advance(400);
    // The order matters as well as the end. After 400 ms the title and the prompt have arrived
    // while the footer has barely begun; 450 ms later the footer is there too.
    EXPECT_NEAR(title->y(), restingTitle, 1e-9);
    EXPECT_NEAR(view->placeholder()->alpha(), 1, 1e-9);
    EXPECT_LT(footer->alpha(), 0.1);
    host.advance(450);
    EXPECT_NEAR(footer->alpha(), 1, 1e-9);
    // With no soft keyboard the footer stands on the bottom of the screen.
    EXPECT_DOUBLE_EQ(footer->getBounds(nullptr).bottom(), 667);
}

TEST_F(AddWorryView_, ClearsTheSheetItTakesOverFrom) {
    boot();
    unfoldSheetAsHomeDoes();
    // Stands for content the home screen left in the shared sheet. If it stayed, it would fold up
    // together with the next worry's card.
    paper().addContent(rt::DisplayContainer::create("homeContent"));
    send(AppEvent::NAV_ADD_WORRY);
    host.advance(1000);
    EXPECT_EQ(paper().contentHolder()->numChildren(), 0);
}

TEST_F(AddWorryView_, WithoutAWorryTheScreenIsNotBuilt) {
    boot();
    // No data, empty data, a null worry and a value of another type must be refused alike, with
    // the same exception and message.
    for (const auto& data :
         {std::shared_ptr<const EventData>(), std::make_shared<const EventData>(),
          std::make_shared<const EventData>(EventData{{"worry", WorryPtr()}}),
          std::make_shared<const EventData>(EventData{{"worry", std::string("not a worry")}})}) {
        try {
            // When a constructor throws, the object's own destructor doesn't run. An interface
            // lock taken before the check would therefore never be lifted, which is what the last
            // expectation looks for.
            AddWorryView view(main->dispatcher(), data);
            ADD_FAILURE() << "built without a worry";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "EditView expects a worry object in view data");
        }
    }
    // Nothing was left holding the interface.
    EXPECT_TRUE(nav().getUIEnabled());
}

TEST_F(AddWorryView_, AnExistingWorrysTextIsShownAndEdited) {
    boot();
    unfoldSheetAsHomeDoes();
    auto worry = Worry::create();
    worry->setText("Old words");
    // Built by hand, since the worry has to come with a text already in it. The steps of a normal
    // opening are then done in order: onto the stage first, then displayed, which creates the
    // native field.
    auto view = std::make_shared<AddWorryView>(
        main->dispatcher(), std::make_shared<const EventData>(EventData{{"worry", worry}}));
    EXPECT_EQ(view->placeholder()->part<rt::TextField>("text")->text(), "Old words");
    host.stage().addChild(view->root());
    view->onViewDisplayed();
    EXPECT_EQ(view->nativeText()->text(), "Old words");
    // No typing has happened, so OK must be set from the text the screen was given.
    EXPECT_TRUE(view->okButton()->enabled());
    view->release();
    EXPECT_TRUE(view->released());
    EXPECT_TRUE(nav().getUIEnabled());
}

TEST_F(AddWorryView_, ReleaseLeavesNothingBehind) {
    openAddWorry();
    type("Work");
    pressOk();
    host.advance(100);
    // Both are kept alive here on purpose, so their state can still be looked at when the screen
    // is gone.
    auto field = screen().nativeText()->nativeField();
    auto card = screen().placeholder();
    // Home again long before the sheet has folded (and dropped its content).
    tapOn(*screen().completeButton());
    // Stops at the first frame without the screen. Running on for a fixed time could let the sheet
    // finish folding and drop the card by itself, and then the checks below would prove nothing.
    for (int i = 0; i < 60 && !built.expired(); ++i) host.advance(1000.0 / 60);
    ASSERT_TRUE(built.expired());
    ASSERT_TRUE(paper().animating());
    EXPECT_EQ(card->parent(), nullptr);
    EXPECT_EQ(paper().contentHolder()->numChildren(), 0);
    EXPECT_EQ(paper().asset()->parent(), nullptr);
    EXPECT_TRUE(field->disposed());
    EXPECT_TRUE(textInput().fields().empty());
    // A tween left on the card would go on changing it after its screen had died.
    EXPECT_EQ(rt::Tween::countTweensOf(card.get()), 0);
    // Nothing listens any more.
    send(AppEvent::MENU_OPENING);
    // Each of these events would run a handler of the destroyed screen if one of its connections
    // had been left open.
    send(AppEvent::MENU_CLOSED);
    send(AppEvent::APP_LOCKED);
    send(AppEvent::APP_UNLOCKED);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
}

// A focus timer or keyboard report due after the screen is gone finds nothing to call.
TEST_F(AddWorryView_, NothingFiresIntoAReleasedScreen) {
    // A soft keyboard is simulated here, so the screen has keyboard reports to listen for.
    host.simulateSoftKeyboard(260, 0);
    openAddWorry();
    host.advance(300);
    pressBack();
    textInput().clearFocus();
    for (int i = 0; i < 60 && !built.expired(); ++i) host.advance(1000.0 / 60);
    ASSERT_TRUE(built.expired());
    // The new height differs from the 260 before, so there is a real change to report. Leaving and
    // re-entering the app then gives a late focus request its chance.
    host.setSoftKeyboardHeight(300);
    host.deactivate();
    host.activate();
    host.advance(500);
    EXPECT_EQ(current(), "HomeView");
}

}  // namespace
}  // namespace frettle::addworrytest
