/*
 * Checks the duration panel of the set-period screen, from the rule that maps stored seconds to
 * one of four options up to the panel inside the running app. The app tests boot through the
 * shared scenario, open the screen, and then read the selected button, the resulting duration and
 * the interface lock. Time moves only through host.advance, so the fade and lock checks depend on
 * the order and size of those steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/view/SetFrettleScenario.h"

namespace frettle::setfrettletest {
namespace {

// Rounds down to the nearest option of 300, 600, 900 or 1200 seconds: 599 still gives option 0 and
// 600 gives 1. Lengths under 300, negative ones included, give 0, and those above 1200 give 3.
TEST(SetFrettleDurationRule, AStoredLengthSelectsItsOption) {
    struct Case {
        long long seconds;
        int option;
    };
    const std::vector<Case> cases = {
        {900, 2}, {450, 0}, {2400, 3},  // 15 min, 7.5 min, 40 min
        {300, 0}, {599, 0}, {600, 1},  {1200, 3}, {3600, 3}, {1, 0}, {-300, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetDurationView::optionFor(c.seconds), c.option) << c.seconds;
}

struct DurationTab : SetFrettleScenario {
    std::string selectedText() {
        int i = durationPanel().selectedIndex();
        if (i < 0) return "<none>";
        return durationPanel()
            .durationRadioButtons()[i]
            ->clip()
            ->part<rt::TextField>("text")
            ->text();
    }
};

TEST_F(DurationTab, OpensOnTheStoredLength) {
    struct Case {
        std::optional<std::int64_t> stored;
        std::string shown;
        int duration;
    };
    // The case without a stored length has to come first, because the later ones write to the same
    // store. The panel reports the option's length, not the stored one: 450 is shown as 05 and
    // read back as 300.
    const std::vector<Case> cases = {
        {std::nullopt, "15", 900},  // no period yet: the model's default
        {450, "05", 300},
        {2400, "20", 1200},
        {600, "10", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.stored) {
            store(Settings::FRETTLE, std::string("08:15"));
            store(Settings::WORRY_DURATION, *c.stored);
        }
        boot();
        openSetFrettle();
        EXPECT_EQ(selectedText(), c.shown);
        EXPECT_EQ(durationPanel().getDuration(), c.duration);
        int selected = 0;
        for (const auto& b : durationPanel().durationRadioButtons()) selected += b->selected();
        EXPECT_EQ(selected, 1);
        // Takes the whole app down so that the next case can boot a new one within the same
        // fixture.
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(DurationTab, OptionsAreLabelledAndPressingOneSelectsItAlone) {
    boot();
    send(AppEvent::NAV_SET_TIME);
    host.advance(1000);  // opening: the interface is locked
    ASSERT_EQ(current(), "SetFrettleView");
    ASSERT_FALSE(uiEnabled());
    screen().activateTab(SetFrettleView::DURATION_TAB);
    const auto& buttons = durationPanel().durationRadioButtons();
    std::vector<std::string> labels;
    for (const auto& b : buttons) labels.push_back(b->clip()->part<rt::TextField>("text")->text());
    EXPECT_EQ(labels, (std::vector<std::string>{"05", "10", "15", "20"}));

    // Pressing 0 twice checks that a repeated press still sounds and leaves the option selected.
    for (int pick : {3, 0, 0, 1}) {
        SCOPED_TRACE(pick);
        heard.clear();
        tapOn(*buttons[pick]);  // not gated by the lock
        EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
        EXPECT_TRUE(what(TrackingEvent::GA_EVENT).empty());
        EXPECT_TRUE(what(TrackingEvent::FLURRY_EVENT).empty());
        EXPECT_EQ(durationPanel().selectedIndex(), pick);
        EXPECT_EQ(durationPanel().getDuration(), (pick + 1) * 300);
        for (int i = 0; i < 4; ++i) {
            std::string frame = buttons[i]->clip()->currentLabel();
            EXPECT_EQ(frame == "offSelected" || frame == "onSelected", i == pick)
                << i << " shows " << frame;
        }
    }
}

TEST_F(DurationTab, FadesInAfterTheScreenIsDisplayedAndHoldsTheLockMeanwhile) {
    boot();
    send(AppEvent::NAV_SET_TIME);
    // Looks the part up on each call, because screen() throws until the set-period screen is
    // showing.
    const auto& part = [this]() -> const rt::DisplayContainerPtr& {
        return durationPanel().durationPart();
    };
    // Until displayed, the options are hidden.
    while (current() != "SetFrettleView") host.advance(16);
    EXPECT_FALSE(part()->visible());
    host.advance(17);  // the frame after the one it was displayed on: the fade is placed
    host.advance(300);
    EXPECT_TRUE(part()->visible());
    EXPECT_DOUBLE_EQ(part()->alpha(), 0) << "the options wait 0.4 s";
    EXPECT_FALSE(uiEnabled());
    // About 617 ms after display: past the 0.4 s wait and partway through the fade.
    host.advance(300);
    EXPECT_GT(part()->alpha(), 0);
    EXPECT_LT(part()->alpha(), 1);
    host.advance(300);
    EXPECT_DOUBLE_EQ(part()->alpha(), 1);
    EXPECT_FALSE(uiEnabled()) << "the picker's spin, to 1.0 s, still holds its own lock";
    // Now about 1.2 s, beyond the end of the spin, so both locks are gone.
    host.advance(300);
    EXPECT_TRUE(uiEnabled());
}

}  // namespace
}  // namespace frettle::setfrettletest
