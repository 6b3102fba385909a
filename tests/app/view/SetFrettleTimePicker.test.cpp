#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/view/SetFrettleScenario.h"

namespace frettle::setfrettletest {
namespace {

using Col = SetTimeView::Column;
using Row = SetTimeView::Row;

struct TimePicker : SetFrettleScenario {
    // Boots with a stored period ("HH:MM", or none) and opens the screen, its panels opened.
    void openWith(const char* stored) {
        if (stored) store(Settings::FRETTLE, std::string(stored));
        boot();
        openSetFrettle();
    }
    std::string labelAt(Col column, Row row, int i) {
        auto item = std::dynamic_pointer_cast<LabelledListItem>(
            timePanel().list(column, row)->getChildItem(i));
        return item ? item->label()->text() : "<none>";
    }
    void settle() { host.advance(2500); }
};

TEST_F(TimePicker, ColumnsHoldTheDayTheHourAndTheHalfOfTheDay) {
    openWith(nullptr);
    struct Case {
        Col column;
        int count;
        std::vector<std::pair<int, std::string>> labels;
    };
    const std::vector<Case> cases = {
        {Col::HOURS,
         24,
         {{0, "12"}, {1, "1"}, {11, "11"}, {12, "12"}, {13, "1"}, {15, "3"}, {23, "11"}}},
        {Col::MINS, 60, {{0, "00"}, {5, "05"}, {37, "37"}, {59, "59"}}},
        {Col::AM_PM, 2, {{0, "am"}, {1, "pm"}}},
    };
    for (const Case& c : cases) {
        for (Row row : {Row::CENTER, Row::ABOVE, Row::BELOW}) {
            SCOPED_TRACE("column " + std::to_string(c.column) + " row " + std::to_string(row));
            auto list = timePanel().list(c.column, row);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->length(), c.count);
            for (const auto& [i, label] : c.labels)
                EXPECT_EQ(labelAt(c.column, row, i), label) << i;
            EXPECT_FALSE(list->mouseEnabled())
                << "the lists ignore touches; the hit areas take them";
        }
    }
    auto amPmItem =
        std::dynamic_pointer_cast<LabelledListItem>(timePanel().list(Col::AM_PM)->getChildItem(1));
    EXPECT_EQ(std::get<std::string>(amPmItem->value()), "pm");
    auto hourItem =
        std::dynamic_pointer_cast<LabelledListItem>(timePanel().list(Col::HOURS)->getChildItem(15));
    EXPECT_EQ(std::get<int>(hourItem->value()), 15);
}

TEST_F(TimePicker, TheFadedRowsShowTheItemsBeforeAndAfterTheCentre) {
    openWith(nullptr);
    for (Col column : {Col::HOURS, Col::MINS, Col::AM_PM}) {
        SCOPED_TRACE(column);
        auto centre = timePanel().list(column, Row::CENTER);
        auto above = timePanel().list(column, Row::ABOVE);
        auto below = timePanel().list(column, Row::BELOW);
        // One large row in the centre window; the faded ones show the height of their glass.
        EXPECT_DOUBLE_EQ(centre->scrollWindow().height, centre->spacing());
        EXPECT_DOUBLE_EQ(above->scrollWindow().height, 269);
        EXPECT_DOUBLE_EQ(below->scrollWindow().height, 269);
        EXPECT_GT(centre->spacing(), above->spacing())
            << "large rows in the centre, small ones around it";
        EXPECT_DOUBLE_EQ(above->scrollIndexFloat(), centre->scrollIndexFloat());
        EXPECT_DOUBLE_EQ(below->scrollIndexFloat(), centre->scrollIndexFloat());
        // The nearest faded rows touch the centre: the one before ends where the above window
        // ends, the one after starts where the below window starts.
        int current = static_cast<int>(centre->scrollIndexFloat());
        if (current > 0) {
            auto before = above->getChildItem(current - 1)->asVisualItem();
            rt::Rect b = before->getBounds(above.get());
            EXPECT_NEAR(b.bottom() - above->scrollWindow().y, above->scrollWindow().height, 1.0);
        }
        if (current + 1 < below->length()) {
            auto after = below->getChildItem(current + 1)->asVisualItem();
            EXPECT_NEAR(after->getBounds(below.get()).y - below->scrollWindow().y, 0, 1.0);
        }
        // The rows are pictures once shown, drawn from the large or small asset.
        auto item = std::dynamic_pointer_cast<LabelledListItem>(centre->getChildItem(current));
        EXPECT_NE(item->cachedPicture(), nullptr);
        auto small = std::dynamic_pointer_cast<LabelledListItem>(
            above->getChildItem(std::max(current - 1, 0)));
        EXPECT_LT(small->label()->format().fontSize, item->label()->format().fontSize);
    }
}

TEST_F(TimePicker, AStoredOneOFiveAnimatesToThirteenAndMovesToPmByItself) {
    store(Settings::FRETTLE, std::string("13:05"));
    boot();
    send(AppEvent::NAV_SET_TIME);
    bool sawFade = false, sawLock = false, sawAutoPm = false, minuteClicked = false;
    bool builtBeforeDisplay = false, fadedInOnDisplayFrame = false, displayFrame = true;
    double amPmWhenHourPassedTwelve = -1;
    int clicksBefore = clicks();
    for (int frame = 0; frame < 200; ++frame) {
        host.advance(16);
        if (current() != "SetFrettleView") {
            // Fading in, not yet displayed: the picker waits.
            if (auto view = built.lock()) builtBeforeDisplay |= view->setTimeView()->pickerBuilt();
            continue;
        }
        if (displayFrame) {
            EXPECT_TRUE(timePanel().pickerBuilt());
            fadedInOnDisplayFrame = timePanel().picker()->visible();
            displayFrame = false;
        }
        auto& panel = timePanel();
        if (!panel.pickerBuilt()) continue;
        sawFade |=
            panel.picker()->visible() && panel.picker()->alpha() > 0 && panel.picker()->alpha() < 1;
        sawLock |= !uiEnabled();
        sawAutoPm |= panel.autoPmTweenStarted();
        if (amPmWhenHourPassedTwelve < 0 && index(Col::HOURS) >= 12)
            amPmWhenHourPassedTwelve = index(Col::AM_PM);
        minuteClicked |= panel.lastIndex(Col::MINS) != -1;
    }
    EXPECT_FALSE(builtBeforeDisplay) << "the picker is built when the screen is displayed";
    EXPECT_FALSE(fadedInOnDisplayFrame) << "it fades in only after that frame";
    EXPECT_TRUE(sawFade);
    EXPECT_TRUE(sawLock);
    EXPECT_TRUE(sawAutoPm) << "the am/pm column moves by itself as the hour passes 12";
    EXPECT_NEAR(amPmWhenHourPassedTwelve, 0, 0.01) << "the am/pm column was not animated directly";
    EXPECT_FALSE(minuteClicked) << "the minute column is silent while it spins in";
    EXPECT_TRUE(uiEnabled());

    EXPECT_DOUBLE_EQ(index(Col::HOURS), 13);
    EXPECT_EQ(centreLabel(Col::HOURS), "1");
    EXPECT_DOUBLE_EQ(index(Col::MINS), 5);
    EXPECT_EQ(centreLabel(Col::MINS), "05");
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), 1);
    EXPECT_EQ(centreLabel(Col::AM_PM), "pm");
    EXPECT_FALSE(timePanel().autoPmTweenStarted());
    // The hour column clicked on its way (at most once per hour it showed; a fast frame may
    // pass one), the others stayed silent.
    EXPECT_GT(clicks() - clicksBefore, 0);
    EXPECT_LE(clicks() - clicksBefore, 14);
    EXPECT_EQ(timePanel().lastIndex(Col::HOURS), 13);
    EXPECT_EQ(timePanel().lastIndex(Col::AM_PM), -1);
    EXPECT_EQ(timePanel().getTime(), Time(13, 5));
}

