/*
 * Checks the conversions between instants, time stamp text, display text and day/hour differences.
 * The tests that need a clock own a HeadlessHost and set its instant and zone before calling
 * DateUtil, because stamps and display dates are written in the zone set at that moment. Stamps
 * carry their own offset, so reading them back gives the same instant in another zone. Text that
 * does not match the stamp form gives an invalid Date, and that invalidity is followed through
 * comparison, deltas and display.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/host/HeadlessHost.h"
#include "src/toolkit/util/DateUtil.h"
#include "tests/support/LocalTime.h"

using namespace frettle;

using frettle_test::DAY;
using frettle_test::HOUR;
using frettle_test::MINUTE;

namespace {

TEST(DateUtil, MonthNamesCoverZeroToElevenOnly) {
    struct Case {
        int month;
        std::optional<std::string> name;
    };
    // The month is zero-based here, while the LocalDateTime records further down count from 1.
    // Both neighbours of the valid range, -1 and 12, give no name instead of wrapping round.
    for (const Case& c : {Case{0, "January"}, Case{1, "February"}, Case{8, "September"},
                          Case{11, "December"}, Case{-1, std::nullopt}, Case{12, std::nullopt}}) {
        EXPECT_EQ(DateUtil::getMonthName(c.month), c.name) << "month " << c.month;
    }
    EXPECT_EQ(DateUtil::MONTH_NAMES.front(), "January");
    EXPECT_EQ(DateUtil::MONTH_NAMES.back(), "December");
}

// One instant in whole seconds, the zone it is written in and the exact text expected for it.
struct ZoneCase {
    const char* zone;
    std::int64_t epochSeconds;
    const char* stamp;
};

class TimeStampInZone : public ::testing::TestWithParam<ZoneCase> {
protected:
    rt::HeadlessHost host;
};

TEST_P(TimeStampInZone, IsWrittenFromLocalTimeAndReadBackToTheSameInstant) {
    const ZoneCase& c = GetParam();
    host.clock().setTimeZone(c.zone);
    // Milliseconds are not kept.
    host.clock().setEpochMs(c.epochSeconds * 1000 + 789);
    // The clock stands 789 ms past the second. The stamp has no field for them, so the instant
    // read back below is compared with the whole second.
    EXPECT_EQ(DateUtil::timeStampNow(), c.stamp);

    // Reading does not depend on the zone the app runs in: the offset makes it exact.
    for (const char* readerZone : {"UTC", "Pacific/Chatham", "America/Los_Angeles"}) {
        host.clock().setTimeZone(readerZone);
        Date d = DateUtil::parseTimeStamp(c.stamp);
        ASSERT_TRUE(d.isValid()) << c.stamp;
        EXPECT_EQ(d.epochMs(), c.epochSeconds * 1000) << c.stamp << " read in " << readerZone;
    }
}

// The instant 1441710309 is 11:05:09 UTC, so Sydney at +10 h writes 21:05:09 and Chatham at +12:45
// writes 23:50:09. Adelaide appears twice because its offset changes with the season, +0930 in
// September and +1030 in January. The second New York case is already 03:04:05 on January 1, 2016
// in UTC, so day, month and year must all come from local time.
INSTANTIATE_TEST_SUITE_P(
    Zones, TimeStampInZone,
    ::testing::Values(
        ZoneCase{"Australia/Sydney", 1441710309, "Tue Sep 8 21:05:09 GMT+1000 2015"},
        ZoneCase{"UTC", 1441710309, "Tue Sep 8 11:05:09 GMT+0000 2015"},
        ZoneCase{"America/New_York", 1441710309, "Tue Sep 8 07:05:09 GMT-0400 2015"},
        ZoneCase{"America/New_York", 1451617445, "Thu Dec 31 22:04:05 GMT-0500 2015"},
        ZoneCase{"Asia/Kolkata", 1441710309, "Tue Sep 8 16:35:09 GMT+0530 2015"},
        ZoneCase{"Asia/Kolkata", 1456747200, "Mon Feb 29 17:30:00 GMT+0530 2016"},
        ZoneCase{"Australia/Adelaide", 1441710309, "Tue Sep 8 20:35:09 GMT+0930 2015"},
        ZoneCase{"Australia/Adelaide", 1452391200, "Sun Jan 10 12:30:00 GMT+1030 2016"},
        ZoneCase{"America/St_Johns", 1441710309, "Tue Sep 8 08:35:09 GMT-0230 2015"},
        ZoneCase{"Pacific/Chatham", 1441710309, "Tue Sep 8 23:50:09 GMT+1245 2015"}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) {
        // Test names must be unique and may not contain a slash. The index separates zones listed
        // twice, and the loop turns "Australia/Sydney_0" into "Australia_Sydney_0".
        std::string name = std::string(info.param.zone) + "_" + std::to_string(info.index);
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(DateUtil, WeekdayComesFromTheDateNotFromTheRecord) {
    // The record claims weekday 0, yet the text must say Tue, which follows from the date. The
    // offset is in minutes: 600 becomes +1000.
    rt::LocalDateTime l{2015, 9, 8, 21, 5, 9, 0, /*weekday*/ 0, /*offset*/ 600};
    EXPECT_EQ(DateUtil::formatTimeStamp(l), "Tue Sep 8 21:05:09 GMT+1000 2015");
    // An offset of -45 has zero whole hours, so its sign must come from the total and not from the
    // hour part. The year is padded to four digits.
    rt::LocalDateTime early{987, 3, 1, 0, 0, 0, 0, 0, -45};
    EXPECT_EQ(DateUtil::formatTimeStamp(early), "Thu Mar 1 00:00:00 GMT-0045 0987");
}

