/*
 * Plays a fixed script of user actions against the running app, so that a caller can take a
 * picture after each step. TourApp owns the host, the storage and the app's root object, and
 * offers taps, drags, events and waits that advance the host's clock. The steps find the current
 * screen, act on its controls, wait for animations to end or to reach a chosen moment, and check
 * the result, filling in a reason when it is not the expected one. They share one app whose state
 * carries over, so they must run once each and in the listed order.
 */
#include "tools/shots/Tour.h"

#include <algorithm>
#include <cmath>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "src/controller/AppLockController.h"
#include "src/controller/NavigationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "src/model/WorryList.h"
#include "src/view/ForceSetTimeView.h"
#include "src/view/LoginView.h"
#include "src/view/SetDurationView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/ViewRegistry.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/actionlist/ActionListWorryItem.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/help/HomeHelpView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryListItem.h"
#include "src/view/history/HistoryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/info/HelpView.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/menu/MenuView.h"
#include "src/view/myworries/MyWorriesView.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"
#include "src/view/settings/SettingsView.h"

namespace frettle::shots {

namespace {

// A Tuesday afternoon, so the picker opens on 2:37 pm.
constexpr rt::LocalDateTime TOUR_TIME{
    .year = 2026, .month = 3, .day = 10, .hour = 14, .minute = 37};
// Long enough for any screen's opening transition and fades to finish.
constexpr double SETTLE_MS = 1500;
// Into the intro: the sheet has unfolded and shows the logo.
constexpr double INTRO_LOGO_MS = 1200;
// Into the fold of a written worry.
constexpr double FOLDING_SHOT_MS = 250;
// The start time fully shown (it shows from about 0.5 s to 2.2 s after the tap).
constexpr double REVEAL_SHOT_MS = 1000;

// Bounds are asked for with no reference object, and the result goes straight to the host as an
// input point. The host is given the point and not the item, so the item must be on screen and
// uncovered when the tap or press comes.
rt::Point centreOf(const rt::DisplayObject& item) {
    rt::Rect b = item.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// Waits for as long as waitForScreen's default limit allows. The reason names the screen that is
// showing instead, which is usually enough to see which earlier action had no effect; on success
// why stays untouched.
bool expectScreen(TourApp& app, const std::string& name, std::string& why) {
    if (app.waitForScreen(name)) return true;
    why = "expected " + name + ", the app shows " + app.currentScreen();
    return false;
}

// Moves a wheel of the time picker to `index` with one drag of the finger, as far as it takes.
bool turnWheel(TourApp& app, SetTimeView::Column column, int index, std::string& why) {
    // The screen, its panel and the wheel are checked in turn, so a picker that is missing at any
    // level ends in the one message below and not in a null access.
    auto* setFrettle = app.screen<SetFrettleView>();
    auto panel = setFrettle ? setFrettle->setTimeView() : nullptr;
    auto list = panel ? panel->list(column) : nullptr;
    if (!list) {
        why = "the time picker is not built";
        return false;
    }
    // spacing is in the list's own units, and the picker's scale turns it into the distance the
    // finger has to cover. The row count may be fractional, since the wheel need not rest exactly
    // on a row. From index 14 to 21 it is 7, so the finger moves seven row heights up.
    double row = list->spacing() * panel->picker()->scaleY();
    double rows = index - list->scrollIndexFloat();
    // Upwards moves a wheel on to later items.
    app.dragOn(*panel->gestures(column)->view(), 0, -rows * row, 16);
    app.wait(SETTLE_MS);
    // Checked after the wheel has come to rest, to the nearest row: 21.3 still counts as 21, 21.6
    // does not.
    if (std::lround(list->scrollIndexFloat()) != index) {
        why = "the wheel stopped at " + std::to_string(list->scrollIndexFloat()) + ", not " +
              std::to_string(index);
        return false;
    }
    return true;
}

// Worries written down during the day, as the add-worry screen hands them to the controller.
void addWorries(TourApp& app, std::initializer_list<std::pair<const char*, int>> worries) {
    // Skips the typing but not the controller: the event is the same kind that the app's own
    // dispatcher carries. The number in each pair becomes the worry count, and the creation time
    // is stamped before the event goes out.
    for (const auto& [text, count] : worries) {
        auto worry = Worry::create();
        worry->setText(text);
        worry->setWorryCount(count);
        worry->timeStampCreation();
        AppEvent e(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
        app.main().dispatcher()->dispatchEvent(e);
    }
}

// Swipes one page forward and then checks where the list came to rest. It does not go to an
// arbitrary page, so the caller must be on page - 1 already; the three onboarding steps ask for 1,
// 2 and 3 in that order.
bool turnPage(TourApp& app, int page, std::string& why) {
    auto* intro = app.screen<IntroView>();
    auto help = intro ? intro->helpView() : nullptr;
    if (!help || !help->listView()) {
        why = "the onboarding pages are not showing";
        return false;
    }
    // A swipe to the left, most of the screen wide.
    double width = app.host().stage().stageWidth();
    // On a 750 wide stage the finger travels 450 to the left. dragOn holds still before letting
    // go, so the distance has to turn the page and not the speed.
    app.dragOn(*help->gestures()->view(), -0.6 * width, 0, 10);
    app.wait(SETTLE_MS);
    int at = IntroHelpView::pageAt(help->listView()->scrollIndexFloat());
    if (at != page) {
        why = "the swipe left the pages at " + std::to_string(at) + ", not " + std::to_string(page);
        return false;
    }
    return true;
}

// Tab until the keyboard's ring is on the control named `name`, as a keyboard user gets there.
bool tabTo(TourApp& app, const std::string& name, std::string& why) {
    auto& focus = app.host().runtime().keyboardFocus();
    // Forty presses bound the search when the control is missing or cannot take the focus. Names
    // are compared with the accessible name, not the object's name, and must match exactly. The
    // 300 ms after a match let the ring settle before the picture.
    for (int i = 0; i < 40; ++i) {
        app.host().key(rt::Keys::TAB);
        app.wait(50);
        auto* item = focus.focused();
        if (item && item->accessible() && item->accessible()->name() == name) {
            app.wait(300);
            return true;
        }
    }
    why = "Tab never reached " + name;
    return false;
}

// The tour's PIN, typed on the settings screen and then on the lock screen.
constexpr const char* TOUR_PIN = "2580";
// Must differ from TOUR_PIN, or the lock steps that need failures would open the app instead.
constexpr const char* WRONG_PIN = "1234";

// Types on the keypad with taps. '<' stands for the delete key; any other character must be a
// digit, since its distance from '0' picks the key. The short wait after each tap lets the app
// handle it before the next one.
void typeKeys(TourApp& app, const PinKeypad& keypad, const std::string& digits) {
    for (char c : digits) {
        if (c == '<')
            app.tapOn(*keypad.deleteKey());
        else
            app.tapOn(*keypad.numberKey(c - '0'));
        app.wait(60);
    }
}

// Succeeds when the settings screen is up and in the given mode. screen is set on the way, so
// after true the caller can use it without another check; when another screen is showing it is
// null.
bool onSettings(TourApp& app, SettingsView*& screen, const std::string& mode, std::string& why) {
    screen = app.screen<SettingsView>();
    if (!screen) return expectScreen(app, "SettingsView", why);
    auto* state = screen->settingsState();
    if (!state || state->name() != mode) {
        why = "the settings screen is in " + (state ? state->name() : std::string("no mode")) +
              ", not " + mode;
        return false;
    }
    return true;
}

// Returns a borrowed pointer, or null with a reason. The controller holds the view, so fetch it
// again after anything that may unlock the app and do not keep it from step to step.
LoginView* lockScreen(std::string& why) {
    auto* lock = AppComponent::controllerAs<AppLockController>(ControllerList::APP_LOCK);
    if (!lock || !lock->loginView()) {
        why = "the lock screen is not up";
        return nullptr;
    }
    return lock->loginView().get();
}

// The window made another size while the home screen shows (unlocking the app and going home
// first).
bool resizeHome(TourApp& app, int width, int height, std::string& why) {
    // Takes the reason and is then ignored: having no lock screen is the normal case here, not a
    // failure.
    std::string locked;
    if (LoginView* login = lockScreen(locked)) {
        // The wait after the wrong PINs runs out first.
        for (int second = 0; login->pinWait().waiting() && second < 600; ++second) app.wait(1000);
        // The keypad takes the right PIN once the wait has run out; the loop above gives it up to
        // 600 seconds of app time. Looking for the lock screen again afterwards proves that the
        // PIN was accepted.
        typeKeys(app, login->keypad(), TOUR_PIN);
        app.wait(SETTLE_MS);
        if (lockScreen(locked)) {
            why = "the lock screen stays up after the right PIN";
            return false;
        }
    }
    // On the second resize the home screen is already up, so this part is skipped and the window
    // changes size directly.
    if (!app.screen<HomeView>()) {
        app.send(AppEvent::NAV_HOME);
        if (!expectScreen(app, "HomeView", why)) return false;
        app.wait(SETTLE_MS);
    }
    app.host().resize(width, height);
    app.wait(SETTLE_MS);
    return true;
}

// The order is part of the script: a step begins on the screen, with the data and even with the
// finger position that the one before left. The names end up in the picture files behind a running
// number, so inserting a step renumbers the pictures after it.
const std::vector<TourStep> STEPS = {
    {"splash",
     [](TourApp& app, std::string& why) {
         if (!expectScreen(app, "StartUpView", why)) return false;
         app.wait(500);  // faded in, well before the splash ends
         return true;
     }},
    {"intro-logo",
     [](TourApp& app, std::string& why) {
         if (!expectScreen(app, "IntroView", why)) return false;
         app.wait(INTRO_LOGO_MS);
         return true;
     }},
    {"intro-welcome",
     [](TourApp& app, std::string& why) {
         // Polls for at most 10 seconds of app time until the pages are built. The intro is
         // fetched anew on each pass, because the screen may be replaced while time advances.
         for (double waited = 0; waited < 10000; waited += 100) {
             auto* intro = app.screen<IntroView>();
             if (intro && intro->helpView() && intro->helpView()->listView()) break;
             app.wait(100);
         }
         auto* intro = app.screen<IntroView>();
         if (!intro || !intro->helpView()) {
             why = "the intro did not open its pages";
             return false;
         }
         // The list exists before its opening animation is over, so the picture still has to wait.
         app.wait(SETTLE_MS);
         return true;
     }},
    {"intro-set-time", [](TourApp& app, std::string& why) { return turnPage(app, 1, why); }},
    {"intro-add-worry", [](TourApp& app, std::string& why) { return turnPage(app, 2, why); }},
    {"intro-start", [](TourApp& app, std::string& why) { return turnPage(app, 3, why); }},
    {"forced-prompt",
     [](TourApp& app, std::string& why) {
         auto* intro = app.screen<IntroView>();
         if (!intro) return expectScreen(app, "IntroView", why);
         // Go: without a period the home screen is the prompt to set one.
         app.tapOn(*intro->skipButton());
         if (!expectScreen(app, "ForceSetTimeView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"set-period-time",
     [](TourApp& app, std::string& why) {
         auto* prompt = app.screen<ForceSetTimeView>();
         if (!prompt) return expectScreen(app, "ForceSetTimeView", why);
         // Goes through the prompt's own button rather than a navigation event, which also shows
         // that the button leads to the picker.
         app.tapOn(*prompt->worryButton());
         if (!expectScreen(app, "SetFrettleView", why)) return false;
         app.wait(SETTLE_MS);
         // 9:30 pm: the am/pm wheel follows the hours across noon by itself.
         return turnWheel(app, SetTimeView::HOURS, 21, why) &&
                turnWheel(app, SetTimeView::MINS, 30, why);
     }},
    {"set-period-length",
     [](TourApp& app, std::string& why) {
         auto* screen = app.screen<SetFrettleView>();
         if (!screen) return expectScreen(app, "SetFrettleView", why);
         // First use: Next leads to the second tab.
         app.tapOn(*screen->nextButton());
         app.wait(SETTLE_MS);
         // The screen object stays the same and its tab changes, so waiting for a screen name
         // would prove nothing here.
         if (screen->currentTabIndex() != SetFrettleView::DURATION_TAB) {
             why = "Next did not open the length tab";
             return false;
         }
         app.tapOn(*screen->setDurationView()->durationRadioButtons()[2]);  // "15"
         app.wait(300);
         // getDuration is in seconds, so the button for 15 minutes must give 900. The check
         // catches a change in the order of the buttons, since the one tapped is picked by its
         // index.
         if (screen->setDurationView()->getDuration() != 15 * 60) {
             why = "tapping 15 chose " + std::to_string(screen->setDurationView()->getDuration()) +
                   " s";
             return false;
         }
         return true;
     }},
    {"home-locked",
     [](TourApp& app, std::string& why) {
         auto* screen = app.screen<SetFrettleView>();
         if (!screen) return expectScreen(app, "SetFrettleView", why);
         app.tapOn(*screen->okButton());
         if (!expectScreen(app, "HomeView", why)) return false;
         // Twice the usual wait, as the home screen plays more after it has opened than a plain
         // transition.
         app.wait(SETTLE_MS * 2);
         return true;
     }},
    {"add-worry-empty",
     [](TourApp& app, std::string& why) {
         auto* home = app.screen<HomeView>();
         if (!home) return expectScreen(app, "HomeView", why);
         app.tapOn(*home->addButton());
         if (!expectScreen(app, "AddWorryView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"add-worry-typed",
     [](TourApp& app, std::string& why) {
         // The text goes to whichever field has the focus, which the add-worry screen is expected
         // to have set by itself. It stays in the field for the next step to confirm.
         if (!app.host().typeText("The bus might be late tomorrow and I will miss the meeting")) {
             why = "no text field has the focus";
             return false;
         }
         app.wait(300);
         return true;
     }},
    {"add-worry-folding",
     [](TourApp& app, std::string& why) {
         auto* add = app.screen<AddWorryView>();
         if (!add) return expectScreen(app, "AddWorryView", why);
         app.tapOn(*add->okButton());
         // No wait for a screen or for rest here: the picture is meant to catch the sheet partway
         // through its fold.
         app.wait(FOLDING_SHOT_MS);
         return true;
     }},
    {"add-worry-confirmation",
     [](TourApp& app, std::string&) {
         // Nothing is pressed. Time alone takes the fold started in the step before to its end,
         // while the add-worry screen stays up with its button to complete.
         app.wait(SETTLE_MS * 2);
         return true;
     }},
    {"home-locked-one-worry",
     [](TourApp& app, std::string& why) {
         auto* add = app.screen<AddWorryView>();
         if (!add) return expectScreen(app, "AddWorryView", why);
         // Leaves the confirmation with its own button; the worry written above is then the first
         // one in the list.
         app.tapOn(*add->completeButton());
         if (!expectScreen(app, "HomeView", why)) return false;
         app.wait(SETTLE_MS * 2);
         return true;
     }},
    {"home-help",
     [](TourApp& app, std::string& why) {
         auto* home = app.screen<HomeView>();
         if (!home) return expectScreen(app, "HomeView", why);
         app.tapOn(*home->homeHelpView()->toggleButton());
         app.wait(SETTLE_MS);
         // Asks the help itself whether it is open, because the current screen is still HomeView
         // either way.
         if (!home->homeHelpView()->showing()) {
             why = "the home help did not open";
             return false;
         }
         return true;
     }},
    {"home-reveal",
     [](TourApp& app, std::string& why) {
         // The help closed with the back key; then a tap on the locked badge slides it up to
         // show when the period starts.
         auto* home = app.screen<HomeView>();
         if (!home) return expectScreen(app, "HomeView", why);
         app.host().key(rt::Keys::BACK);
         // The help has to be closed and checked before the badge is tapped, or the tap could land
         // on the help instead.
         app.wait(SETTLE_MS);
         if (home->homeHelpView()->showing()) {
             why = "the back key left the home help open";
             return false;
         }
         app.tapOn(*home->worryButton()->asset());
         app.wait(REVEAL_SHOT_MS);
         return true;
     }},
    {"home-unlocked",
     [](TourApp& app, std::string& why) {
         // On to the evening: the period starts at 21:30 and the badge unlocks.
         if (!app.waitUntilLocal(21, 30, why)) return false;
         // 21:30 is the time set on the picker earlier. Change the two together: with a later
         // period the badge would still be locked in this picture.
         app.wait(SETTLE_MS * 2);
         return true;
     }},
    {"menu-open",
     [](TourApp& app, std::string& why) {
         // The menu is fetched from the view registry and not with screen, since it lies over the
         // current screen instead of replacing it. Its button must be visible before a tap on it
         // means anything.
         auto* menu = AppComponent::viewAs<MenuView>(ViewList::MENU);
         if (!menu || !menu->view()->visible()) {
             why = "the menu button is not showing";
             return false;
         }
         app.tapOn(*menu->menuButton());
         app.wait(SETTLE_MS);
         if (!menu->menuOpen()) {
             why = "the menu did not open";
             return false;
         }
         return true;
     }},
    {"my-worries-help",
     [](TourApp& app, std::string& why) {
         // Closed again, then a second worry written: the home screen now points at My Worries.
         auto* menu = AppComponent::viewAs<MenuView>(ViewList::MENU);
         // Tapped when the menu is open and left alone otherwise, since the button is a toggle and
         // a tap on a closed menu would open it.
         if (menu && menu->menuOpen()) app.tapOn(*menu->menuButton());
         app.wait(SETTLE_MS);
         auto* home = app.screen<HomeView>();
         if (!home) return expectScreen(app, "HomeView", why);
         app.tapOn(*home->addButton());
         if (!expectScreen(app, "AddWorryView", why)) return false;
         app.wait(SETTLE_MS);
         if (!app.host().typeText("Whether I locked the back door")) {
             why = "no text field has the focus";
             return false;
         }
         auto* add = app.screen<AddWorryView>();
         app.tapOn(*add->okButton());
         // The fold and the confirmation are waited out together this time, as they have pictures
         // of their own already.
         app.wait(SETTLE_MS * 2);
         app.tapOn(*add->completeButton());
         // After the second worry the complete button leads to the onboarding screen, where after
         // the first it led to HomeView.
         if (!expectScreen(app, "MyWorriesOnboardingView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"my-worries-open",
     [](TourApp& app, std::string& why) {
         // Got it: a tap anywhere; then the toggle the help pointed at.
         double width = app.host().stage().stageWidth();
         double height = app.host().stage().stageHeight();
         // The point is low on the stage, at 80 % of its height, and in stage units, so it keeps
         // its place at any picture size.
         app.host().tap(width / 2, height * 0.8);
         if (!expectScreen(app, "HomeView", why)) return false;
         app.wait(SETTLE_MS);
         auto* panel = AppComponent::viewAs<MyWorriesView>(ViewList::MY_WORRIES);
         if (!panel || !panel->view()->visible()) {
             why = "the My Worries toggle is not showing";
             return false;
         }
         // My Worries is a panel from the view registry like the menu, so the step checks menuOpen
         // and not the screen name.
         app.tapOn(*panel->toggleButton());
         app.wait(SETTLE_MS);
         if (!panel->menuOpen()) {
             why = "My Worries did not open";
             return false;
         }
         return true;
     }},
    {"review-help",
     [](TourApp& app, std::string& why) {
         // My Worries is still open from the shot before.
         auto* panel = AppComponent::viewAs<MyWorriesView>(ViewList::MY_WORRIES);
         if (panel && panel->menuOpen()) {
             // A tap on the toggle of an open panel closes it, which uncovers the badge that is
             // tapped further down.
             app.tapOn(*panel->toggleButton());
             app.wait(SETTLE_MS);
         }
         // Together with the two typed worries these give the review several pages. One text is
         // long, so that wrapping on the sheet shows, and the counts of 3 and 0 cover a repeated
         // worry and a fresh one.
         addWorries(app, {{"What if I forget something important in the presentation on Friday "
                           "and everyone notices that I am not prepared at all?",
                           3},
                          {"Money for the car repairs", 0}});
         auto* home = app.screen<HomeView>();
         if (!home) return expectScreen(app, "HomeView", why);
         // The same badge that revealed the start time before 21:30 opens the review now that the
         // period has begun.
         app.tapOn(*home->worryButton()->asset());
         if (!expectScreen(app, "ReviewView", why)) return false;
         app.wait(SETTLE_MS);
         // The first review opens on its help.
         auto* help = dynamic_cast<ReviewHelpView*>(app.screen<ReviewView>()->helpView().get());
         if (!help || !help->showing()) {
             why = "the first review did not open on its help";
             return false;
         }
         return true;
     }},
    {"review-help-tips",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         auto* help = dynamic_cast<ReviewHelpView*>(review->helpView().get());
         if (!help || !help->listView()) {
             why = "the review's help is not showing";
             return false;
         }
         double width = app.host().stage().stageWidth();
         // The same six tenths of the stage width as in turnPage, but on the help's panel, whose
         // list is a separate one.
         app.dragOn(*help->panel().panel(), -0.6 * width, 0, 10);
         app.wait(SETTLE_MS);
         // The button's text is the test for the last page: it must read GO by now, and the next
         // step relies on that to close the help with one tap.
         if (help->skipButton()->text() != ReviewHelpView::GO) {
             why = "the help's button reads " + help->skipButton()->text() + " on its last page";
             return false;
         }
         return true;
     }},
    {"review-page",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         auto* help = dynamic_cast<ReviewHelpView*>(review->helpView().get());
         if (!help) {
             why = "the review has no help";
             return false;
         }
         app.tapOn(*help->skipButton());
         app.wait(SETTLE_MS);
         // The help belongs to the review screen and outlives its closing, so showing decides and
         // not whether the pointer is null.
         if (help->showing()) {
             why = "Go left the help open";
             return false;
         }
         return true;
     }},
    {"review-swipe",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         // On the way to the next page, the finger still down: the page folds as it leaves.
         double width = app.host().stage().stageWidth();
         // This part marks where the open sheet lies. Taking its centre keeps the start of the
         // gesture on the paper at any picture size.
         rt::Point p = centreOf(*review->asset()->part("expandedPaperSize"));
         // Pressed and left down on purpose: the matching release is in the next step, which must
         // follow directly.
         app.host().press(p.x, p.y);
         for (int i = 1; i <= 10; ++i) {
             app.wait(16);
             // Ten equal moves reach 30 % of the width: on a 750 wide stage that is 22.5 per move
             // and 225 in the end.
             app.host().move(p.x - 0.3 * width * i / 10, p.y);
         }
         app.wait(100);
         return true;
     }},
    {"review-second-page",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         double width = app.host().stage().stageWidth();
         rt::Point p = centreOf(*review->asset()->part("expandedPaperSize"));
         // Goes on with the finger still down from the step before. It reaches 60 % of the width
         // at once and then repeats the same point, so hardly any speed is left at the release and
         // the distance turns the page.
         for (int i = 0; i < 5; ++i) {
             app.wait(16);
             app.host().move(p.x - 0.6 * width, p.y);
         }
         app.host().release(p.x - 0.6 * width, p.y);
         app.wait(SETTLE_MS);
         // The index starts at 0, so 1 is the second page.
         if (review->worryIndex() != 1) {
             why = "the swipe left the review on page " + std::to_string(review->worryIndex());
             return false;
         }
         return true;
     }},
    {"review-pinch",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         review->removeActionListView();
         // Two fingers close in to 92 % of their distance and hold: the page half crumpled.
         rt::Point p = centreOf(*review->asset()->part("expandedPaperSize"));
         app.host().press(p.x, p.y);
         // The pointer goes down before the pinch begins and comes up in the next step after the
         // pinch has ended. Both steps have to take the same centre point.
         app.host().pinchBegin(p.x, p.y);
         for (int i = 0; i < 6; ++i) {
             app.wait(16);
             // Each update is a factor on top of the ones before. The sixth root of 0.92 is about
             // 0.986, and six of them multiply to 0.92.
             app.host().pinchUpdate(std::pow(0.92, 1.0 / 6));
         }
         app.wait(100);
         auto item = review->currentItem();
         double s = item && item->paperController() ? item->paperController()->scrunchedness() : 0;
         // The range tells a half crumpled page from one that the pinch did not reach, near 0, and
         // from one that is already far towards a ball. A missing item or sheet counts as 0 and
         // fails here too.
         if (s < 0.15 || s > 0.6) {
             why = "the pinch left the page " + std::to_string(s) + " scrunched";
             return false;
         }
         return true;
     }},
    {"review-scrunched",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         rt::Point p = centreOf(*review->asset()->part("expandedPaperSize"));
         // Closes in further from where the step before held: 0.92 * 0.7 leaves about 0.64 of the
         // first distance.
         app.host().pinchUpdate(0.7);
         app.host().pinchEnd();
         app.host().release(p.x, p.y);
         app.wait(SETTLE_MS);
         auto item = review->currentItem();
         // Asked after the fingers are up and the page has settled, so it shows that the ball
         // stays a ball and does not unfold again.
         if (!item || !item->isScrunched()) {
             why = "the pinch did not make a ball";
             return false;
         }
         return true;
     }},
    {"review-flicked",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         // The ball thrown upwards, hard; the message shows once it has gone.
         rt::Point p = centreOf(*review->asset()->part("expandedPaperSize"));
         // The distance per move grows with the stage: 45 at a height of 640, about 94 at 1334.
         // The throw is then equally hard at different picture sizes.
         double speed = 3 * 15 * app.host().stage().stageHeight() / 640;
         app.host().press(p.x, p.y);
         for (int i = 1; i <= 6; ++i) {
             app.wait(16);
             app.host().move(p.x, p.y - speed * i);
         }
         // Let go at the last point without a pause. dragOn would hold still first and take away
         // the speed that makes this a throw.
         app.host().release(p.x, p.y - speed * 6);
         app.wait(1000 + 600);
         if (!review->asset()->part("flickedFeedback")->visible()) {
             why = "no message after the flick";
             return false;
         }
         return true;
     }},
    {"review-actions",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         // The next worry slides in after the flick.
         app.wait(SETTLE_MS);
         // The flicked worry has gone, so the centred item is fetched again rather than carried
         // over.
         auto page = review->currentItem();
         if (!page || !page->worry()) {
             why = "no worry is centred";
             return false;
         }
         // Two steps written for the centred worry before.
         for (const char* text : {"Ask the garage for a quote before I worry about the price",
                                  "Put a little aside from each pay day"}) {
             auto action = std::make_shared<WorryAction>();
             action->setText(text);
             action->timeStamp();
             AppEvent e(AppEvent::ADD_ACTION,
                        EventData{{"worry", page->worry()}, {"action", action}});
             app.main().dispatcher()->dispatchEvent(e);
             app.wait(1000);
         }
         // A tap grows it, and its action list takes the sheet's place once it is full size.
         if (!page->paperController()) {
             why = "the centred worry has no sheet";
             return false;
         }
         app.tapOn(*page->paperController()->asset());
         app.wait(SETTLE_MS);
         // The page grows on the same screen, so the review is asked for its state after the
         // animation has had time to end.
         if (!review->itemIsExpanded()) {
             why = "the tapped page did not expand";
             return false;
         }
         return true;
     }},
    {"add-action-typed",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         // Goes from the centred page to the action list kept for its worry, and from there to the
         // first row. Each cast or missing link gives null, so one test at the end covers the
         // whole chain.
         auto page = review->currentItem();
         auto list = page ? std::dynamic_pointer_cast<ActionListView>(
                                review->getActionListView(page->worry()))
                          : nullptr;
         auto row =
             list && list->list()
                 ? std::dynamic_pointer_cast<ActionListWorryItem>(list->list()->getChildItem(0))
                 : nullptr;
         if (!row) {
             why = "the action list shows no worry";
             return false;
         }
         // The button sits on the worry's own row, and the screen it opens adds to that worry.
         app.tapOn(*row->addActionsButton());
         if (!expectScreen(app, "AddActionView", why)) return false;
         app.wait(SETTLE_MS);
         if (!app.host().typeText("Check what the insurance covers")) {
             why = "no text field has the focus";
             return false;
         }
         app.wait(200);
         return true;
     }},
    {"review-three-actions",
     [](TourApp& app, std::string& why) {
         auto* add = app.screen<AddActionView>();
         if (!add) return expectScreen(app, "AddActionView", why);
         app.tapOn(*add->okButton());
         // OK leads back to the review with the typed action added to the two dispatched before,
         // which makes the three in the picture.
         if (!expectScreen(app, "ReviewView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"review-finished",
     [](TourApp& app, std::string& why) {
         if (auto* review = app.screen<ReviewView>()) review->removeActionListView();
         // The 15 minutes run out.
         for (double waited = 0;
              waited < 16 * 60000 && !app.screen<ReviewView>()->frettleFinished(); waited += 1000)
             app.wait(1000);
         // The time allowed is 16 minutes, one more than the 15 chosen on the length tab, so a
         // period of that length has to end within it. A longer choice there needs a higher limit
         // here.
         if (!app.screen<ReviewView>() || !app.screen<ReviewView>()->frettleFinished()) {
             why = "the period did not run out on the review screen";
             return false;
         }
         app.wait(SETTLE_MS);
         return true;
     }},
    {"review-no-worries",
     [](TourApp& app, std::string& why) {
         auto* review = app.screen<ReviewView>();
         if (!review) return expectScreen(app, "ReviewView", why);
         // The finished panel is itself the way out: a tap on it leads home.
         app.tapOn(*review->asset()->part("finished"));
         if (!expectScreen(app, "HomeView", why)) return false;
         app.wait(SETTLE_MS);
         // Every worry let go, and the review opened again.
         auto* active = AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST);
         for (const WorryPtr& worry : active->getWorries()) {
             AppEvent e(AppEvent::REMOVE_WORRY, EventData{{"worry", worry}});
             app.main().dispatcher()->dispatchEvent(e);
         }
         // With no active worry left, the review opens on its empty state. The navigation event
         // stands in for a tap on the badge.
         app.send(AppEvent::NAV_REVIEW);
         if (!expectScreen(app, "ReviewView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"history-row-open",
     [](TourApp& app, std::string& why) {
         // The review's worries are in the archive now.
         app.send(AppEvent::NAV_HISTORY);
         if (!expectScreen(app, "HistoryView", why)) return false;
         app.wait(SETTLE_MS);
         auto row = app.screen<HistoryView>()->row(0);
         if (!row) {
             why = "the history has no rows";
             return false;
         }
         // Drags the row's text to the left by 30 % of the stage width. dragOn ends at rest, so
         // the row has to stay open because of the distance.
         app.dragOn(*row->textField(), -0.3 * app.host().stage().stageWidth(), 0);
         app.wait(SETTLE_MS);
         // An exact comparison is meant: after the wait the row must have snapped to its open
         // position and not be somewhere on the way.
         if (row->contentX() != row->openX()) {
             why = "the swiped row did not stay open";
             return false;
         }
         return true;
     }},
    {"history-undo",
     [](TourApp& app, std::string& why) {
         auto* history = app.screen<HistoryView>();
         if (!history) return expectScreen(app, "HistoryView", why);
         // The button lies in the row that the step before left open, so the two steps belong
         // together.
         app.tapOn(*history->row(0)->deleteButton());
         // Short on purpose, as the Undo strip is shown for a limited time, UNDO_MS, and the next
         // step still has to tap it.
         app.wait(300);
         if (!history->undoShowing()) {
             why = "no Undo strip after the delete";
             return false;
         }
         return true;
     }},
    {"history-detail",
     [](TourApp& app, std::string& why) {
         auto* history = app.screen<HistoryView>();
         if (!history) return expectScreen(app, "HistoryView", why);
         app.tapOn(*history->undoButton());
         app.wait(300);
         // The row is fetched again after Undo, because the list has changed since the delete. Its
         // return to index 0 also shows that it went back to its place.
         auto row = history->row(0);
         if (!row) {
             why = "Undo brought no row back";
             return false;
         }
         app.tapOn(*row->textField());
         app.wait(SETTLE_MS);
         if (!history->detailView()) {
             why = "the detail page did not open";
             return false;
         }
         return true;
     }},
    {"history-empty",
     [](TourApp& app, std::string& why) {
         auto* history = app.screen<HistoryView>();
         if (!history) return expectScreen(app, "HistoryView", why);
         // Here the back button closes the detail page and the history screen stays, so the same
         // pointer is used on.
         app.tapOn(*history->backButton());
         app.wait(SETTLE_MS);
         // Every archived worry deleted, as its delete button does.
         auto* archived = AppComponent::modelAs<WorryList>(ModelList::ARCHIVED_WORRIES);
         for (const WorryPtr& worry : archived->getWorries()) {
             AppEvent e(AppEvent::REMOVE_WORRY, EventData{{"worry", worry}});
             app.main().dispatcher()->dispatchEvent(e);
         }
         // The time for Undo is added to the usual wait, so that the strip has gone before the
         // empty panel is checked and pictured.
         app.wait(HistoryView::UNDO_MS + SETTLE_MS);
         if (!history->noHistoryShowing()) {
             why = "the empty-archive panel is not showing";
             return false;
         }
         return true;
     }},
    {"about",
     [](TourApp& app, std::string& why) {
         // This and the next two screens are opened by event and not through the menu, so they do
         // not depend on the menu's layout or state.
         app.send(AppEvent::NAV_ABOUT);
         if (!expectScreen(app, "AboutView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"credits",
     [](TourApp& app, std::string& why) {
         app.send(AppEvent::NAV_CREDITS);
         if (!expectScreen(app, "CreditsView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"emergency-help",
     [](TourApp& app, std::string& why) {
         app.send(AppEvent::NAV_HELP);
         if (!expectScreen(app, "HelpView", why)) return false;
         app.wait(SETTLE_MS);
         return true;
     }},
    {"emergency-help-end",
     [](TourApp& app, std::string& why) {
         auto* help = app.screen<HelpView>();
         if (!help || !help->list()) return expectScreen(app, "HelpView", why);
         // Up to the last helpline, each drag held still at its end so that nothing is thrown.
         const auto& list = *help->list();
         // Scrolling down makes the scroll value negative, and its lowest value is the window
         // height minus the content: 900 - 2000 = -1100. The half unit in the tests below allows
         // for rounding.
         const double end = list.scrollWindow().height - list.contentSize();
         const double height = app.host().stage().stageHeight();
         // At most four drags of 45 % of the stage height, which together cover 1.8 stage heights.
         // The loop stops early when the end is reached; a much longer list would need more drags.
         for (int i = 0; i < 4 && list.scroll() > end + 0.5; ++i) {
             app.dragOn(*help->root()->part("bg"), 0, -0.45 * height, 16);
             app.wait(SETTLE_MS);
         }
         if (list.scroll() > end + 0.5) {
             why = "the helplines did not scroll to their end";
             return false;
         }
         return true;
     }},
    {"settings-unlocked",
     [](TourApp& app, std::string& why) {
         app.send(AppEvent::NAV_SETTINGS);
         if (!expectScreen(app, "SettingsView", why)) return false;
         app.wait(SETTLE_MS);
         SettingsView* screen = nullptr;
         // Confirms that no PIN is set yet. The settings steps that follow move from mode to mode,
         // and each first checks the mode that the one before should have left.
         return onSettings(app, screen, SettingsView::MODE_UNLOCKED, why);
     }},
    {"settings-new-pin",
     [](TourApp& app, std::string& why) {
         SettingsView* screen = nullptr;
         if (!onSettings(app, screen, SettingsView::MODE_UNLOCKED, why)) return false;
         app.tapOn(*screen->row(SettingsView::Switch::PinLock));
         app.wait(SETTLE_MS);
         if (!onSettings(app, screen, SettingsView::MODE_NEW_PIN, why)) return false;
         // Two of the four digits, so that the picture shows a half filled entry.
         typeKeys(app, screen->keypad(), std::string(TOUR_PIN).substr(0, 2));
         return true;
     }},
    {"settings-reenter-pin",
     [](TourApp& app, std::string& why) {
         SettingsView* screen = nullptr;
         if (!onSettings(app, screen, SettingsView::MODE_NEW_PIN, why)) return false;
         // The other two digits complete the first entry, and the screen is expected to ask for
         // the PIN once more.
         typeKeys(app, screen->keypad(), std::string(TOUR_PIN).substr(2));
         app.wait(SETTLE_MS);
         return onSettings(app, screen, SettingsView::MODE_REENTER_PIN, why);
     }},
    {"settings-locked",
     [](TourApp& app, std::string& why) {
         SettingsView* screen = nullptr;
         if (!onSettings(app, screen, SettingsView::MODE_REENTER_PIN, why)) return false;
         // The whole PIN in one go this time; it must equal the first entry for the lock to be
         // set.
         typeKeys(app, screen->keypad(), TOUR_PIN);
         app.wait(SETTLE_MS);
         return onSettings(app, screen, SettingsView::MODE_LOCKED, why);
     }},
    {"settings-unlock-pin",
     [](TourApp& app, std::string& why) {
         SettingsView* screen = nullptr;
         if (!onSettings(app, screen, SettingsView::MODE_LOCKED, why)) return false;
         // The same row that started the lock now asks for the PIN before it takes the lock off.
         app.tapOn(*screen->row(SettingsView::Switch::PinLock));
         app.wait(SETTLE_MS);
         return onSettings(app, screen, SettingsView::MODE_UNLOCK_PIN, why);
     }},
    {"lock-two-digits",
     [](TourApp& app, std::string& why) {
         SettingsView* screen = nullptr;
         if (!onSettings(app, screen, SettingsView::MODE_UNLOCK_PIN, why)) return false;
         // Back out, keeping the PIN; then away from the app and back.
         app.tapOn(*screen->keypad().backKey());
         app.wait(SETTLE_MS);
         // The lock screen is provoked by leaving the app for a second and coming back, and it has
         // to be up as soon as the app is active again.
         app.host().deactivate();
         app.wait(1000);
         app.host().activate();
         LoginView* login = lockScreen(why);
         if (!login) return false;
         typeKeys(app, login->keypad(), std::string(TOUR_PIN).substr(0, 2));
         return true;
     }},
    {"lock-wrong",
     [](TourApp& app, std::string& why) {
         LoginView* login = lockScreen(why);
         if (!login) return false;
         // Removes the two digits that the step before left on the keypad; otherwise they would
         // count as the start of the wrong PIN.
         typeKeys(app, login->keypad(), "<<");
         typeKeys(app, login->keypad(), WRONG_PIN);
         return login->error();
     }},
    {"lock-wait",
     [](TourApp& app, std::string& why) {
         LoginView* login = lockScreen(why);
         if (!login) return false;
         // The step before has already entered one wrong PIN, so one less than the limit is needed
         // here. The pause before each try lets the keypad get over the last error.
         for (int i = 0; i < Settings::PIN_FAILURES_BEFORE_WAIT - 1; ++i) {
             app.wait(1100);
             typeKeys(app, login->keypad(), WRONG_PIN);
         }
         // Some seconds into the wait, so that the picture shows it running. resizeHome later lets
         // the rest of it pass before it types the right PIN.
         app.wait(3000);
         if (!login->pinWait().waiting()) {
             why = "the keypad does not wait after five wrong PINs";
             return false;
         }
         return true;
     }},
    // The app unlocked, then the window made wide and low, then tall and narrow: the home screen
    // lays itself out again.
    {"home-resized-600x500",
     [](TourApp& app, std::string& why) { return resizeHome(app, 600, 500, why); }},
    {"home-resized-500x889",
     [](TourApp& app, std::string& why) { return resizeHome(app, 500, 889, why); }},
    // Last, so the pictures before keep their numbers: the keyboard's ring on two screens.
    {"keyboard-set-period",
     [](TourApp& app, std::string& why) {
         // The resize steps left the window at 500 x 889; the keyboard pictures should have the
         // tour's own size again.
         app.restoreSize();
         app.wait(SETTLE_MS);
         app.send(AppEvent::NAV_SET_TIME);
         if (!expectScreen(app, "SetFrettleView", why)) return false;
         app.wait(SETTLE_MS * 2);
         // Finds the control by its accessible name, so a renamed label in the app has to be
         // followed here.
         if (!tabTo(app, "Minutes", why)) return false;
         // ↑ and ↓: a row on and back.
         app.host().key(rt::Keys::UP);
         app.host().key(rt::Keys::DOWN);
         app.wait(SETTLE_MS);
         return true;
     }},
    {"keyboard-add-worry",
     [](TourApp& app, std::string& why) {
         app.send(AppEvent::NAV_HOME);
         if (!expectScreen(app, "HomeView", why)) return false;
         app.wait(SETTLE_MS * 2);
         if (!tabTo(app, "Add worry", why)) return false;
         // Enter on the focused button does what a tap would, so the worry screen is reached by
         // keyboard alone.
         app.host().key(rt::Keys::ENTER);
         if (!expectScreen(app, "AddWorryView", why)) return false;
         app.wait(SETTLE_MS);
         if (!app.host().typeText("The boiler's service is overdue")) {
             why = "no text field has the focus";
             return false;
         }
         // Tab leaves the text for the buttons below it.
         return tabTo(app, "OK", why);
     }},
};

}  // namespace

TourApp::TourApp(int width, int height, double contentScale, const std::string& dataDirectory)
    : _host(width, height, contentScale), _width(width), _height(height) {
    // The registries are shared by the whole process, so entries from an earlier tour at another
    // size must go before a new app fills them.
    AppComponent::clearRegistries();
    _storage = std::make_unique<rt::Storage>(dataDirectory);
    // The storage must be the current one and the clock must be set before Main is created, so
    // that the app finds the empty data folder and the tour's time from its first moment on.
    _storage->makeCurrent();
    _host.clock().setLocal(TOUR_TIME);
    _main = Main::create();
    // Put on the stage last, when the app is fully built; from then on advancing the host drives
    // it.
    _host.stage().addChild(_main);
}

// Takes down in the reverse direction: the app leaves the stage and is released first, then the
// shared device and registries are cleared, and the storage goes last because the app may still
// need it until then.
TourApp::~TourApp() {
    if (_main) _main->removeFromParent();
    _main.reset();
    Device::reset();
    AppComponent::clearRegistries();
    _storage.reset();
}

// Null when the navigation controller is not registered or has no view, as can be while the app
// starts; callers have to expect that.
std::shared_ptr<IAppView> TourApp::currentView() const {
    auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    return nav ? nav->currentView() : nullptr;
}

// Screens are told apart by class name. "none" covers both a missing view and one that is not an
// AppComponent, so it never matches a name that a step waits for.
std::string TourApp::currentScreen() const {
    auto view = currentView();
    auto* c = dynamic_cast<AppComponent*>(view.get());
    return c ? c->className() : "none";
}

// For events that carry no data, such as the navigation ones. Steps that pass a worry or an action
// build the event themselves.
void TourApp::send(const std::string& type) {
    AppEvent e(type);
    _main->dispatcher()->dispatchEvent(e);
}

void TourApp::tapOn(const rt::DisplayObject& item) {
    rt::Point p = centreOf(item);
    _host.tap(p.x, p.y);
}

void TourApp::dragOn(const rt::DisplayObject& item, double dx, double dy, int steps) {
    rt::Point p = centreOf(item);
    // One move per frame at 60 frames a second, with time advanced before the move, so the app
    // sees a finger at a steady speed. Sixteen steps take about 267 ms, and the pause at the end
    // adds another 100.
    constexpr double frameMs = 1000.0 / 60.0;
    _host.press(p.x, p.y);
    for (int i = 1; i <= steps; ++i) {
        _host.advance(frameMs);
        // Each point is worked out from the start and not from the last point, so rounding does
        // not add up and the last move lands exactly on dx, dy.
        _host.move(p.x + dx * i / steps, p.y + dy * i / steps);
    }
    // Still for longer than the gesture's velocity looks back.
    for (int i = 0; i < 6; ++i) {
        _host.advance(frameMs);
        _host.move(p.x + dx, p.y + dy);
    }
    _host.release(p.x + dx, p.y + dy);
}

bool TourApp::waitUntilLocal(int hour, int minute, std::string& why) {
    auto now = _host.clock().localNow();
    // Works within one day and does not wrap past midnight. From 14:37:00 to 21:30 it is 1290 -
    // 877 = 413 minutes, or 24780000 ms. A time already reached to the second gives 0 and returns
    // at once.
    double ms =
        ((hour * 60 + minute) - (now.hour * 60 + now.minute)) * 60000.0 - now.second * 1000.0;
    if (ms < 0) {
        why = "it is already past " + std::to_string(hour) + ":" + std::to_string(minute);
        return false;
    }
    // In steps, as a day passes: idle stretches cost nothing, timers fire on the way.
    while (ms > 0) {
        // Ten minutes at most per step, the last one shorter: 413 minutes are 41 full steps and
        // one of 3 minutes.
        double step = std::min(ms, 600000.0);
        _host.advance(step);
        ms -= step;
    }
    return true;
}

bool TourApp::waitForScreen(const std::string& name, double limitMs) {
    // Looks first and advances after, so a screen that is already up costs no app time. A limit of
    // 100 gives three looks, at 0, 50 and 100 ms.
    for (double waited = 0; waited <= limitMs; waited += 50) {
        if (currentScreen() == name) return true;
        _host.advance(50);
    }
    return false;
}

// Goes back to the logical size given to the constructor, which the resize steps do not change.
void TourApp::restoreSize() { _host.resize(_width, _height); }

const std::vector<TourStep>& tourSteps() { return STEPS; }

}  // namespace frettle::shots
