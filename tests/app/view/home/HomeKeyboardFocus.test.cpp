// The real home screen with the keyboard: Tab reaches its controls and the header's, the open
// menu keeps the ring to itself, and closing it gives the ring back to the menu's button.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

struct HomeKeyboardFocus : HomeScenario {
    rt::KeyboardFocus& focus() { return host.runtime().keyboardFocus(); }
    static std::string nameOf(const rt::DisplayObject* item) {
        return item && item->accessible() ? item->accessible()->name() : "";
    }
    // One Tab, and the name of the control the ring ends on.
    std::string tab() {
        host.key(rt::Keys::TAB);
        host.advance(50);
        return nameOf(focus().focused());
    }
    // The names one whole round of Tab visits, starting after the focused control.
    std::vector<std::string> round() {
        std::vector<std::string> seen;
        for (int i = 0; i < 30; ++i) {
            std::string name = tab();
            if (!seen.empty() && name == seen.front()) break;
            seen.push_back(name);
        }
        return seen;
    }
    static bool inside(const rt::DisplayObject* item, const rt::DisplayObject* frame) {
        for (auto* p = item; p; p = p->parent())
            if (p == frame) return true;
        return false;
    }
};

TEST_F(HomeKeyboardFocus, TheOpenMenuKeepsTheRingAndClosingItGivesItBackToItsButton) {
    bootHome();
    auto* homeFrame = focus().topFrame();
    ASSERT_NE(homeFrame, nullptr);
    auto onHome = round();
    // The home screen's controls, and the header's menu button drawn above it.
    EXPECT_EQ(std::set<std::string>(onHome.begin(), onHome.end()).count("Add worry"), 1u);
    ASSERT_EQ(std::set<std::string>(onHome.begin(), onHome.end()).count("Menu"), 1u);
    while (nameOf(focus().focused()) != "Menu") tab();

    EXPECT_FALSE(host.key(rt::Keys::ENTER));
    host.advance(1500);
    auto* menuFrame = focus().topFrame();
    ASSERT_NE(menuFrame, homeFrame) << "the open menu is the top frame";
    for (const auto& name : round()) {
        EXPECT_TRUE(inside(focus().focused(), menuFrame)) << name << " is not in the menu";
        EXPECT_NE(name, "Add worry");
    }

    // Back closes the menu; the ring returns to the button that opened it.
    host.key(rt::Keys::BACK);
    host.advance(1500);
    EXPECT_EQ(focus().topFrame(), homeFrame);
    EXPECT_EQ(nameOf(focus().focused()), "Menu");
    EXPECT_TRUE(focus().ringVisible());
}

}  // namespace
}  // namespace frettle::hometest