TEST(DateUtil, FormattingRejectsAnImpossibleLocalTime) {
    // The day is within 1 to 31, so a plain range check would let it through; it has to be checked
    // against the month's length.
    rt::LocalDateTime feb30{2015, 2, 30, 12, 0, 0, 0, 0, 0};
    EXPECT_THROW(DateUtil::formatTimeStamp(feb30), std::invalid_argument);
    rt::LocalDateTime month13{2015, 13, 1, 12, 0, 0, 0, 0, 0};
    EXPECT_THROW(DateUtil::formatTimeStamp(month13), std::invalid_argument);
}

// The parameter is a std::string because one stamp holds a NUL byte, at which a C string would
// end.
class MalformedStamp : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedStamp, GivesTheInvalidDateThatIsUnorderedAndYieldsNaNDeltas) {
    Date bad = DateUtil::parseTimeStamp(GetParam());
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(bad.epochMs(), std::nullopt);
    EXPECT_TRUE(std::isnan(bad.time()));

    Date good = DateUtil::parseTimeStamp("Tue Sep 8 21:05:09 GMT+1000 2015");
    ASSERT_TRUE(good.isValid());
    EXPECT_FALSE(bad < good);
    EXPECT_FALSE(bad > good);
    EXPECT_FALSE(bad == good);
    EXPECT_FALSE(bad <= good);
    // An invalid date is not even equal to itself, as with NaN, so it cannot be found again by
    // comparing with ==.
    EXPECT_FALSE(bad == bad);
    // Unordered counts as "not equal" but as neither less nor greater, which is why is_neq holds
    // while is_lt and is_gt both fail.
    EXPECT_TRUE(std::is_neq(bad <=> good));
    EXPECT_FALSE(std::is_lt(bad <=> good) || std::is_gt(bad <=> good));

    // One invalid end is enough, on either side, to make the delta not a number.
    EXPECT_FALSE(DateUtil::timeDelta(bad, good).isNumber());
    EXPECT_FALSE(DateUtil::timeDelta(good, bad).isNumber());
    EXPECT_TRUE(std::isnan(DateUtil::timeDelta(good, bad).days));
    EXPECT_TRUE(std::isnan(DateUtil::timeDelta(good, bad).hours));
}

// The last stamp passes its length, 33, because the constructor would otherwise stop at the NUL:
// 30 characters, the NUL and "15". Its literal is split so that \0 does not absorb the following
// digits as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Stamps, MalformedStamp,
    ::testing::Values("", "garbage", "Tue Sep 8 21:05:09 GMT+1000",  // no year
                      "Tue Sep 8 21:05:09 GMT+1000 15",              // two-digit year
                      "Tue Sep 8 21:05:09 GMT+1000 20155",           // five-digit year
                      "Tue Sep 08 21:05:09 GMT+1000 2015",           // leading zero in the day
                      "Tue Sep 0 21:05:09 GMT+1000 2015",            // day zero
                      "Tue Sep 123 21:05:09 GMT+1000 2015",          // three-digit day
                      "Tue Sep 31 21:05:09 GMT+1000 2015",           // September has 30 days
                      "Sun Feb 29 21:05:09 GMT+1000 2015",           // 2015 is no leap year
                      "tue sep 8 21:05:09 GMT+1000 2015",            // lower case names
                      "Tuesday Sep 8 21:05:09 GMT+1000 2015",        // long weekday
                      "Tue Sept 8 21:05:09 GMT+1000 2015",           // long month
                      "Xyz Sep 8 21:05:09 GMT+1000 2015",            // no weekday
                      "Tue Sep 8 24:00:00 GMT+1000 2015",            // hour 24
                      "Tue Sep 8 21:60:09 GMT+1000 2015",            // minute 60
                      "Tue Sep 8 21:05:60 GMT+1000 2015",            // second 60
                      "Tue Sep 8 9:05:09 GMT+1000 2015",             // one-digit hour
                      "Tue Sep 8 21:05 GMT+1000 2015",               // no seconds
                      "Tue Sep 8 21:05:09 GMT+1060 2015",            // offset minute 60
                      "Tue Sep 8 21:05:09 GMT1000 2015",             // offset without sign
                      "Tue Sep 8 21:05:09 GMT+100 2015",             // three-digit offset
                      "Tue Sep 8 21:05:09 UTC+1000 2015",            // not GMT
                      "Tue Sep 8 21:05:09 GMT+1000 2015 ",           // trailing blank
                      " Tue Sep 8 21:05:09 GMT+1000 2015",           // leading blank
                      "Tue  Sep 8 21:05:09 GMT+1000 2015",           // two blanks
                      "Tue Sep 8 21:05:09 GMT+1000 (AEST) 2015",     // zone name
                      "2015-09-08T11:05:09Z",                        // ISO form
                      std::string("Tue Sep 8 21:05:09 GMT+1000 20\0"
                                  "15",
                                  33)));  // embedded NUL

