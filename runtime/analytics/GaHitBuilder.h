#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rt {

// Measurement Protocol parameters, in the order they are sent.
using GaParams = std::vector<std::pair<std::string, std::string>>;

// A Google Analytics hit before the tracker adds its own values: a screen view, or an event with
// category, action, label and value; either with custom dimensions by index.
class GaHitBuilder {
public:
    static constexpr int MAX_DIMENSION_INDEX = 200;

    static GaHitBuilder screenView() { return GaHitBuilder("screenview"); }
    static GaHitBuilder event() { return GaHitBuilder("event"); }

    // Events only; a screen view ignores them with a debug log line.
    GaHitBuilder& setCategory(const std::string& category);
    GaHitBuilder& setAction(const std::string& action);
    GaHitBuilder& setLabel(const std::string& label);
    // Whole, not negative.
    GaHitBuilder& setValue(std::int64_t value);
    // Index 1…200; setting an index again replaces its value.
    GaHitBuilder& setCustomDimension(int index, const std::string& value);

    // "screenview" or "event".
    const std::string& hitType() const { return _type; }
    const GaParams& params() const { return _params; }

private:
    explicit GaHitBuilder(std::string type) : _type(std::move(type)) {}
    GaHitBuilder& setEventField(const char* param, const std::string& value);
    void put(const std::string& param, std::string value);

    std::string _type;
    GaParams _params;
};

// Longest value Google Analytics keeps for a parameter, in bytes (0: no limit of its own).
std::size_t gaMaxBytes(const std::string& param);

}  // namespace rt
