/*
 * Exercises the alert back ends without opening a window. An alert goes in through show(), stays
 * in open() until it is answered, and comes back through the closed() signal as its id and the
 * index of the chosen button. Index 0 is the cancel button and the other labels count from 1. The
 * remaining tests cover the static slot that holds the current back end and the button list
 * prepared for SDL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/RecordingAlert.h"
#include "runtime/alert/SdlMessageBoxAlert.h"
#include "runtime/host/HeadlessHost.h"

namespace {

rt::AlertRequest request(int id, std::vector<std::string> others = {}) {
    return {id, "Notifications are disabled",
            "Please enable notifications for Frettle in device settings", "OK", std::move(others)};
}

struct RecordingAlertTest : ::testing::Test {
    rt::HeadlessHost host;
    rt::RecordingAlert alert;
    std::vector<std::pair<int, int>> closed;
    // Declared last, so it is destroyed first, while the alert and the vector its callback writes
    // to still exist.
    rt::Connection listening = alert.closed().connect(
        [this](const rt::AlertClosed& c) { closed.emplace_back(c.id, c.buttonIndex); });
};

TEST_F(RecordingAlertTest, AlertsStayOpenUntilAnsweredOldestFirst) {
    alert.show(request(3));
    alert.show(request(4, {"Settings", "Later"}));
    // With no answer chosen in advance, passing time alone must not close an alert.
    host.advance(1000);
    EXPECT_TRUE(closed.empty());
    ASSERT_EQ(alert.open().size(), 2u);

    EXPECT_TRUE(alert.answer(0));
    // Alert 3 has already gone, so this reaches alert 4, whose two other labels make 2 ("Later") a
    // valid index.
    EXPECT_TRUE(alert.answer(2));
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{3, 0}, {4, 2}}));
    EXPECT_TRUE(alert.open().empty());
    ASSERT_EQ(alert.shown().size(), 2u);
    EXPECT_EQ(alert.shown()[1].otherLabels[0], "Settings");
    EXPECT_FALSE(alert.answer(0)) << "nothing is open";
}

TEST_F(RecordingAlertTest, AButtonTheAlertDoesNotHaveClosesNothing) {
    alert.show(request(1, {"Settings"}));
    // One other label allows indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(alert.answer(2));
    EXPECT_FALSE(alert.answer(-1));
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(alert.open().size(), 1u);
}

TEST_F(RecordingAlertTest, AChosenAnswerClosesEachAlertAfterShowReturns) {
    alert.answerWith(1);
    alert.show(request(7, {"Settings"}));
    EXPECT_TRUE(closed.empty()) << "never inside show()";
    // Advancing by zero is enough, because the answer is already due and only waits for the host
    // to run it.
    host.advance(0);
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{7, 1}}));
    EXPECT_TRUE(alert.open().empty());
}

TEST(RecordingAlertLifetime, AnAlertGoneBeforeItsAnswerIsDueCallsNobody) {
    rt::HeadlessHost host;
    int heard = 0;
    {
        rt::RecordingAlert alert;
        auto c = alert.closed().connect([&](const rt::AlertClosed&) { ++heard; });
        alert.answerWith(0);
        // The answer is now pending, but the alert dies at the end of this block, before the host
        // advances.
        alert.show(request(1));
    }
    host.advance(100);
    EXPECT_EQ(heard, 0);
}

TEST(NativeAlerts, StartRecordingAndTakeTheInstalledOne) {
    // The slot outlives a single test, so clear whatever an earlier one installed.
    rt::NativeAlerts::reset();
    auto first = rt::NativeAlerts::current();
    EXPECT_NE(dynamic_cast<rt::RecordingAlert*>(first.get()), nullptr);
    EXPECT_EQ(rt::NativeAlerts::current(), first);
    auto mine = std::make_shared<rt::RecordingAlert>();
    rt::NativeAlerts::install(mine);
    EXPECT_EQ(rt::NativeAlerts::current(), mine);
    rt::NativeAlerts::reset();
    // The test still holds mine, so a new object cannot reuse its address and make this comparison
    // misleading.
    EXPECT_NE(rt::NativeAlerts::current(), mine);
}

TEST(SdlMessageBoxAlert, CancelIsIndexZeroAtTheRightAndEscapeChoosesIt) {
    struct Case {
        std::vector<std::string> others;
        std::vector<int> ids;
        std::vector<std::string> texts;
        // Position, not id: with "Call" and "Text" the Return key picks position 0, which is id 1.
        // With no other labels "OK" takes both keys.
        int returnDefault;  // position of the Return key's button
    };
    const std::vector<Case> cases = {
        {{}, {0}, {"OK"}, 0},
        {{"Settings"}, {1, 0}, {"Settings", "OK"}, 0},
        {{"Call", "Text"}, {1, 2, 0}, {"Call", "Text", "OK"}, 0},
    };
    for (const auto& c : cases) {
        auto buttons = rt::SdlMessageBoxAlert::buttonsFor(request(5, c.others));
        ASSERT_EQ(buttons.size(), c.ids.size());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].buttonId, c.ids[i]);
            EXPECT_EQ(buttons[i].text, c.texts[i]);
            EXPECT_EQ(buttons[i].returnKeyDefault, static_cast<int>(i) == c.returnDefault);
            EXPECT_EQ(buttons[i].escapeKeyDefault, buttons[i].buttonId == 0);
        }
    }
}

}  // namespace