TEST(DateUtil, ParsingAcceptsLeapDaysAndTheFullOffsetRange) {
    EXPECT_TRUE(DateUtil::parseTimeStamp("Mon Feb 29 17:30:00 GMT+0530 2016").isValid());
    EXPECT_TRUE(DateUtil::parseTimeStamp("Tue Feb 29 00:00:00 GMT+0000 2000").isValid());
    // A century year is a leap year only when divisible by 400, so 2000 has a February 29 and 1900
    // has none.
    EXPECT_FALSE(DateUtil::parseTimeStamp("Thu Feb 29 00:00:00 GMT+0000 1900").isValid());
    // Both stamps mean 10:00 UTC on December 31, 1999: midnight less 14 h in the east, midnight
    // plus 10 h in the west.
    Date east = DateUtil::parseTimeStamp("Sat Jan 1 00:00:00 GMT+1400 2000");
    Date west = DateUtil::parseTimeStamp("Fri Dec 31 00:00:00 GMT-1000 1999");
    ASSERT_TRUE(east.isValid());
    EXPECT_EQ(east, west);  // the same instant, 24 h of offset apart
}

TEST(DateUtil, DatesOrderByInstant) {
    Date a = Date::fromEpochMs(1000);
    Date b = Date::fromEpochMs(2000);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a == Date::fromEpochMs(1000));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(Date().isValid());
}

TEST(DateUtil, TimeDeltaCountsWholeDaysAndTheHoursLeft) {
    struct Case {
        std::int64_t ms;
        double days, hours;
    };
    // Hours are what is left after the whole days, and smaller parts are dropped: 1 day 5 h 59 min
    // gives 1 and 5. For -1 ms the day count is -1, which leaves 23 h 59 min 59.999 s, hence 23
    // hours.
    const Case cases[] = {
        {0, 0, 0},
        {DAY + 5 * HOUR + 59 * MINUTE, 1, 5},
        {DAY - 1, 0, 23},
        {DAY, 1, 0},
        {2 * DAY + 3 * HOUR, 2, 3},
        {400 * DAY + 23 * HOUR + 59 * MINUTE, 400, 23},
        {-HOUR, -1, 23},  // rounded down: hours stay within 0 to 23
        {-1, -1, 23},
    };
    Date from = Date::fromEpochMs(1441710309000);
    for (const Case& c : cases) {
        TimeDelta d = DateUtil::timeDelta(from, Date::fromEpochMs(1441710309000 + c.ms));
        EXPECT_TRUE(d.isNumber());
        EXPECT_EQ(d, (TimeDelta{c.days, c.hours})) << "delta " << c.ms << " ms";
    }
}

TEST(DateUtil, DisplayDateIsInTheLocalZone) {
    rt::HeadlessHost host;
    Date d = Date::fromEpochMs(1441722600000);  // 2015-09-08 14:30 UTC
    struct Case {
        const char* zone;
        const char* text;
    };
    // At 14:30 UTC it is already 00:30 on the 9th in Sydney and still 04:30 on the 8th in
    // Honolulu. The same Date is formatted each time, so the zone must be looked up when the text
    // is made.
    for (const Case& c :
         {Case{"UTC", "September 8, 2015."}, Case{"Australia/Sydney", "September 9, 2015."},
          Case{"Pacific/Honolulu", "September 8, 2015."}}) {
        host.clock().setTimeZone(c.zone);
        EXPECT_EQ(DateUtil::formatDisplayDate(d), c.text) << c.zone;
    }
    // An invalid date gives empty text, whereas instant 0 below is a real date and must not be
    // mistaken for a missing one.
    EXPECT_EQ(DateUtil::formatDisplayDate(Date()), "");
    host.clock().setTimeZone("Europe/Berlin");
    EXPECT_EQ(DateUtil::formatDisplayDate(Date::fromEpochMs(0)), "January 1, 1970.");
}

TEST(DateUtil, NowFollowsTheRuntimeClock) {
    rt::HeadlessHost host;
    host.clock().setEpochMs(1441710309123);
    EXPECT_EQ(DateUtil::now(), Date::fromEpochMs(1441710309123));
    // Advancing the host moves its clock by the same amount, here from ...309123 to ...310123.
    host.advance(1000);
    EXPECT_EQ(DateUtil::now(), Date::fromEpochMs(1441710310123));
}

}  // namespace
