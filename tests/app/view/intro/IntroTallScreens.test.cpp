// The onboarding pages on screens taller and wider than 9:16, where the page art (scaled to the
// screen's width) and the extra art (scaled to its height) drift apart; jumps between pages
// that are taken over by another dot press; and the intro's ending without the shared sheet.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "src/core/AppComponent.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/view/intro/HelpListItem01Welcome.h"
#include "src/view/intro/HelpListItem02SetTime.h"
#include "src/view/intro/HelpListItem03AddWorry.h"
#include "src/view/intro/HelpListItem04Start.h"
#include "src/view/intro/IntroHelpView.h"
#include "tests/app/view/intro/IntroScenario.h"

namespace frettle {
namespace {

std::string describe(const rt::Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) +
           " x " + std::to_string(r.height) + "]";
}

// The page set alone on a bare screen, hearing the interface lock requests and the sounds.
struct TallPages {
    TallPages(int width, int height) : host(width, height) {
        AppComponent::clearRegistries();
        Device::init(host.stage());
        dispatcher->addEventListener(AppEvent::SET_UI_ENABLED, [this](rt::Event& e) {
            locks.push_back(e.as<AppEvent>().requireData().boolean("enabled"));
        });
        dispatcher->addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event&) { ++clicks; });
        help = std::make_shared<IntroHelpView>(dispatcher);
        host.stage().addChild(help->view());
    }
    ~TallPages() {
        if (help) help->release();
        Device::reset();
        AppComponent::clearRegistries();
    }
    std::shared_ptr<IntroHelpPage> page(int i) {
        return std::dynamic_pointer_cast<IntroHelpPage>(help->listView()->getChildItem(i));
    }
    double index() { return help->listView()->scrollIndexFloat(); }
    void tapDot(int dot) {
        rt::Rect b =
            help->pageIndicator()->buttons().at(static_cast<std::size_t>(dot))->getBounds(nullptr);
        host.tap(b.x + b.width / 2, b.y + b.height / 2);
    }

    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::shared_ptr<IntroHelpView> help;
    std::vector<bool> locks;
    int clicks = 0;
};

// Bounds in the page's own space. Parts a page has drawn into its picture have left it, and
// their topmost holder was a direct child of the page, so its space is the page's.
rt::Rect onPage(const rt::DisplayObject& item, const IntroHelpPage& page) {
    return page.contains(&item) ? item.getBounds(&page) : item.getBounds(nullptr);
}

// The extra art of each page: the welcome sheet, the clock, the folded and the open sheet.
rt::Rect artOf(int i, IntroHelpPage& page) {
    if (i == 1) return onPage(*dynamic_cast<HelpListItem02SetTime&>(page).timeIcon(), page);
    return onPage(*page.paper()->asset(), page);
}

struct ScreenSize {
    int w, h;
};

