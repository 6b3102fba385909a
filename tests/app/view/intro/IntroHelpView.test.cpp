// The onboarding pages on their own: placed on a bare screen of a few phone sizes, driven by real
// pointer drags, without the rest of the app.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/core/AppComponent.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/view/intro/HelpListItem01Welcome.h"
#include "src/view/intro/HelpListItem02SetTime.h"
#include "src/view/intro/HelpListItem03AddWorry.h"
#include "src/view/intro/HelpListItem04Start.h"
#include "src/view/intro/IntroHelpView.h"

namespace frettle {
namespace {

using Paper = PaperAnimationController;

// A small stage with only the onboarding view on it, recording what the view dispatches. The
// listeners go on before the view is built, because it reports its first page while being set up.
struct Pages {
    explicit Pages(int width = 375, int height = 667) : host(width, height) {
        // The registries are shared by the whole process, so entries of an earlier test are
        // cleared before the view is built and again at the end.
        AppComponent::clearRegistries();
        Device::init(host.stage());
        dispatcher->addEventListener(TrackingEvent::FLURRY_EVENT, [this](rt::Event& e) {
            const auto* data = e.as<TrackingEvent>().data();
            tracked.push_back(
                trackingText(data->get<TrackingParams>(TrackingEvent::PARAMS).at("PAGE")));
        });
        dispatcher->addEventListener(TrackingEvent::GA_SCREEN_VIEW, [this](rt::Event& e) {
            screens.push_back(e.as<TrackingEvent>().data()->text(TrackingEvent::NAME));
        });
        dispatcher->addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event&) { ++clicks; });
        help = std::make_shared<IntroHelpView>(dispatcher);
        host.stage().addChild(help->view());
    }
    ~Pages() {
        // A test may already have released and dropped the view, hence the check. The view goes
        // before the device data and registries are reset.
        if (help) help->release();
        Device::reset();
        AppComponent::clearRegistries();
    }
    template <class T>
    std::shared_ptr<T> page(int i) {
        // Gives null when the page at that index is of another type, which the tests assert on.
        return std::dynamic_pointer_cast<T>(help->listView()->getChildItem(i));
    }
    std::shared_ptr<IntroHelpPage> page(int i) { return page<IntroHelpPage>(i); }
    double index() { return help->listView()->scrollIndexFloat(); }
    void swipe(double dx, int steps, bool flick) {
        // Starts 15 pixels from the edge the finger moves away from, to leave room for long drags:
        // at width 375, a dx of -330 runs from 360 to 30.
        const double x = dx < 0 ? host.stage().stageWidth() - 15 : 15, y = 200;
        host.press(x, y);
        for (int i = 1; i <= steps; ++i) {
            host.advance(16);
            host.move(x + dx * i / steps, y);
        }
        // Five frames at the end point use up the finger's speed, so the list settles by position
        // alone. A flick skips them and lifts while still moving.
        if (!flick)
            for (int i = 0; i < 5; ++i) {
                host.advance(16);
                host.move(x + dx, y);
            }
        host.release(x + dx, y);
        host.advance(1500);
    }

    // Declared first and so destroyed last: the stage outlives the view placed on it.
    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::shared_ptr<IntroHelpView> help;
    std::vector<std::string> tracked;
    std::vector<std::string> screens;
    int clicks = 0;
};

