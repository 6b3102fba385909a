// Every screen and overlay of the app but the review and history screens themselves, as a
// keyboard and a screen reader meet it: the frame on top is named after the screen, its controls
// are there with their roles and names, every item has a name, every control something to do, and
// the drawn-only parts are left out.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/model/Worry.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/home/HomeView.h"
#include "src/view/review/ReviewView.h"
#include "tests/support/AccessibleItems.h"
#include "tests/support/AppScenario.h"

using namespace frettle;
using frettle_test::AccessibleItems;
using Role = rt::AccessibleRole;

namespace {

// One row of the table: how to reach a screen and what its accessible tree must hold. Writing
// struct ScreenRecords inside the function types also declares it, which lets this type come
// before the fixture that takes it as its parameter.
struct ScreenCase {
    // Becomes the last part of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* label;
    // From the intro's pages (a period set unless told) to the screen.
    std::function<void(struct ScreenRecords&)> reach;
    std::string frame;
    // These must be present; other items may be there too, but they still have to pass the general
    // checks of the test.
    std::vector<std::pair<Role, std::string>> controls;
    // Parts that are drawn only: hidden from the tree.
    std::function<std::vector<rt::DisplayObjectPtr>(struct ScreenRecords&)> art;
};

struct ScreenRecords : frettle_test::AppScenarioBase, ::testing::WithParamInterface<ScreenCase> {
    // The clock is set to 14:37 before the app starts. With the 15:00 of setPeriod() that leaves
    // the 23 minutes which the Home row expects in its label.
    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    AccessibleItems items() { return AccessibleItems(host.stage()); }
    void boot() {
        startApp();
        host.advance(4000);
        ASSERT_EQ(current(), "IntroView");
    }
    void setPeriod() {
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(15, 0)}, {"duration", 900}});
    }
    void go(const std::string& request, double ms = 3000) {
        send(request);
        host.advance(ms);
    }
    // Goes through the item's default accessible action rather than a tap at a position, so
    // reaching a screen this way also tests that action.
    void press(Role role, const std::string& name, double ms = 2000) {
        ASSERT_TRUE(items().get(role, name).performDefault()) << name;
        host.advance(ms);
    }
};

// Follows the 15:00 sent by the test with 14:30, seven minutes before the fixture's clock, then
// adds a worry and asks for the review.
void openReview(ScreenRecords& s) {
    s.send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(14, 30)}, {"duration", 900}});
    s.addWorry("The roof");
    s.go(AppEvent::NAV_REVIEW, 4000);
}

// Collects the clips, not the buttons: the buttons carry the role and name, while the clips only
// draw and must stay out of the tree. The review has to be showing its help already; the reference
// cast throws std::bad_cast for a help view of another type.
std::vector<rt::DisplayObjectPtr> reviewHelpArt(ScreenRecords& s) {
    auto& help = dynamic_cast<ReviewHelpView&>(*s.screen<ReviewView>().helpView());
    std::vector<rt::DisplayObjectPtr> art{help.skipButton()->clip(), help.toggleButton()->clip()};
    for (int i = 0; i < ReviewHelpView::PAGE_COUNT; ++i)
        art.push_back(help.pageIndicator()->buttons()[static_cast<std::size_t>(i)]->clip());
    return art;
}

// The cast gives null if the screen's root is no container, so use this only for screens whose
// root is one.
rt::DisplayObjectPtr rootPart(ScreenRecords& s, const std::string& path) {
    auto root = std::dynamic_pointer_cast<rt::DisplayContainer>(s.currentView()->view());
    return root->part(path);
}

