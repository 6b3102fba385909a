#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace frettle {

// A value sent to an analytics service; every service gets it as text.
using TrackingValue = std::variant<std::string, std::int64_t, double, bool>;

// Text as is; numbers in decimal (a whole double without a fraction: 12, not 12.0); booleans
// as "true" / "false".
std::string trackingText(const TrackingValue& value);

// Flurry event parameters: name → value.
using TrackingParams = std::map<std::string, TrackingValue>;

// A Google Analytics custom dimension: index → value.
struct CustomDimension {
    int index = 0;
    TrackingValue dimension;
};
using CustomDimensions = std::vector<CustomDimension>;

// The custom dimensions the app uses.
namespace CustomDimensionIndex {
// The anonymous user id; the Google Analytics controller puts it on every hit.
inline constexpr int USER_ID = 1;
// The period's start as four digits, 24-hour hours and minutes (2130).
inline constexpr int FRETTLE_START = 2;
// The period's length in whole minutes.
inline constexpr int FRETTLE_DURATION = 3;
// Worries in the list on screen.
inline constexpr int WORRY_COUNT = 4;
inline constexpr int WORRY_ID = 5;
// The worry's age in whole days.
inline constexpr int WORRY_AGE_DAYS = 6;
inline constexpr int ACTION_COUNT = 7;
}  // namespace CustomDimensionIndex

}  // namespace frettle
