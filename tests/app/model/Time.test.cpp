/*
 * Checks how a Time holding an hour from 0 to 23 and a minute is shown in twelve-hour and
 * twenty-four-hour form. It also checks that an unset Time holds -1 in both fields, and that
 * copies and clones take over both values.
 */
#include "src/model/Time.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace frettle;

namespace {

struct FormatCase {
    int hours, minutes;
    const char *h12, *h24, *min, *ampm, *full;
};

// GoogleTest finds this by argument-dependent lookup and names a case as, say, 9:5 instead of
// dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.hours << ":" << c.minutes; }

class TimeFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimeFormats, ShowTheTwelveAndTwentyFourHourForms) {
    const FormatCase& c = GetParam();
    Time t(c.hours, c.minutes);
    EXPECT_EQ(t.formatHours(), c.h12);
    EXPECT_EQ(t.formatHours24(), c.h24);
    EXPECT_EQ(t.formatMinutes(), c.min);
    EXPECT_EQ(t.formatAmPm(), c.ampm);
    EXPECT_EQ(t.formatString(), c.full);
}

// Hour 0 shows as 12 am and hour 12 as 12 pm. Only the twelve-hour number goes without a leading
// zero: 9:05 gives "9", "09" and "05".
INSTANTIATE_TEST_SUITE_P(Time, TimeFormats,
                         ::testing::Values(FormatCase{21, 30, "9", "21", "30", "pm", "9.30pm"},
                                           FormatCase{0, 5, "12", "00", "05", "am", "12.05am"},
                                           FormatCase{12, 0, "12", "12", "00", "pm", "12.00pm"},
                                           FormatCase{0, 0, "12", "00", "00", "am", "12.00am"},
                                           FormatCase{9, 5, "9", "09", "05", "am", "9.05am"},
                                           FormatCase{11, 59, "11", "11", "59", "am", "11.59am"},
                                           FormatCase{23, 59, "11", "23", "59", "pm", "11.59pm"}));

TEST(Time, StartsUnsetAndCopiesBothFields) {
    Time unset;
    EXPECT_EQ(unset.hours, -1);
    EXPECT_EQ(unset.minutes, -1);
    EXPECT_FALSE(unset.isSet());

    Time source(7, 45);
    Time target;
    target.copy(source);
    EXPECT_EQ(target, source);
    Time twin = source.clone();
    // Changing the clone must leave the source at 45 minutes.
    twin.minutes = 0;
    EXPECT_EQ(source.minutes, 45);
    EXPECT_EQ(twin, Time(7, 0));
    EXPECT_EQ(source.toString(), "[ Time hours=7 minutes = 45 ]");
}

}  // namespace