TEST(IntroTallScreens, WordsClearTheArtAndItsHaloAndStayAboveTheDots) {
    // 9:16, 9:19.5 and 3:4, small and large.
    for (const ScreenSize& size :
         {ScreenSize{414, 896}, ScreenSize{768, 1024}, ScreenSize{750, 1334}, ScreenSize{828, 1792},
          ScreenSize{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        TallPages p(size.w, size.h);
        p.help->onIntroPaperRemoved();
        const double sy = size.h / 1334.0;
        const rt::Point centre{size.w / 2.0, 444 * sy};
        const rt::Rect dots = p.help->pageIndicator()->getBounds(nullptr);
        double firstTitleY = NAN;

        for (int i = 0; i < IntroHelpView::PAGE_COUNT; ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            auto page = p.page(i);
            ASSERT_TRUE(page && page->title() && page->body() && page->halo());
            // While a page shows, its space is the screen's.
            p.help->listView()->setScrollIndexFloat(i);
            rt::Point origin = page->localToGlobal({0, 0});
            ASSERT_NEAR(origin.x, 0, 1e-6);
            ASSERT_NEAR(origin.y, 0, 1e-6);

            const rt::Rect art = artOf(i, *page);
            const rt::Rect halo = onPage(*page->halo(), *page);
            const rt::Rect title = onPage(*page->title(), *page);
            const rt::Rect body = onPage(*page->body(), *page);
            SCOPED_TRACE("art " + describe(art) + " halo " + describe(halo) + " title " +
                         describe(title) + " body " + describe(body) + " dots " + describe(dots));

            // The art and its halo share a centre and the art's scale.
            // (Within a few per cent: the clock's shadow and the sheets' shading are one-sided.)
            EXPECT_NEAR(art.x + art.width / 2, centre.x, 0.03 * art.width);
            EXPECT_NEAR(art.y + art.height / 2, centre.y, 0.03 * art.height);
            EXPECT_NEAR(halo.x + halo.width / 2, centre.x, 0.5);
            EXPECT_NEAR(halo.y + halo.height / 2, centre.y, 0.5);
            EXPECT_NEAR(halo.height, 2 * IntroHelpPage::HALO_DESIGN_RADIUS * sy, 1);
            EXPECT_TRUE(halo.contains(art.x, art.y) &&
                        halo.contains(art.right() - 1, art.bottom() - 1))
                << "the art sits within its halo";

            EXPECT_FALSE(title.intersects(art));
            EXPECT_FALSE(body.intersects(art));
            EXPECT_GE(title.y, halo.bottom()) << "the words start below the halo";
            EXPECT_LE(title.bottom(), body.y) << "the body below its title";
            EXPECT_LT(body.bottom(), dots.y) << "the words end above the dots";
            EXPECT_FALSE(page->body()->overflows()) << "every line of the body shows";
            EXPECT_GE(title.x, 0);
            EXPECT_LE(title.right(), size.w);
            EXPECT_GE(body.x, 0);
            EXPECT_LE(body.right(), size.w);

            // Swiping from page to page, the titles do not jump up and down.
            if (i == 0)
                firstTitleY = title.y;
            else
                EXPECT_NEAR(title.y, firstTitleY, 0.5);
        }
    }
}

TEST(IntroTallScreens, OnAScreenTooWideForTheArtTheWordsStillKeepAboveTheDots) {
    // Too little room between the halo and the dots, and none at all.
    for (const ScreenSize& size : {ScreenSize{1000, 1000}, ScreenSize{1334, 900}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        TallPages p(size.w, size.h);
        const rt::Rect dots = p.help->pageIndicator()->getBounds(nullptr);
        for (int i = 0; i < IntroHelpView::PAGE_COUNT; ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            auto page = p.page(i);
            const rt::Rect body = onPage(*page->body(), *page);
            const rt::Rect title = onPage(*page->title(), *page);
            ASSERT_GT(body.bottom() - title.y, IntroHelpPage::textBand().height)
                << "a screen with too little room";
            EXPECT_LT(body.bottom(), dots.y);
            EXPECT_NEAR(body.bottom(), IntroHelpPage::textBand().bottom(), 1e-6)
                << "as low as the dots allow";
            EXPECT_LE(title.bottom(), body.y);
        }
    }
}

TEST(IntroTallScreens, ADotPressedDuringAJumpTakesItOverUnderOneLock) {
    TallPages p(414, 896);
    p.tapDot(3);
    EXPECT_EQ(p.help->listTweenToIndex(), 3);
    p.host.advance(300);
    const double midway = p.index();
    ASSERT_GT(midway, 0.3);
    ASSERT_LT(midway, 2.7);

    p.tapDot(1);
    EXPECT_EQ(p.clicks, 2);
    EXPECT_EQ(p.help->listTweenToIndex(), 1);
    EXPECT_DOUBLE_EQ(p.index(), midway) << "the new jump starts from where the list is";
    EXPECT_EQ(p.locks, std::vector<bool>{false}) << "one lock for both jumps";

    // Past the end of the first jump: it was stopped and does not finish or unlock.
    p.host.advance(450);
    EXPECT_EQ(p.locks, std::vector<bool>{false});
    EXPECT_EQ(p.help->listTweenToIndex(), 1);
    EXPECT_NE(p.index(), 3.0);
    // The new jump takes its own 0.7 s.
    p.host.advance(200);
    EXPECT_EQ(p.locks, std::vector<bool>{false});
    EXPECT_GT(std::abs(p.index() - 1), 1e-6);
    p.host.advance(100);
    EXPECT_DOUBLE_EQ(p.index(), 1);
    EXPECT_EQ(p.help->listTweenToIndex(), -1);
    EXPECT_EQ(p.locks, (std::vector<bool>{false, true})) << "unlocked once, at the end";
    EXPECT_TRUE(p.help->pageIndicator()->buttons()[1]->selected());

    p.host.advance(1000);
    EXPECT_DOUBLE_EQ(p.index(), 1);
    EXPECT_EQ(p.locks, (std::vector<bool>{false, true}));
    // Released afterwards, the page set has no lock left to give back.
    p.help->release();
    EXPECT_EQ(p.locks, (std::vector<bool>{false, true}));
}

TEST(IntroTallScreens, ReleasedDuringATakenOverJumpItUnlocksOnce) {
    TallPages p(768, 1024);
    p.tapDot(2);
    p.host.advance(200);
    p.tapDot(0);
    p.host.advance(200);
    p.tapDot(3);
    p.host.advance(100);
    EXPECT_EQ(p.locks, std::vector<bool>{false});
    EXPECT_EQ(p.help->listTweenToIndex(), 3);
    auto list = p.help->listView();
    p.help->release();
    EXPECT_EQ(p.locks, (std::vector<bool>{false, true}));
    const double at = list->scroll();
    p.host.advance(1000);
    EXPECT_DOUBLE_EQ(list->scroll(), at) << "no jump runs on";
    EXPECT_EQ(p.locks, (std::vector<bool>{false, true}));
}

}  // namespace

namespace introtest {
namespace {

TEST_F(IntroScenario, ADotPressWorksWhileSomethingElseHoldsTheInterfaceLock) {
    bootToPages();
    // Another holder of the lock: the intro itself, as while its pages come in.
    IAppComponent* holder = &intro();
    auto setLock = [&](bool enabled) {
        AppEvent e(AppEvent::SET_UI_ENABLED, EventData{{"enabled", enabled}}, holder);
        main->dispatcher()->dispatchEvent(e);
    };
    setLock(false);
    ASSERT_FALSE(uiEnabled());
    tapDot(2);
    EXPECT_EQ(pages().listTweenToIndex(), 2);
    host.advance(800);
    EXPECT_DOUBLE_EQ(pageIndex(), 2);
    EXPECT_EQ(pages().listTweenToIndex(), -1);
    EXPECT_FALSE(uiEnabled()) << "the jump gives back its own lock only";
    setLock(true);
    EXPECT_TRUE(uiEnabled());
}

TEST_F(IntroScenario, ADotPressDuringAJumpRetargetsItAndTheInterfaceComesBackAtTheEnd) {
    bootToPages();
    tapDot(3);
    host.advance(250);
    tapDot(1);
    EXPECT_FALSE(uiEnabled());
    host.advance(500);
    EXPECT_FALSE(uiEnabled()) << "still jumping to page 1";
    ASSERT_TRUE(advanceUntil([this] { return uiEnabled(); }, 400));
    EXPECT_DOUBLE_EQ(pageIndex(), 1);
    EXPECT_EQ(intro().skipButton()->text(), "Skip");
    EXPECT_EQ(pagesTracked(), std::vector<std::string>{"WELCOME"}) << "jumps are not page views";
    // Dragging works again afterwards.
    swipe(-250);
    EXPECT_DOUBLE_EQ(pageIndex(), 2);
}

TEST_F(IntroScenario, WithoutTheSharedSheetTheToggleStillLeadsHome) {
    store(Settings::DONT_SHOW_INTRO, std::int64_t{1});
    store(Settings::FRETTLE, std::string("21:30"));
    boot([] { AppComponent::controllers().erase(ControllerList::PAPER_ANIM); });
    ASSERT_TRUE(
        advanceUntil([this] { return count(TrackingEvent::FLURRY_EVENT, "screen-intro") > 0; }));
    EXPECT_TRUE(log.contains("no shared paper sheet"));
    ASSERT_TRUE(advanceUntil([this] { return current() == "HomeView"; }, 3000));
    EXPECT_EQ(count(AppEvent::NAV_HOME, ""), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro-help"), 0) << "no page was shown";
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(count(AppEvent::NAV_HOME, ""), 1);
}

}  // namespace
}  // namespace introtest
}  // namespace frettle