// The functions in these rows run inside the test, after boot() and, but for SetTimePrompt, after
// setPeriod(). A nullptr in the last place means that the row has no drawn-only parts to check.
const ScreenCase CASES[] = {
    {"Intro",
     [](ScreenRecords& s) {
         // Polls for up to 200 steps of 50 ms, that is 10 seconds of host time. If Skip never
         // shows, the loop just ends and the test reports the missing control.
         for (int t = 0; t < 200 && !s.items().has(Role::PushButton, "Skip"); ++t)
             s.host.advance(50);
         s.host.advance(1000);
     },
     "Welcome to Frettle",
     {{Role::PushButton, "Skip"},
      {Role::ToggleButton, "Don't show again"},
      {Role::PageTab, "Welcome to Frettle"},
      {Role::PageTab, "Start Frettle"},
      {Role::Label, "Choose your Frettle time"}},
     nullptr},
    {"SetTimePrompt",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_HOME); },
     "Set your Frettle time",
     {{Role::PushButton, "Set your Frettle time"}},
     nullptr},
    {"SetFrettle",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_SET_TIME, 4000); },
     "Your Frettle time",
     {{Role::PushButton, "Back"},
      {Role::PushButton, "OK"},
      {Role::PageTab, "Set Time"},
      {Role::PageTab, "Set Duration"},
      {Role::Slider, "Hours"},
      {Role::Slider, "Minutes"},
      {Role::Slider, "am or pm"}},
     [](ScreenRecords& s) {
         return std::vector<rt::DisplayObjectPtr>{rootPart(s, "bg"), rootPart(s, "header")};
     }},
    {"SetFrettleLengths",
     [](ScreenRecords& s) {
         s.go(AppEvent::NAV_SET_TIME, 4000);
         // The frame keeps its name when the tab changes, so the Duration slider is what tells
         // this row from the one before.
         s.press(Role::PageTab, "Set Duration");
     },
     "Your Frettle time",
     {{Role::Slider, "Duration"}, {Role::PushButton, "OK"}},
     nullptr},
    {"Home",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_HOME); },
     "Frettle",
     {{Role::PushButton, "Add worry"},
      {Role::PushButton, "Frettle"},
      {Role::ToggleButton, "Help"},
      {Role::ToggleButton, "Menu"},
      {Role::Label, "23 minutes until your Frettle time"}},
     [](ScreenRecords& s) {
         auto& home = s.screen<HomeView>();
         return std::vector<rt::DisplayObjectPtr>{
             home.addButton()->clip(), home.worryButton()->clip(), home.asset()->part("page")};
     }},
    {"HomeHelp",
     [](ScreenRecords& s) {
         s.go(AppEvent::NAV_HOME);
         s.press(Role::ToggleButton, "Help");
     },
     "Help",
     {{Role::ToggleButton, "Help"},
      {Role::Label, "Add a worry"},
      {Role::Label, "Your Frettle time"}},
     nullptr},
    {"ReviewHelpFirstTime",
     openReview,
     "Help",
     {{Role::PushButton, "Skip"},
      {Role::PageTab, "Getting around"},
      {Role::PageTab, "A good Frettle time"}},
     reviewHelpArt},
    {"ReviewHelp",
     [](ScreenRecords& s) {
         // Marks the help as viewed before the review opens. The row above gets the help without a
         // press; here the toggle has to open it.
         s.send(AppEvent::FRETTLE_HELP_VIEWED);
         openReview(s);
         s.press(Role::ToggleButton, "Help");
     },
     "Help",
     {{Role::ToggleButton, "Help"},
      {Role::PageTab, "Getting around"},
      {Role::PageTab, "A good Frettle time"}},
     reviewHelpArt},
    {"Menu",
     [](ScreenRecords& s) {
         s.go(AppEvent::NAV_HOME);
         s.press(Role::ToggleButton, "Menu");
     },
     "Menu",
     {{Role::ToggleButton, "Menu"},
      {Role::PushButton, "Home"},
      {Role::PushButton, "Set Frettle"},
      {Role::PushButton, "History"},
      {Role::PushButton, "Settings"},
      {Role::PushButton, "About Frettle"},
      {Role::PushButton, "Emergency Help"},
      {Role::PushButton, "Credits"}},
     nullptr},
    {"MyWorries",
     [](ScreenRecords& s) {
         s.addWorry("The roof");
         s.go(AppEvent::NAV_HOME);
         s.press(Role::ToggleButton, "My Worries");
     },
     "My Worries",
     {{Role::ToggleButton, "My Worries"},
      {Role::List, "My Worries"},
      {Role::ListItem, "The roof"},
      {Role::Label, "Tap a worry each time it comes back"}},
     nullptr},
    {"MyWorriesFirstTime",
     [](ScreenRecords& s) {
         s.addWorry("The roof");
         s.addWorry("The tax return");
         // No press here: with two worries stored, asking for home is enough to bring this overlay
         // up.
         s.go(AppEvent::NAV_HOME, 4000);
     },
     "Your worries, counted",
     {{Role::PushButton, "Got it"}},
     nullptr},
    {"AddWorry",
     [](ScreenRecords& s) {
         s.go(AppEvent::NAV_HOME);
         s.press(Role::PushButton, "Add worry", 4000);
     },
     "A new worry",
     {{Role::TextEntry, AddWorryView::PROMPT},
      {Role::PushButton, "Back"},
      {Role::PushButton, "OK"}},
     [](ScreenRecords& s) {
         auto& page = s.screen<AddWorryView>();
         return std::vector<rt::DisplayObjectPtr>{page.okButton()->clip(),
                                                  page.backButton()->clip()};
     }},
    {"About",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_ABOUT); },
     "About Frettle",
     {{Role::PushButton, "Back"}, {Role::PushButton, "Worry less by worrying later"}},
     nullptr},
    {"Credits",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_CREDITS); },
     "Credits",
     {{Role::PushButton, "Back"}, {Role::PushButton, "Frettle is made by"}},
     nullptr},
    {"EmergencyHelp",
     [](ScreenRecords& s) { s.go(AppEvent::NAV_HELP); },
     "Emergency Help",
     {{Role::PushButton, "Back"},
      {Role::Label, "If you are in danger right now"},
      {Role::PushButton, "Lifeline"}},
     nullptr},
};