TEST_F(TimePicker, TheAmPmColumnDecidesTheHalfOfTheDay) {
    struct Case {
        const char* stored;
        double amPmRows;  // rows the am/pm column is dragged (negative: up, toward "pm")
        Time expected;
        int hourIndexAfter;
    };
    const std::vector<Case> cases = {
        {"03:20", -1, Time(15, 20), 15},  // "3" with "pm"
        {"15:20", +1, Time(3, 20), 3},    // "3" at index 15 with "am"
        {"03:20", 0, Time(3, 20), 3},
        {"15:20", 0, Time(15, 20), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " dragged " + std::to_string(c.amPmRows));
        openWith(c.stored);
        if (c.amPmRows != 0) {
            drag(Col::AM_PM, c.amPmRows * rowHeight(Col::AM_PM), 8);
            settle();
        }
        EXPECT_EQ(centreLabel(Col::HOURS), "3");
        heard.clear();
        tapOn(*screen().okButton());
        const Heard* set = last(AppEvent::SET_FRETTLE);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->data->get<Time>("frettle"), c.expected);
        EXPECT_DOUBLE_EQ(index(Col::HOURS), c.hourIndexAfter);
        EXPECT_EQ(centreLabel(Col::HOURS), "3") << "the same label in the other half of the day";
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

// Fingers on the hour wheel: each throw settles where the list's throw physics put it, on a
// whole hour within the day, and the am/pm column follows the hour across noon by itself.
TEST_F(TimePicker, AThrownHourWheelSettlesOnAWholeHour) {
    struct Case {
        const char* name;
        double dy;  // screen pixels, positive downward (earlier hours)
        int steps;
        int expectedHour;  // where the physics say it ends
        int amPm;
    };
    const std::vector<Case> cases = {
        {"a short flick toward the morning", 120, 6, 10, 0},
        {"a hard flick stops at the first hour", 300, 3, 0, 0},
        {"a flick upward stays in the afternoon", -90, 6, 17, 1},
        {"a hard flick upward stops at the last hour", -400, 4, 23, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(nullptr);  // 14:37
        auto hours = timePanel().list(Col::HOURS);
        const double startScroll = hours->scroll();
        drag(Col::HOURS, c.dy, c.steps, Lift::Flick);
        // The release applied the whole drag in design pixels and threw with the finger's speed.
        EXPECT_NEAR(hours->scroll(), startScroll + c.dy / timePanel().picker()->scaleY(), 1e-6);
        EXPECT_TRUE(hours->throwing());
        auto run = ScrollingListView::simulateThrow(hours->scroll(), c.dy / c.steps,
                                                    hours->markedOffset(), hours->spacing(), false);
        double spacing = hours->spacing();
        double snapped = std::clamp(std::floor(run.position / spacing + 0.5) * spacing,
                                    spacing - 24 * spacing, 0.0);
        EXPECT_EQ(static_cast<int>(std::lround(-snapped / spacing)), c.expectedHour)
            << "the physics";
        settle();
        EXPECT_FALSE(hours->throwing());
        EXPECT_DOUBLE_EQ(index(Col::HOURS), c.expectedHour);
        EXPECT_DOUBLE_EQ(timePanel().list(Col::HOURS, Row::ABOVE)->scrollIndexFloat(),
                         c.expectedHour);
        EXPECT_DOUBLE_EQ(index(Col::AM_PM), c.amPm);
        EXPECT_EQ(timePanel().getTime(), Time(c.expectedHour, 37));
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

// A wheel is a drum: whichever row the finger grabs, faded or centre, stays under the finger
// while it moves slowly, and the wheel settles there when it lets go.
TEST_F(TimePicker, TheGrabbedRowStaysUnderTheFingerThroughASlowDrag) {
    struct Case {
        const char* name;
        Row row;
        int rows;  // rows of the grabbed list dragged downward (earlier hours)
    };
    const std::vector<Case> cases = {
        {"a faded row above", Row::ABOVE, 3},
        {"the centre row", Row::CENTER, 2},
        {"a faded row below", Row::BELOW, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(nullptr);  // 14:37
        auto grabbed = timePanel().list(Col::HOURS, c.row);
        const double scale = timePanel().picker()->scaleY();
        const rt::Rect window = grabbed->scrollWindow();
        const rt::Point at = grabbed->localToGlobal({window.width / 2, window.height / 2});
        const double dy = c.rows * grabbed->spacing() * scale;
        const double before = grabbed->scroll();
        host.press(at.x, at.y);
        const int frames = 60;
        for (int i = 1; i <= frames; ++i) {
            host.advance(1000.0 / 60.0);
            host.move(at.x, at.y + dy * i / frames);
            ASSERT_NEAR((grabbed->scroll() - before) * scale, dy * i / frames, 1e-6) << i;
        }
        host.release(at.x, at.y + dy);
        settle();
        EXPECT_DOUBLE_EQ(index(Col::HOURS), 14 - c.rows);
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(TimePicker, ClicksFollowTheColumnsAfterTheOpening) {
    openWith(nullptr);  // 14:37
    // The hour column alone clicked while spinning in.
    EXPECT_GT(clicks(), 0);
    EXPECT_LE(clicks(), 15);
    EXPECT_EQ(timePanel().lastIndex(Col::HOURS), 14);
    EXPECT_EQ(timePanel().lastIndex(Col::MINS), -1);
    EXPECT_EQ(timePanel().lastIndex(Col::AM_PM), -1);
    EXPECT_TRUE(timePanel().minsPickerSoundEnabled());
    EXPECT_TRUE(timePanel().amPmPickerSoundEnabled());

    struct Step {
        const char* name;
        Col column;
        double rows;
        int newClicks;
    };
    const std::vector<Step> steps = {
        {"the first small minute movement clicks once", Col::MINS, 0.1, 1},
        {"the next one does not", Col::MINS, 0.1, 0},
        {"three minutes on click three times", Col::MINS, -3, 3},
        {"the first small am/pm movement clicks once", Col::AM_PM, -0.1, 1},
        {"a small hour movement does not", Col::HOURS, 0.1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        int before = clicks();
        drag(s.column, s.rows * rowHeight(s.column), 10);
        settle();
        EXPECT_EQ(clicks() - before, s.newClicks);
    }
    EXPECT_DOUBLE_EQ(index(Col::MINS), 40);
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), 1);
}

TEST_F(TimePicker, AFingerCatchesAWheelWhileItSpinsIn) {
    boot();
    send(AppEvent::NAV_SET_TIME);
    // Displayed after the two fades; on the next frame the picker fades in and then spins.
    while (current() != "SetFrettleView" || !timePanel().picker()->visible()) host.advance(16);
    host.advance(400 + 200);  // a third into the spin
    ASSERT_FALSE(uiEnabled());
    double caught = index(Col::HOURS);
    ASSERT_GT(caught, 0);
    ASSERT_LT(caught, 14);
    rt::Point p = centreOf(*timePanel().gestures(Col::HOURS)->view());
    host.press(p.x, p.y);  // drags are not gated by the lock
    host.advance(200);
    EXPECT_DOUBLE_EQ(index(Col::HOURS), caught) << "the hour column stays where it was caught";
    host.release(p.x, p.y);
    host.advance(1000);
    EXPECT_DOUBLE_EQ(index(Col::HOURS), std::floor(caught + 0.5))
        << "it settles on the nearest hour";
    EXPECT_DOUBLE_EQ(index(Col::MINS), 37) << "the other column spun in as before";
    EXPECT_TRUE(uiEnabled()) << "the opening still ends";
}

TEST_F(TimePicker, TheHourCrossingNoonMovesAmPmUnlessAFingerHoldsIt) {
    openWith(nullptr);  // 14:37 pm
    // Down across noon to 11, slowly: the am/pm column goes to "am" by itself, silently.
    int before = clicks();
    drag(Col::HOURS, 3 * rowHeight(Col::HOURS), 12);
    host.advance(32);
    EXPECT_TRUE(timePanel().autoAmTweenStarted());
    EXPECT_FALSE(timePanel().amPmPickerSoundEnabled());
    settle();
    EXPECT_DOUBLE_EQ(index(Col::HOURS), 11);
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), 0);
    EXPECT_FALSE(timePanel().autoAmTweenStarted());
    EXPECT_TRUE(timePanel().amPmPickerSoundEnabled());
    EXPECT_EQ(clicks() - before, 3)
        << "the hour column's three clicks; the automatic move is silent";
    // The user may set the half by hand afterwards: 11 at night.
    drag(Col::AM_PM, -rowHeight(Col::AM_PM), 8);
    settle();
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), 1);
    EXPECT_EQ(timePanel().getTime(), Time(23, 37));

    // Reading the time put the hour at 23; down to 10 it crosses noon again and the am/pm column
    // sets off for "am" by itself, until a finger stops it.
    drag(Col::HOURS, 13 * rowHeight(Col::HOURS), 26);
    host.advance(100);
    ASSERT_TRUE(timePanel().autoAmTweenStarted());
    double caught = index(Col::AM_PM);
    rt::Point p = centreOf(*timePanel().gestures(Col::AM_PM)->view());
    host.press(p.x, p.y);
    EXPECT_FALSE(timePanel().autoAmTweenStarted());
    EXPECT_TRUE(timePanel().amPmPickerSoundEnabled());
    host.advance(300);
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), caught) << "the column stays in the finger";
    host.release(p.x, p.y);
    settle();
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), std::floor(caught + 0.5));
}

