/*
 * Checks what goes out to the two tracking services: values turned into text, the tables of names,
 * and events that hold just the fields they were given. The tests need no fixture, since they work
 * on static tables and freshly built events.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/tracking/TrackingValue.h"

using namespace frettle;

namespace {

TEST(TrackingValue, EveryValueIsSentAsText) {
    struct Case {
        TrackingValue value;
        const char* text;
    };
    // Whole doubles lose their fraction, so 12 and 12.0 read alike. The bare literal "2130" must
    // stay text, although a pointer also converts to bool and could come out as "true".
    const Case cases[] = {
        {std::string("a1b2"), "a1b2"},
        {12, "12"},
        {std::int64_t{-3}, "-3"},
        {12.0, "12"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {true, "true"},
        {false, "false"},
        {"2130", "2130"},
    };
    for (const Case& c : cases) EXPECT_EQ(trackingText(c.value), c.text) << c.text;
}

TEST(TrackingIds, FlurryIdsAreDistinctLowerCaseWords) {
    const auto& ids = FlurryTrackingId::all();
    // A set drops duplicates, so equal sizes mean that no id occurs twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const std::string& id : ids) {
        EXPECT_FALSE(id.empty());
        EXPECT_LE(id.size(), 255u);
        for (char c : id)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '-') << id;
    }
}

TEST(TrackingIds, GoogleAnalyticsNamesFitAsCategoriesAndLabels) {
    const auto& names = GATrackingId::all();
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        // The event category is the shortest field Google Analytics keeps: 150 bytes.
        EXPECT_LE(name.size(), 150u) << name;
    }
    // The review screen and its items share one screen name.
    EXPECT_EQ(GATrackingId::FRETTLE_SCREEN, GATrackingId::FRETTLE);
    EXPECT_EQ(GATrackingId::FRETTLE_ITEM_SCREEN, GATrackingId::FRETTLE);
}

TEST(TrackingEvent, RequestsCarryOnlyTheFieldsGiven) {
    auto view = TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN);
    EXPECT_EQ(view.type(), TrackingEvent::GA_SCREEN_VIEW);
    EXPECT_EQ(view.data()->size(), 1u);
    // Label, value and dimensions are left out of the initializer and must be absent from the
    // data, not present as empty entries.
    auto event = TrackingEvent::gaEvent({.category = "Home", .action = "tap"});
    EXPECT_TRUE(event.data()->has(TrackingEvent::CATEGORY));
    EXPECT_FALSE(event.data()->has(TrackingEvent::LABEL));
    EXPECT_FALSE(event.data()->has(TrackingEvent::VALUE));
    EXPECT_FALSE(event.data()->has(TrackingEvent::CUSTOM_DIMENSIONS));
    // A request without fields has null data, so a receiver must check before reading it.
    EXPECT_EQ(TrackingEvent::flurryStart().data(), nullptr);
    EXPECT_FALSE(TrackingEvent::flurryEvent("x").data()->has(TrackingEvent::PARAMS));
    // Passing an empty parameter list still counts as giving one, unlike leaving the argument out.
    EXPECT_TRUE(
        TrackingEvent::flurryEvent("x", TrackingParams{}).data()->has(TrackingEvent::PARAMS));

    TrackingEvent copy = event.clone();
    EXPECT_EQ(copy.type(), event.type());
    EXPECT_EQ(copy.data(), event.data());
}

}  // namespace