TEST(IntroHelpPages, PageAtRoundsToTheNearestPageWithinTheFour) {
    struct Case {
        double index;
        int page;
    };
    for (const Case& c : {Case{-0.7, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{1.2, 1}, Case{2.51, 3},
                          Case{3.0, 3}, Case{4.6, 3}, Case{std::nan(""), 0}})
        EXPECT_EQ(IntroHelpView::pageAt(c.index), c.page) << c.index;
}

TEST(IntroHelpPages, LayoutFollowsTheScreen) {
    struct Size {
        int w, h;
    };
    for (const Size& size : {Size{375, 667}, Size{360, 740}, Size{414, 896}, Size{768, 1024}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Pages p(size.w, size.h);
        // Positions are given in a 750 x 1334 design. On 375 x 667 both factors are 0.5, but on
        // 768 x 1024 they are 1.024 and about 0.768, which shows up any place that uses the wrong
        // one.
        const double sx = size.w / 750.0, sy = size.h / 1334.0;
        const double band = 115 * sx;
        const rt::Point art{size.w / 2.0, 444 * sy};

        rt::Rect backdrop = p.help->backdrop()->getBounds(nullptr);
        EXPECT_DOUBLE_EQ(backdrop.width, size.w);
        EXPECT_NEAR(backdrop.height, size.h - band, 1e-9);
        const auto& list = p.help->listView();
        EXPECT_EQ(list->length(), 4);
        EXPECT_DOUBLE_EQ(list->spacing(), size.w) << "one page per screen";
        EXPECT_TRUE(list->limitThrowToAdjacentItem);

        for (int i = 0; i < 4; ++i) {
            auto page = p.page(i);
            ASSERT_TRUE(page);
            // 1219 and the band's 115 add up to the design height of 1334. On 375 x 667 the
            // artwork therefore starts at y 0; on 360 x 740 it starts about 99.7 lower, and on 768
            // x 1024 it starts above the screen, at about -342.
            EXPECT_DOUBLE_EQ(page->asset()->scaleX(), sx);
            // The design bottom stands on the footer's band.
            EXPECT_NEAR(page->asset()->y() + 1219 * sx, size.h - band, 1e-9);
            EXPECT_FALSE(page->mouseEnabled());
        }
        auto clock = p.page<HelpListItem02SetTime>(1)->timeIcon();
        EXPECT_DOUBLE_EQ(clock->x(), art.x);
        EXPECT_DOUBLE_EQ(clock->y(), art.y);
        // The clock and the sheets scale with the height, unlike the page artwork around them,
        // which scales with the width.
        EXPECT_DOUBLE_EQ(clock->scaleX(), sy);
        for (int i : {2, 3}) {
            const auto& sheet = p.page(i)->paper();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->icon(), Paper::ICON_ADD);
            EXPECT_DOUBLE_EQ(sheet->scale(), sy);
            EXPECT_EQ(sheet->closedPosition, (AnimPosition{art.x, art.y, 0.42, 1.65}));
        }
        EXPECT_EQ(p.page(2)->paper()->anim()->currentFrame(), Paper::CLOSED_FRAME);
        // Opened and settled (no fresh creases through the words), in the same place.
        const auto& open = p.page(3)->paper();
        EXPECT_EQ(open->anim()->currentFrame(), Paper::EXPANDED_FRAME);
        EXPECT_EQ(open->expandedPosition, open->closedPosition) << "opened in the same place";
        // The sample worry stands in the middle of the sheet, not in its top-left corner.
        auto sample = p.page<HelpListItem04Start>(3)->worryCard()->part<rt::TextField>("text");
        // Measured on the text's own height, so the check holds however many lines the words wrap
        // to.
        EXPECT_NEAR(sample->y() + sample->textHeight() / 2, HelpListItem04Start::SHEET_SIDE / 2, 1);
        EXPECT_EQ(sample->format().align, rt::TextAlign::Center);

        const auto& dots = p.help->pageIndicator();
        EXPECT_EQ(dots->numPages(), 4);
        EXPECT_DOUBLE_EQ(dots->scaleX(), sx);
        // Counted from the bottom in width units: on 375 x 667 that is 667 - 114.5 = 552.5.
        EXPECT_DOUBLE_EQ(dots->y(), size.h - 229 * sx);
        rt::Rect row = dots->getBounds(nullptr);
        EXPECT_NEAR(row.x + row.width / 2, size.w / 2.0, 1e-6) << "centred";
    }
}

TEST(IntroHelpPages, TheStartPageShowsASampleWorryThatCannotBeTouched) {
    Pages p;
    auto start = p.page<HelpListItem04Start>(3);
    ASSERT_TRUE(start && start->worryCard());
    const auto& card = start->worryCard();
    EXPECT_EQ(card->part<rt::TextField>("text")->text(),
              "I\u2019m worried that I will fail my exams.");
    EXPECT_FALSE(card->part("count")->visible());
    EXPECT_FALSE(card->part("addActionsButton")->visible());
    EXPECT_FALSE(card->mouseEnabled());
    // Switching off the card alone would leave its children open to touch, so both flags are
    // checked.
    EXPECT_FALSE(card->mouseChildren());
    // The card hangs inside the sheet, so it moves and scales with the paper.
    EXPECT_EQ(card->parent(), start->paper()->contentHolder().get());
}

TEST(IntroHelpPages, PagesAreDrawnOnceAndOnlyTheWelcomeSheetStaysLive) {
    Pages p;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.page(i)->cachedPicture()) << "page " << i;
    // The add-worry page's sheet went into its picture.
    auto addWorry = p.page(2);
    // The sheet is off the display list but the page still holds it, so release() has to free it
    // separately.
    EXPECT_EQ(addWorry->paper()->asset()->parent(), nullptr);
    EXPECT_EQ(addWorry->numChildren(), 1);

    auto welcome = p.page<HelpListItem01Welcome>(0);
    EXPECT_FALSE(welcome->paper()) << "no sheet until the intro's own has gone";
    // This call gives the welcome page its sheet, placed over the cached picture so that it can
    // still animate.
    p.help->onIntroPaperRemoved();
    ASSERT_TRUE(welcome->paper());
    const auto& sheet = welcome->paper();
    EXPECT_EQ(sheet->asset()->parent(), welcome.get());
    EXPECT_EQ(welcome->getChildIndex(sheet->asset().get()), 1) << "above the page's picture";
    EXPECT_EQ(sheet->icon(), Paper::ICON_MY_WORRIES);
    EXPECT_DOUBLE_EQ(sheet->scale(), 375 / 750.0);
    EXPECT_EQ(sheet->closedPosition, (AnimPosition{187.5, 444 * 667 / 1334.0, 0.42, 1.65}));
    EXPECT_EQ(sheet->anim()->currentFrame(), Paper::CLOSED_FRAME);

    // Capturing starts before the second call, which must log a message and keep the first sheet.
    rt::log::Capture log;
    p.help->onIntroPaperRemoved();
    EXPECT_EQ(welcome->paper(), sheet) << "one sheet only";
    EXPECT_TRUE(log.contains("already attached"));
}

