/*
 * Runs the phone number formatter over a table of inputs and expected texts.
 */
#include "src/controller/PhoneCallController.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneCallController, FormatsNumbersAsTheyAreSaid) {
    struct Case {
        std::string number, shown;
    };
    // Ten digits split 4-3-3 and thirteen 4-3-6, the last group taking the surplus; text with a
    // letter, plus sign or bracket comes back unchanged.
    const Case cases[] = {
        {"1800551800", "1800 551 800"},
        {"1300659467", "1300 659 467"},
        {"131114", "13 11 14"},
        {"000", "000"},
        {"12345", "12345"},
        {"", ""},
        {"+61131114", "+61131114"},
        {"(02) 9999-1234", "(02) 9999-1234"},
        {"ab123456cd", "ab123456cd"},
        {"1234567890123", "1234 567 890123"},
        {"x13111", "x13111"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frettle::PhoneCallController::formatNumber(c.number), c.shown) << c.number;
}

}  // namespace