TEST_F(TimePicker, GetTimeRoundsAndLimitsColumnsLeftBetweenItems) {
    openWith(nullptr);
    struct Case {
        double hours, mins, amPm;
        Time expected;
    };
    const std::vector<Case> cases = {
        {13.4, 5.2, 1, Time(13, 5)},   {12.5, 0.5, 1, Time(13, 1)},  // halves upward
        {3.5, 10, 0.6, Time(16, 10)},  // any pm share moves the hour into the afternoon
        {15.2, 10, 0, Time(3, 10)},    {-0.8, -2, 0, Time(0, 0)},  // beyond the first items
        {24.9, 61.3, 1, Time(23, 59)},                             // beyond the last ones
        {11.6, 59.4, 0, Time(12, 59)},  // 11.6 is still morning by the column, and rounds to 12
    };
    auto& panel = timePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " " + std::to_string(c.mins) + " " +
                     std::to_string(c.amPm));
        panel.list(Col::HOURS)->setScrollIndexFloat(c.hours);
        panel.list(Col::MINS)->setScrollIndexFloat(c.mins);
        panel.list(Col::AM_PM)->setScrollIndexFloat(c.amPm);
        EXPECT_EQ(panel.getTime(), c.expected);
    }
}

// Where the picker opens, before anything is shown.
TEST(SetTimeStart, TheIncomingTimeWithUnsetPartsFromTheLocalClock) {
    rt::HeadlessHost host{375, 667};
    Device::init(host.stage());
    host.clock().setLocal(
        rt::LocalDateTime{.year = 2026, .month = 7, .day = 1, .hour = 6, .minute = 45});
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    rt::log::Capture log;
    struct Case {
        Time incoming;
        Time opens;
    };
    const std::vector<Case> cases = {
        {Time(), Time(6, 45)},  // no period yet: now
        {Time(-1, 10), Time(6, 10)}, {Time(21, -1), Time(21, 45)}, {Time(0, 0), Time(0, 0)},
        {Time(13, 5), Time(13, 5)},  {Time(30, 75), Time(23, 59)},  // damaged: the nearest time of
                                                                    // day, and a log line
    };
    for (const Case& c : cases) {
        SetTimeView view(dispatcher,
                         std::make_shared<const EventData>(EventData{{"frettle", c.incoming}}));
        EXPECT_EQ(view.frettle(), c.opens) << c.incoming.toString();
        EXPECT_FALSE(view.pickerBuilt());
        EXPECT_FALSE(view.picker()->visible());
        EXPECT_EQ(view.getTime(), c.opens) << "read before the picker exists";
        view.release();
    }
    EXPECT_TRUE(log.contains("is not a time of day"));
    Device::reset();
}

}  // namespace
}  // namespace frettle::setfrettletest