TEST(IntroHelpPages, DragsReportEachNewPageTheyEndOn) {
    Pages p;
    EXPECT_EQ(p.tracked, std::vector<std::string>{"WELCOME"});
    EXPECT_EQ(p.screens, std::vector<std::string>{"Intro - Welcome"});
    // 100 of 375 pixels is about 0.27 of a page, which rounds back to 0. The 250 of the next drag
    // is about 0.67 and goes on to page 1.
    p.swipe(-100, 8, false);
    EXPECT_DOUBLE_EQ(p.index(), 0) << "under half a page springs back";
    EXPECT_EQ(p.tracked.size(), 1u) << "the same page is not reported again";
    p.swipe(-250, 8, false);
    EXPECT_DOUBLE_EQ(p.index(), 1);
    EXPECT_TRUE(p.help->pageIndicator()->buttons()[1]->selected());
    EXPECT_FALSE(p.help->pageIndicator()->buttons()[0]->selected());
    // One move of 330 pixels within a frame, lifted at speed: the list is at about 1.88 and the
    // throw carries it to 3. Page 2 is passed on the way and must not be reported.
    p.swipe(-330, 1, true);
    EXPECT_DOUBLE_EQ(p.index(), 3);
    // From 3 back by about 0.69 gives 2.31, which settles on 2.
    p.swipe(260, 8, false);
    EXPECT_DOUBLE_EQ(p.index(), 2);
    EXPECT_EQ(p.tracked,
              (std::vector<std::string>{"WELCOME", "SET FRETTLE", "START FRETTLE", "ADD WORRIES"}));
    EXPECT_EQ(p.screens, (std::vector<std::string>{"Intro - Welcome", "Intro - Set Frettle",
                                                   "Intro - Start Frettle", "Intro - Add Worry"}));
    EXPECT_EQ(p.help->lastAboutIndex(), 2);
    EXPECT_EQ(p.clicks, 0) << "paging makes no sound";
}

TEST(IntroHelpPages, ADotPressSoundsAndJumpsButAPressBesideTheDotsDoesNot) {
    Pages p;
    const auto& dots = p.help->pageIndicator();
    rt::Rect second = dots->buttons()[1]->getBounds(nullptr);
    p.host.tap(second.x + second.width / 2, second.y + second.height / 2);
    EXPECT_EQ(p.clicks, 1);
    // The target is set as soon as the dot is pressed and returns to -1 when the jump has
    // finished.
    EXPECT_EQ(p.help->listTweenToIndex(), 1);
    p.host.advance(800);
    EXPECT_DOUBLE_EQ(p.index(), 1);
    EXPECT_EQ(p.help->listTweenToIndex(), -1);
    // A jump by dot adds no page report, whereas a drag to the same page does.
    EXPECT_EQ(p.tracked, std::vector<std::string>{"WELCOME"});
    // Below the dots the press lands on the backdrop: a tap, no jump and no sound.
    rt::Rect row = dots->getBounds(nullptr);
    p.host.tap(row.x + row.width / 2, row.bottom() + 30);
    p.host.advance(800);
    EXPECT_EQ(p.clicks, 1);
    EXPECT_DOUBLE_EQ(p.index(), 1);
}

TEST(IntroHelpPages, ReleaseFreesThePagesTheirSheetsAndTheDots) {
    Pages p;
    p.help->onIntroPaperRemoved();
    // These shared pointers keep the objects alive past release(), so that their state can still
    // be looked at.
    auto list = p.help->listView();
    auto dots = p.help->pageIndicator();
    auto gestures = p.help->gestures();
    std::vector<std::shared_ptr<Paper>> sheets;
    // Page 1 is left out: it shows the clock instead of a sheet.
    for (int i : {0, 2, 3}) sheets.push_back(p.page(i)->paper());
    // Mid-jump, so that there is a running tween to stop too.
    rt::Rect third = dots->buttons()[2]->getBounds(nullptr);
    p.host.tap(third.x + third.width / 2, third.y + third.height / 2);
    // A jump is given 800 ms elsewhere to finish, so after 100 it is still running.
    p.host.advance(100);
    p.help->release();
    EXPECT_TRUE(list->released());
    EXPECT_EQ(list->parent(), nullptr);
    EXPECT_EQ(dots->parent(), nullptr);
    EXPECT_TRUE(dots->buttons().empty());
    EXPECT_EQ(gestures->view(), nullptr);
    for (const auto& sheet : sheets) EXPECT_TRUE(sheet->released());
    EXPECT_EQ(rt::Tween::countTweensOf(list.get()), 0);
    // The position is noted after release; a tween left running would move it during the next
    // second.
    double at = list->scroll();
    p.host.advance(1000);
    EXPECT_DOUBLE_EQ(list->scroll(), at) << "the jump was stopped";
    // A second release must do no harm. Dropping the pointer afterwards keeps the destructor from
    // calling it a third time.
    p.help->release();
    p.help.reset();
}

}  // namespace
}  // namespace frettle
