// A new user's first run with the keyboard alone: the splash, the intro's pages turned with →,
// Tab to each control and Enter to press it, the period set on the wheels and the lengths with
// ↑ and ↓, home, "Add worry", typing and OK; then the store as a restarted app reads it. No
// pointer input at all.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "src/model/WorryList.h"
#include "src/view/SetDurationView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/SetTimeView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "tests/support/AccessibleItems.h"
#include "tests/support/AppScenario.h"

using namespace frettle;
using frettle_test::AccessibleItems;
using Role = rt::AccessibleRole;

namespace {

struct KeyboardFirstRun : frettle_test::AppScenarioBase {
    KeyboardFirstRun() : AppScenarioBase(375, 667) {}

    void SetUp() override {
        openStore();
        // Tuesday 10 March 2026, twenty to three in the afternoon.
        setLocalTime(14, 40);
    }

    bool waitForFrame(const std::string& name) {
        return waitFor([&] { return AccessibleItems(host.stage()).topFrameName() == name; });
    }
    AccessibleItems items() { return AccessibleItems(host.stage()); }

    // Tab until the ring is on the control.
    void tabTo(Role role, const std::string& name) {
        auto& focus = host.runtime().keyboardFocus();
        for (int i = 0; i < 40; ++i) {
            host.key(rt::Keys::TAB);
            host.advance(50);
            auto* item = focus.focused();
            auto* record = item ? item->accessible() : nullptr;
            if (record && record->role() == role && record->name() == name) {
                ASSERT_TRUE(focus.ringVisible());
                return;
            }
        }
        FAIL() << "Tab never reached " << AccessibleItems::roleName(role) << " '" << name << "':\n"
               << items().listing();
    }
    void press(Role role, const std::string& name) {
        tabTo(role, name);
        host.key(rt::Keys::ENTER);
    }
    // ↑ or ↓ on the focused wheel or lengths, once a step.
    void step(const std::string& slider, int steps) {
        tabTo(Role::Slider, slider);
        for (int i = 0; i < std::abs(steps); ++i) {
            host.key(steps > 0 ? rt::Keys::UP : rt::Keys::DOWN);
            host.advance(100);
        }
    }
    std::string sliderText(const std::string& slider) {
        auto seen = items();
        const auto& range = seen.get(Role::Slider, slider).range();
        return range ? range->text : "<no range>";
    }
};

TEST_F(KeyboardFirstRun, FromTheSplashToAStoredWorry) {
    startApp();
    hearSounds();
    ASSERT_TRUE(waitForFrame(IntroView::ACCESSIBLE_NAME)) << items().listing();
    ASSERT_TRUE(waitFor([&] { return items().has(Role::PushButton, IntroView::SKIP); }));
    ASSERT_TRUE(waitFor([&] { return items().has(Role::PageTab, "Welcome to Frettle"); }));
    host.advance(500);

    // → turns the pages; the last offers "Go".
    const char* titles[] = {"Welcome to Frettle", "Choose your Frettle time",
                            "Write your worries down", "Start Frettle"};
    for (int page = 1; page < IntroHelpView::PAGE_COUNT; ++page) {
        host.key(rt::Keys::RIGHT);
        host.advance(1000);
        EXPECT_EQ(items().get(Role::PageTab, titles[page]).checked(), std::optional<bool>(true))
            << "page " << page;
        EXPECT_EQ(items().get(Role::PageTab, titles[page - 1]).checked(),
                  std::optional<bool>(false));
    }
    host.key(rt::Keys::RIGHT);  // past the last page: nothing
    host.advance(1000);
    press(Role::PushButton, IntroView::GO);

    // No period yet: the prompt, then the wheels.
    ASSERT_TRUE(waitFor([&] { return current() == "ForceSetTimeView"; }));
    host.advance(1000);
    press(Role::PushButton, "Set your Frettle time");
    ASSERT_TRUE(waitFor([&] { return current() == "SetFrettleView"; }));
    host.advance(2500);
    ASSERT_EQ(sliderText("Hours"), "2.40pm");
    step("Hours", 7);
    step("Minutes", -10);
    EXPECT_EQ(sliderText("Minutes"), "9.30pm");
    press(Role::PushButton, "Next");
    host.advance(1000);
    EXPECT_EQ(items().get(Role::PageTab, "Set Duration").checked(), std::optional<bool>(true));
    ASSERT_EQ(sliderText(SetDurationView::ACCESSIBLE_NAME), "15 minutes");
    step(SetDurationView::ACCESSIBLE_NAME, -1);
    EXPECT_EQ(sliderText(SetDurationView::ACCESSIBLE_NAME), "10 minutes");
    press(Role::PushButton, "OK");

    // Home, then the add-worry page.
    ASSERT_TRUE(waitFor([&] { return current() == "HomeView"; }));
    host.advance(3000);
    EXPECT_EQ(items().topFrameName(), "Frettle");
    press(Role::PushButton, "Add worry");
    ASSERT_TRUE(waitFor([&] { return current() == "AddWorryView"; }));
    ASSERT_TRUE(waitForFrame("A new worry"));
    host.advance(500);
    EXPECT_FALSE(items().get(Role::PushButton, "OK").enabled());
    ASSERT_TRUE(host.typeText("The car's MOT on Thursday"));
    host.advance(200);
    press(Role::PushButton, "OK");
    ASSERT_TRUE(waitFor([&] { return items().has(Role::PushButton, "Tap to go home"); }));
    host.advance(1500);
    press(Role::PushButton, "Tap to go home");
    ASSERT_TRUE(waitFor([&] { return current() == "HomeView"; }));

    // What a restarted app reads.
    auto period = stored(Settings::FRETTLE);
    ASSERT_TRUE(period && std::holds_alternative<std::string>(*period));
    EXPECT_EQ(std::get<std::string>(*period), "21:30");
    EXPECT_EQ(frettle().duration(), 600u);
    EXPECT_TRUE(stored(Settings::WORRY_DURATION));
    auto worries = stored(Settings::WORRIES);
    ASSERT_TRUE(worries && std::holds_alternative<std::string>(*worries));
    WorryList list(nullptr);
    list.fromJSON(std::get<std::string>(*worries));
    ASSERT_EQ(list.getWorries().size(), 1u);
    EXPECT_EQ(list.getWorries().front()->text(), "The car's MOT on Thursday");
}

}  // namespace
