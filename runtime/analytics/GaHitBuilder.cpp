/*
 * Collects the fields of one hit as an ordered list in which a name occurs once. The chainable
 * setters all end in put(); event fields first pass setEventField(), which turns them away on
 * other hit types. gaMaxBytes() only reports length limits, so stored values are still uncut.
 */
#include "runtime/analytics/GaHitBuilder.h"

#include "runtime/util/Log.h"

namespace rt {

std::size_t gaMaxBytes(const std::string& param) {
    if (param == "cd") return 2048;
    if (param == "ec") return 150;
    if (param == "ea" || param == "el") return 500;
    if (param == "an" || param == "av") return 100;
    // Reached by numbered dimensions such as "cd12"; plain "cd", the screen name, has already
    // returned above.
    if (param.size() > 2 && param.compare(0, 2, "cd") == 0) return 150;
    return 0;
}

// A replaced value keeps its first position: setting ec, ea, then ec again still leaves ec ahead
// of ea.
void GaHitBuilder::put(const std::string& param, std::string value) {
    for (auto& [name, v] : _params) {
        if (name == param) {
            v = std::move(value);
            return;
        }
    }
    _params.emplace_back(param, std::move(value));
}

GaHitBuilder& GaHitBuilder::setEventField(const char* param, const std::string& value) {
    if (_type != "event") {
        log::debug("Google Analytics: a {} hit has no {}; ignored", _type, param);
        return *this;
    }
    put(param, value);
    return *this;
}

GaHitBuilder& GaHitBuilder::setCategory(const std::string& category) {
    return setEventField("ec", category);
}
GaHitBuilder& GaHitBuilder::setAction(const std::string& action) {
    return setEventField("ea", action);
}
GaHitBuilder& GaHitBuilder::setLabel(const std::string& label) {
    return setEventField("el", label);
}

GaHitBuilder& GaHitBuilder::setValue(std::int64_t value) {
    // Checked before the hit type, so a rejected number leaves an earlier value untouched.
    if (value < 0) {
        log::debug("Google Analytics: event value {} is negative; not sent", value);
        return *this;
    }
    return setEventField("ev", std::to_string(value));
}

GaHitBuilder& GaHitBuilder::setCustomDimension(int index, const std::string& value) {
    if (index < 1 || index > MAX_DIMENSION_INDEX) {
        log::debug("Google Analytics: custom dimension index {} is outside 1…{}; not sent", index,
                   MAX_DIMENSION_INDEX);
        return *this;
    }
    put("cd" + std::to_string(index), value);
    return *this;
}

}  // namespace rt
