// Typing on the add-worry screen around everything that can get in the way: the menu panel,
// the app lock, a lost focus, the soft keyboard going away or changing its height.

#include "tests/app/view/addworry/AddWorryScenario.h"

#include "src/layout/Constraint.h"
#include "src/view/menu/MenuView.h"

namespace frettle::addworrytest {
namespace {

// Expected footer positions are worked out from these two: with the keyboard up the footer's
// bottom is at 667 - 260 = 407, and without one it is at 667.
constexpr double KEYBOARD = 260;
constexpr double SCREEN_H = 667;

struct AddWorryEditing : AddWorryScenario {
    // A phone keyboard that is up as soon as the field has the focus.
    void openWithSoftKeyboard(Os os = Os::Linux) {
        // Set up before the page opens, so that the field's first focus already brings the
        // keyboard up. The 500 ms afterwards let the layout settle on it.
        host.simulateSoftKeyboard(KEYBOARD, 0);
        openAddWorry(os);
        host.advance(500);
    }
    // The field takes no typing and shows a still picture of itself.
    void expectFrozen() {
        EXPECT_TRUE(field().frozen());
        EXPECT_FALSE(field().nativeField()->visible());
        EXPECT_FALSE(fieldFocused());
        // The z is a probe. It must be refused, and the tests that compare the text after the
        // field comes back would also show it if it had slipped in.
        EXPECT_FALSE(host.typeText("z"));
    }
    // The counterpart of expectFrozen(). It types nothing, so the text is unchanged for the checks
    // that follow.
    void expectLive() {
        EXPECT_FALSE(field().frozen());
        EXPECT_TRUE(field().nativeField()->visible());
        EXPECT_TRUE(fieldFocused());
    }
    double footerBottom() { return screen().root()->part("footer")->getBounds(nullptr).bottom(); }
    double footerTop() {
        return Constraint::read(*screen().root()->part("footer"), LayoutAttribute::TOP);
    }
    // Rounded because it is compared exactly with the y of the native viewport. footerTop() stays
    // unrounded; the expected height rounds only the difference of the two.
    double headerBottom() {
        return std::round(
            Constraint::read(*screen().root()->part("header"), LayoutAttribute::BOTTOM));
    }
};

TEST_F(AddWorryEditing, TheMenuFreezesTheFieldAndItsClosingBringsItBack) {
    openWithSoftKeyboard();
    type("Bills");
    ASSERT_TRUE(textInput().softKeyboardUp());
    send(AppEvent::MENU_OPENING);
    expectFrozen();
    EXPECT_FALSE(textInput().softKeyboardUp());
    // The picture shows the text where the field was.
    ASSERT_TRUE(field().snapshotBitmap());
    EXPECT_EQ(field().snapshotBitmap()->getBounds(nullptr).x, field().getViewPortRectangle().x);
    // The focus does not come back while the menu is open.
    host.advance(1000);
    // By now ten times the refocus delay of 100 ms has passed, so a refocus left running would
    // have shown.
    expectFrozen();
    EXPECT_FALSE(textInput().softKeyboardUp());

    send(AppEvent::MENU_CLOSED);
    expectLive();
    host.advance(100);
    EXPECT_TRUE(textInput().softKeyboardUp());
    type(" and more bills");
    EXPECT_EQ(field().text(), "Bills and more bills");
}

// The same with the menu itself, opened and closed by its button over the screen.
TEST_F(AddWorryEditing, TheMenuButtonFreezesTheFieldAndClosingItBringsItBack) {
    host.simulateSoftKeyboard(KEYBOARD, 0);
    boot();
    send(AppEvent::NAV_HOME);  // from the first home screen on, the menu button shows
    host.advance(1000);
    // Attaches the sheet to whichever screen is current, so it has to come after home has appeared
    // and before the request for the add-worry page.
    unfoldSheetAsHomeDoes();
    send(AppEvent::NAV_ADD_WORRY);
    host.advance(1500);
    ASSERT_EQ(current(), "AddWorryView");
    type("Bills");
    auto* menu = AppComponent::viewAs<MenuView>(ViewList::MENU);
    ASSERT_TRUE(menu && menu->view()->visible());

    tapOn(*menu->menuButton());
    // Checked straight after the tap, before the second given to the menu to open: the field must
    // not stay editable while the panel is still on its way.
    expectFrozen();
    host.advance(1000);
    ASSERT_TRUE(menu->menuOpen());
    expectFrozen();
    EXPECT_FALSE(textInput().softKeyboardUp());

    tapOn(*menu->menuButton());
    host.advance(700);
    ASSERT_FALSE(menu->menuOpen());
    expectLive();
    host.advance(100);
    EXPECT_TRUE(textInput().softKeyboardUp());
    type(" and more bills");
    EXPECT_EQ(field().text(), "Bills and more bills");
}

TEST_F(AddWorryEditing, TheAppLockFreezesTheFieldUntilUnlocked) {
    openWithSoftKeyboard();
    type("Moving house");
    // Only the event is sent. No PIN is set and no lock screen is involved, so this covers the
    // page's own answer to the lock.
    send(AppEvent::APP_LOCKED);
    expectFrozen();
    host.advance(1000);
    expectFrozen();
    EXPECT_FALSE(textInput().softKeyboardUp());
    EXPECT_EQ(field().text(), "Moving house");

    send(AppEvent::APP_UNLOCKED);
    expectLive();
    type(" soon");
    EXPECT_EQ(field().text(), "Moving house soon");
}

// Unlocking brings editing back only to a screen that is still being written on.
struct AddWorryUnlockWhileLeaving : AddWorryEditing {
    // Takes the way of leaving as a member pointer, so both cases share one sequence: lock, leave,
    // unlock. The page must already be inactive when the unlock arrives, otherwise the field would
    // rightly come back.
    void lockThen(void (AddWorryUnlockWhileLeaving::*leave)()) {
        openWithSoftKeyboard();
        type("The interview");
        send(AppEvent::APP_LOCKED);
        (this->*leave)();
        EXPECT_FALSE(screen().viewActive());
        send(AppEvent::APP_UNLOCKED);
        EXPECT_FALSE(fieldFocused());
        EXPECT_FALSE(field().nativeField()->visible());
        // Twice the refocus delay, so a late refocus on the page being left would be caught too.
        host.advance(200);
        EXPECT_FALSE(textInput().softKeyboardUp());
    }
    // The key reaches the page here because the lock is only an event; with the lock controller
    // really locked, the back key is held back.
    void back() { host.key(rt::Keys::BACK); }
    void ok() {
        // Dispatched on the button itself, so the press does not depend on what lies at its place
        // on the stage.
        screen().okButton()->dispatchEvent(rt::PointerEvent(rt::PointerEvents::DOWN, 0, 0, false));
    }
};

TEST_F(AddWorryUnlockWhileLeaving, AfterBack) { lockThen(&AddWorryUnlockWhileLeaving::back); }
TEST_F(AddWorryUnlockWhileLeaving, AfterOk) { lockThen(&AddWorryUnlockWhileLeaving::ok); }

TEST_F(AddWorryEditing, LockedDuringTheEntranceTheFieldStartsStill) {
    host.simulateSoftKeyboard(KEYBOARD, 0);
    boot();
    unfoldSheetAsHomeDoes();
    send(AppEvent::NAV_ADD_WORRY);
    // Follows the navigation with no time in between, so the lock falls into the entrance. The
    // field then has to come up frozen, without the event reaching it after it is displayed.
    send(AppEvent::APP_LOCKED);
    host.advance(1000);
    ASSERT_TRUE(screen().nativeText());
    expectFrozen();
    EXPECT_FALSE(textInput().softKeyboardUp());
    send(AppEvent::APP_UNLOCKED);
    expectLive();
}

TEST_F(AddWorryEditing, TheMenuStaysInChargeOverALockAndAnUnlock) {
    openWithSoftKeyboard();
    send(AppEvent::MENU_OPENING);
    send(AppEvent::APP_LOCKED);
    send(AppEvent::APP_UNLOCKED);
    // The unlock ends only the lock's hold on the field. The menu is still open, so just
    // MENU_CLOSED may bring editing back.
    expectFrozen();
    send(AppEvent::MENU_CLOSED);
    expectLive();
}

TEST_F(AddWorryEditing, ALostFocusComesBackAfterATenthOfASecond) {
    openWithSoftKeyboard();
    textInput().clearFocus();
    EXPECT_FALSE(fieldFocused());
    EXPECT_TRUE(screen().focusTimerRunning());
    // 99 ms is just short of the delay and 99 + 2 = 101 ms just past it, which pins the timer from
    // both sides.
    host.advance(99);
    EXPECT_FALSE(fieldFocused());
    host.advance(2);
    EXPECT_TRUE(fieldFocused());
    EXPECT_FALSE(screen().focusTimerRunning());
}

TEST_F(AddWorryEditing, AFocusLostJustAsTheMenuOpensStaysAway) {
    openWithSoftKeyboard();
    textInput().clearFocus();
    ASSERT_TRUE(screen().focusTimerRunning());
    // The refocus timer is already running at this point, so opening the menu has to keep it from
    // giving the focus back; 500 ms is well past its end.
    send(AppEvent::MENU_OPENING);
    EXPECT_FALSE(fieldFocused());
    host.advance(500);
    EXPECT_FALSE(fieldFocused());
}

// One way of putting the keyboard away: the platform, how recent a text selection is, whether the
// app is in the background, and whether the page is expected to leave for home.
struct Dismissal {
    const char* name;
    Os os;
    enum class Selection { None, JustNow, SixFramesAgo } selection;
    bool inBackground;
    bool leaves;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

class AddWorryKeyboardDismissal : public AddWorryEditing,
                                  public ::testing::WithParamInterface<Dismissal> {};

TEST_P(AddWorryKeyboardDismissal, PuttingTheKeyboardAwayLeavesOnlyOffIOSWithoutARecentSelection) {
    const Dismissal& c = GetParam();
    openWithSoftKeyboard(c.os);
    type("Parents visiting");
    if (c.selection != Dismissal::Selection::None) {
        // Selects "Parents", the first seven characters. The frame after it lets the page notice,
        // and selectionActive() then reads 5.
        ASSERT_TRUE(host.select(0, 7));
        host.frame();
        EXPECT_EQ(screen().selectionActive(), 5);
        if (c.selection == Dismissal::Selection::SixFramesAgo) {
            // An empty range at 7 drops the selection. Six frames later selectionActive() has run
            // down from 5 to 0, and the dismissal counts as the user's wish to leave again.
            ASSERT_TRUE(host.select(7, 7));
            for (int i = 0; i < 6; ++i) host.frame();
            EXPECT_EQ(screen().selectionActive(), 0);
        }
    }
    if (c.inBackground) host.deactivate();
    host.dismissSoftKeyboard();
    EXPECT_EQ(count(AppEvent::NAV_HOME), c.leaves ? 1 : 0);
    EXPECT_EQ(screen().viewActive(), !c.leaves);
    // Leaving this way drops the text as the back button does; nothing is kept.
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    // The app returns to the foreground only after the checks above, so they see what the
    // dismissal did in the background.
    if (c.inBackground) host.activate();
    host.advance(2000);
    if (c.leaves) {
        EXPECT_EQ(current(), "HomeView");
    } else {
        // Still writing: the focus, and with it the keyboard, came back.
        EXPECT_EQ(current(), "AddWorryView");
        EXPECT_TRUE(fieldFocused());
        EXPECT_TRUE(textInput().softKeyboardUp());
        EXPECT_EQ(field().text(), "Parents visiting");
    }
}

using Sel = Dismissal::Selection;
// The plain Android row leaves; the rows after Linux each add one circumstance to it. The names
// become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddWorryKeyboardDismissal,
    ::testing::Values(
        Dismissal{"iOS", Os::IOS, Sel::None, false, false},
        Dismissal{"Android", Os::Android, Sel::None, false, true},
        Dismissal{"Linux", Os::Linux, Sel::None, false, true},
        Dismissal{"AndroidRightAfterASelection", Os::Android, Sel::JustNow, false, false},
        Dismissal{"AndroidSixFramesAfterASelection", Os::Android, Sel::SixFramesAgo, false, true},
        Dismissal{"AndroidInTheBackground", Os::Android, Sel::None, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddWorryEditing, TheKeyboardGoingAwayBecauseOfTheScreenDoesNotLeave) {
    // Android, because there a dismissal by the user would leave the page; on iOS this test would
    // pass whatever the cause.
    openWithSoftKeyboard(Os::Android);
    type("Stuff");
    send(AppEvent::MENU_OPENING);
    EXPECT_FALSE(textInput().softKeyboardUp());
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    EXPECT_TRUE(screen().viewActive());
}

TEST_F(AddWorryEditing, TheFooterRidesOnTheKeyboardAndTheTextAreaFitsOnceItSettles) {
    host.simulateSoftKeyboard(KEYBOARD, 0);
    openAddWorry();
    host.advance(500);
    auto& s = screen();
    const auto& native = field().nativeField();
    EXPECT_DOUBLE_EQ(footerBottom(), SCREEN_H - KEYBOARD);
    EXPECT_TRUE(s.textViewportValid());
    EXPECT_EQ(native->viewPort().y, headerBottom());
    EXPECT_EQ(native->viewPort().height, std::round(footerTop() - headerBottom()));
    double width = native->viewPort().width;

    // A suggestion bar: the keyboard is 40 higher from now on.
    host.setSoftKeyboardHeight(KEYBOARD + 40);
    // Read before the next frame, so it is still the height that fitted the old keyboard.
    double settledHeight = native->viewPort().height;
    host.frame();
    // The footer follows within one frame, to 667 - 260 - 40 = 367, while the text area keeps its
    // old size through frames 2 and 3 and is refitted on the fourth.
    EXPECT_DOUBLE_EQ(footerBottom(), SCREEN_H - KEYBOARD - 40);
    EXPECT_FALSE(s.textViewportValid());
    for (int frame = 2; frame <= 3; ++frame) {
        host.frame();
        EXPECT_FALSE(s.textViewportValid()) << "frame " << frame;
        EXPECT_EQ(native->viewPort().height, settledHeight) << "frame " << frame;
    }
    host.frame();
    EXPECT_TRUE(s.textViewportValid());
    EXPECT_EQ(native->viewPort().y, headerBottom());
    // The footer moved by a whole 40 and the header not at all, so the rounded height shrinks by
    // exactly 40.
    EXPECT_EQ(native->viewPort().height, settledHeight - 40);
    EXPECT_EQ(native->viewPort().width, width);
    EXPECT_EQ(native->viewPort().x, field().x());
}

TEST_F(AddWorryEditing, AKeyboardStillMovingKeepsTheTextAreaWaiting) {
    host.simulateSoftKeyboard(KEYBOARD, 0);
    openAddWorry();
    host.advance(500);
    auto& s = screen();
    for (int step = 1; step <= 6; ++step) {
        host.setSoftKeyboardHeight(KEYBOARD + 10 * step);
        host.frame();
        EXPECT_DOUBLE_EQ(footerBottom(), SCREEN_H - KEYBOARD - 10 * step);
        EXPECT_FALSE(s.textViewportValid());
        // Each change of height starts the count again at 3, so six moves in a row never let it
        // run down, and the text area stays invalid throughout.
        EXPECT_EQ(s.softKeyboardStableCount(), 3);
    }
}

// With the keyboard down (its top unknown) the footer stays where it was.
TEST_F(AddWorryEditing, AKeyboardThatIsDownMovesNothing) {
    openWithSoftKeyboard();
    double before = footerBottom();
    send(AppEvent::MENU_OPENING);
    ASSERT_FALSE(textInput().softKeyboardUp());
    host.advance(300);
    // The footer stays at 407 rather than dropping to 667, so the page does not jump behind the
    // menu and back.
    EXPECT_DOUBLE_EQ(footerBottom(), before);
    send(AppEvent::MENU_CLOSED);
    host.advance(300);
    EXPECT_DOUBLE_EQ(footerBottom(), SCREEN_H - KEYBOARD);
}

// A hardware keyboard: the footer on the bottom of the screen, the text area fitted above it.
TEST_F(AddWorryEditing, WithoutASoftKeyboardTheFooterStandsOnTheBottom) {
    // No soft keyboard is simulated before opening, so the field has the focus but nothing covers
    // the screen.
    openAddWorry();
    host.advance(200);
    EXPECT_DOUBLE_EQ(footerBottom(), SCREEN_H);
    EXPECT_TRUE(screen().textViewportValid());
    EXPECT_EQ(field().nativeField()->viewPort().height, std::round(footerTop() - headerBottom()));
}

}  // namespace
}  // namespace frettle::addworrytest