TEST_P(ScreenRecords, EachControlHasARoleANameAndSomethingToDo) {
    const ScreenCase& c = GetParam();
    boot();
    // With a period set, home would open in place of the prompt. The exception goes by the row's
    // label, so renaming that row needs a change here; the std::string makes this a comparison of
    // text, not of pointers.
    if (std::string(c.label) != "SetTimePrompt") setPeriod();
    c.reach(*this);
    auto seen = items();
    EXPECT_EQ(seen.topFrameName(), c.frame) << seen.listing();
    for (const auto& [role, name] : c.controls)
        EXPECT_TRUE(seen.has(role, name))
            << AccessibleItems::roleName(role) << " '" << name << "' missing:\n"
            << seen.listing();
    // Walks the whole tree, so an item that its row does not list is checked as well.
    for (int i = 0; i < static_cast<int>(seen.tree.nodes().size()); ++i) {
        auto* r = seen.tree.record(i);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->name().empty())
            << "an unnamed " << AccessibleItems::roleName(r->role()) << ":\n"
            << seen.listing();
        // Frames, labels and lists need no action. A slider needs a set range with a text for its
        // value; everything else, list items and page tabs included, needs at least one action.
        switch (r->role()) {
            case Role::Frame:
            case Role::Label:
            case Role::List:
                break;
            case Role::Slider:
                EXPECT_TRUE(r->range() && r->range()->set && !r->range()->text.empty())
                    << r->name();
                break;
            default:
                EXPECT_FALSE(r->actions().empty()) << r->name() << " does nothing";
        }
    }
    // An empty function tests false, so rows with nullptr skip this. A part must both carry the
    // hidden flag and be missing from the tree, for the flag alone would not show that the tree
    // respects it.
    if (c.art)
        for (const auto& part : c.art(*this)) {
            EXPECT_TRUE(part->accessibilityHidden()) << part->name();
            EXPECT_EQ(seen.tree.indexOf(part.get()), -1) << part->name();
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRecords, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
