// The PIN prompt and keypad on screens of other shapes than a phone's: on the settings screen and
// on the lock screen the prompt stays in view (below the settings header) and every key stays on
// the screen; the settings' switches stay clear of the version line and the back button.

#include <gtest/gtest.h>

#include "tests/app/view/settings/SettingsScenario.h"

namespace frettle::settingstest {
namespace {

struct PinPadSize {
    int width, height;
};
void PrintTo(const PinPadSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

struct PinPadFit : SettingsScenario, ::testing::WithParamInterface<PinPadSize> {
    PinPadFit() : SettingsScenario(GetParam().width, GetParam().height) {}

    // Every key of `keypad` lies inside the screen and below `top`.
    void expectKeysBelow(const PinKeypad& keypad, double top) {
        double w = host.stage().stageWidth(), h = host.stage().stageHeight();
        for (int digit = 0; digit <= 9; ++digit) {
            rt::Rect key = keypad.numberKey(digit)->getBounds(nullptr);
            EXPECT_GE(key.y, top) << digit;
            EXPECT_LE(key.y + key.height, h + 0.5) << digit;
            EXPECT_GE(key.x, -0.5) << digit;
            EXPECT_LE(key.x + key.width, w + 0.5) << digit;
        }
    }
};

TEST_P(PinPadFit, TheSettingsPromptStaysUnderTheHeaderAndTheKeysOnTheScreen) {
    openSettings();
    flip(Switch::PinLock);
    host.advance(500);
    ASSERT_TRUE(keypadShowing());
    auto root = std::dynamic_pointer_cast<rt::DisplayContainer>(screen().view());
    ASSERT_TRUE(root);
    rt::Rect header = root->part("header")->getBounds(nullptr);
    rt::Rect prompt = screen().pinDisplay().promptText()->getBounds(nullptr);
    EXPECT_GT(prompt.height, 0);
    EXPECT_GE(prompt.y, header.y + header.height) << "the prompt is not hidden by the header";
    expectKeysBelow(screen().keypad(), prompt.y + prompt.height);
}

TEST_P(PinPadFit, TheSwitchesStandBetweenTheHeaderAndTheVersionLineAndStillAnswer) {
    openSettings();
    auto root = std::dynamic_pointer_cast<rt::DisplayContainer>(screen().view());
    ASSERT_TRUE(root);
    rt::Rect header = root->part("header")->getBounds(nullptr);
    rt::Rect version = root->part("version.versionText")->getBounds(nullptr);
    rt::Rect back = screen().backButton()->getBounds(nullptr);
    EXPECT_LE(version.y + version.height, back.y + 0.5) << "the version line is under Back";
    double above = header.y + header.height;
    for (const char* name :
         {"instructions", "pinLock", "notifications", "sounds", "reduceMotion"}) {
        rt::Rect row = root->part(name)->getBounds(nullptr);
        EXPECT_GE(row.y, above - 0.5) << name << " overlaps what is above it";
        EXPECT_GE(row.x, -0.5) << name;
        EXPECT_LE(row.x + row.width, host.stage().stageWidth() + 0.5) << name;
        above = row.y + row.height;
    }
    EXPECT_LE(above, version.y + 0.5) << "the last switch runs into the version line";
    // The last switch answers where it is drawn.
    ASSERT_TRUE(switchOff(Switch::ReduceMotion));
    flip(Switch::ReduceMotion);
    host.advance(500);
    EXPECT_TRUE(switchOn(Switch::ReduceMotion));
}

TEST_P(PinPadFit, TheLockScreenPromptAndKeysStayOnTheScreen) {
    storePin("5173");
    boot();
    rt::Rect prompt = login().pinDisplay().promptText()->getBounds(nullptr);
    EXPECT_GE(prompt.y, 0);
    expectKeysBelow(login().keypad(), prompt.y + prompt.height);
    typeOnLock("5173");
    host.advance(1200);
    EXPECT_FALSE(lock().appLocked()) << "the keys still answer where they are drawn";
}

INSTANTIATE_TEST_SUITE_P(Screens, PinPadFit,
                         ::testing::Values(PinPadSize{375, 667}, PinPadSize{768, 1024},
                                           PinPadSize{1024, 768}));

}  // namespace
}  // namespace frettle::settingstest
