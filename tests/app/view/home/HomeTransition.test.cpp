// How the home screen comes and goes: the two ways it opens (after an intro whose sheet folded
// straight into the add button, or a plain fade), its quick close, and the My Worries panel that
// fades along with it.

#include "src/controller/PaperAnimationController.h"
#include "src/model/Worry.h"
#include "src/model/WorryList.h"
#include "src/view/home/HomeViewTransitionController.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

using HomeTransition = HomeScenario;

// Stands in for the My Worries panel.
class MyWorriesPanel : public StandInScreen {
public:
    explicit MyWorriesPanel(DispatcherPtr d) : StandInScreen(std::move(d), "MyWorriesView") {
        registerView(ViewList::MY_WORRIES);
    }
};

// One way of arriving at the home screen, with the alphas expected of it. Either the whole screen
// starts at 0 with the badge already at 1, or the screen starts at 1 and only the badge and the
// add button's label come up from 0.
struct OpenCase {
    const char* name;
    bool fromIntro;  // otherwise from another home screen
    bool introShowsHelp;
    double startAlpha;  // of the home screen when the opening starts
    double badgeAlphaAtStart;
    double settledAfterMs;  // when everything is fully there
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class HomeOpening : public HomeScenario, public ::testing::WithParamInterface<OpenCase> {};

// Catches the new home screen on the first step where it has a parent, then samples the fade at
// its start, middle and end. For a fade of 300 ms that means about 0, 150 and 320 ms.
TEST_P(HomeOpening, StartsAndSettlesAsTheReplacedScreenCalls) {
    const auto c = GetParam();
    g_introShowsHelp = c.introShowsHelp;
    boot();
    setPeriod(15, 0);
    if (!c.fromIntro) {
        goHome();
        ASSERT_EQ(current(), "HomeView");
    }
    auto previous = built.lock();
    send(AppEvent::NAV_HOME);
    // The comparison must come first. home() throws while there is no home screen, and when
    // previous is null the first half only holds once a screen has been built.
    advanceUntil([&] { return built.lock() != previous && home().view()->parent() != nullptr; },
                 2000);
    ASSERT_NE(built.lock(), previous);
    auto root = home().view();
    ASSERT_NE(root->parent(), nullptr);
    EXPECT_NEAR(root->alpha(), c.startAlpha, 0.05) << c.name;
    EXPECT_NEAR(home().worryButton()->alpha(), c.badgeAlphaAtStart, 0.1) << c.name;
    EXPECT_NEAR(home().addButton()->clip()->part("content.label")->alpha(), c.badgeAlphaAtStart,
                0.1)
        << c.name;
    // Halfway through, something is still fading in.
    host.advance(c.settledAfterMs / 2);
    // When the sheet folded into the add button the root is at 1 from the start, so the badge is
    // the part to sample; in the other cases the badge is at 1 and the root fades.
    double fading =
        c.fromIntro && !c.introShowsHelp ? home().worryButton()->alpha() : root->alpha();
    EXPECT_GT(fading, 0.2) << c.name;
    EXPECT_LT(fading, 0.95) << c.name;
    // The extra 20 ms put this past the end of the fade, since the exact checks below leave no
    // room for an alpha just short of 1.
    host.advance(c.settledAfterMs / 2 + 20);
    EXPECT_DOUBLE_EQ(root->alpha(), 1) << c.name;
    EXPECT_DOUBLE_EQ(home().worryButton()->alpha(), 1) << c.name;
    EXPECT_DOUBLE_EQ(home().addButton()->clip()->part("content.label")->alpha(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(From, HomeOpening,
                         ::testing::Values(OpenCase{"IntroSheetFoldedIntoTheAddButton", true, false,
                                                    1, 0, 300},
                                           OpenCase{"IntroPages", true, true, 0, 1, 500},
                                           OpenCase{"AnotherScreen", false, true, 0, 1, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeTransition, HomeAlphaCarriesTheMyWorriesPanelOnlyWhenThereAreWorries) {
    bootHome();
    auto panel = std::make_shared<MyWorriesPanel>(main->dispatcher());
    // A value that none of the later steps sets, so a panel touched too early would show.
    panel->view()->setAlpha(0.7);
    auto controller = std::make_shared<HomeViewTransitionController>(main->dispatcher(),
                                                                     home().shared_from_this());

    controller->setHomeAlpha(0.25);
    EXPECT_DOUBLE_EQ(controller->homeAlpha(), 0.25);
    EXPECT_DOUBLE_EQ(home().view()->alpha(), 0.25);
    // No worries yet: the panel is left alone.
    EXPECT_DOUBLE_EQ(panel->view()->alpha(), 0.7);
    EXPECT_TRUE(panel->view()->visible());

    auto worry = Worry::create();
    worry->setText("the car makes a noise");
    // Adding goes through the application event so that the worry reaches the model; the panel
    // only follows the home alpha while that list has something in it.
    send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
    ASSERT_EQ(AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST)->size(), 1u);

    struct Step {
        double alpha;
        bool visible;
    };
    // Starts and ends at 0 to show that visibility follows in both directions: 0 hides the panel,
    // and 0.4 is already enough to show it.
    for (Step s : {Step{0, false}, Step{0.4, true}, Step{1, true}, Step{0, false}}) {
        controller->setHomeAlpha(s.alpha);
        EXPECT_DOUBLE_EQ(home().view()->alpha(), s.alpha);
        EXPECT_DOUBLE_EQ(panel->view()->alpha(), s.alpha);
        EXPECT_EQ(panel->view()->visible(), s.visible) << s.alpha;
    }

    // Without a panel there is nothing to carry.
    panel->release();
    controller->setHomeAlpha(0.5);
    EXPECT_DOUBLE_EQ(home().view()->alpha(), 0.5);
    controller->release();
}

TEST_F(HomeTransition, ClosingTakesThePanelAlongAlmostAtOnce) {
    bootHome();
    auto panel = std::make_shared<MyWorriesPanel>(main->dispatcher());
    auto worry = Worry::create();
    worry->setText("a letter from the bank");
    send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
    // Taken before navigating, because home() throws once the home screen has been released.
    auto root = home().view();
    send(AppEvent::NAV_ADD_WORRY);
    host.advance(50);
    EXPECT_DOUBLE_EQ(root->alpha(), 0);
    EXPECT_FALSE(panel->view()->visible());
    EXPECT_DOUBLE_EQ(panel->view()->alpha(), 0);
    panel->release();
}

TEST_F(HomeTransition, AfterTheIntroFoldsItsSheetIntoTheAddButtonHomeTakesItOver) {
    // The flag and the settings must be in place before boot(), which reads realIntro when it
    // registers the screens and then returns early, without waiting for the intro.
    realIntro = true;
    store(Settings::DONT_SHOW_INTRO, std::int64_t{1});
    store(Settings::FRETTLE, std::string("19:30"));
    boot();
    // The limit is 10 seconds instead of the default 3 because boot() has not run the clock
    // through the splash and the intro here. built is tested first since home() throws without a
    // screen.
    advanceUntil([this] { return !built.expired() && home().view()->parent() != nullptr; }, 10000);
    ASSERT_FALSE(built.expired()) << "the intro never went home";
    // Already there in full; only the badge and the label fade in.
    EXPECT_DOUBLE_EQ(home().view()->alpha(), 1);
    EXPECT_LT(home().worryButton()->alpha(), 0.2);
    advanceUntil([this] { return current() == "HomeView"; });
    host.advance(2000);
    auto* paper = home().paperController();
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->asset()->parent(), home().asset().get());
    EXPECT_NEAR(paper->asset()->x(), paper->closedPosition.x, 0.5);
    EXPECT_NEAR(paper->asset()->y(), paper->closedPosition.y, 0.5);
    EXPECT_EQ(stateName(), FrettleStateLocked::NAME);
    EXPECT_DOUBLE_EQ(home().worryButton()->alpha(), 1);
}

}  // namespace
}  // namespace frettle::hometest
