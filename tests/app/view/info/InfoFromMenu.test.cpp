// The real menu leads to the real information screens, and their Back leads home again.

#include <gtest/gtest.h>

#include "src/view/info/AboutView.h"
#include "src/view/info/CreditsView.h"
#include "src/view/info/HelpView.h"
#include "tests/app/view/menu/MenuScenario.h"

namespace frettle::menutest {

namespace {

using InfoFromMenu = MenuScenario;

TEST_F(InfoFromMenu, EachEntryOpensItsScreenAndBackComesHome) {
    struct Entry {
        std::string part, screen;
    };
    bootHome();
    for (const Entry& e : {Entry{"aboutButton", "AboutView"}, Entry{"helpButton", "HelpView"},
                           Entry{"creditsButton", "CreditsView"}}) {
        SCOPED_TRACE(e.part);
        // Each pass starts and ends on HomeView, so the menu is opened anew for every entry.
        tapMenuButton();
        tapEntry(e.part, 1500);
        ASSERT_EQ(current(), e.screen);
        // The shared base type is enough here, as the list and Back button are reached the same
        // way on all three screens.
        auto* screen = currentAs<InfoView>();
        ASSERT_TRUE(screen && screen->list());
        tapOn(*screen->backButton()->clip()->part("hit"));
        // Lets the change of screen finish before the next pass touches the menu.
        host.advance(3000);
        ASSERT_EQ(current(), "HomeView");
    }
}

}  // namespace

}  // namespace frettle::menutest
