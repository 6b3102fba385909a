#pragma once

#include <map>
#include <optional>
#include <vector>

#include "src/view/ViewClass.h"

namespace frettle {

// The screen classes navigation can build, keyed on the screen type. The app's screens are
// filed in registerScreens(); tests may file a stand-in under a screen's key.
class ViewRegistry {
public:
    template <class Screen>
    static void add() {
        table()[screenKey<Screen>()] = ViewClass::of<Screen>();
    }
    // Builds with `build` whenever `Screen` is asked for.
    template <class Screen>
    static void add(ViewClass::Factory build) {
        table()[screenKey<Screen>()] = ViewClass{screenName<Screen>(), std::move(build)};
    }
    template <class Screen>
    static void remove() {
        table().erase(screenKey<Screen>());
    }
    template <class Screen>
    static std::optional<ViewClass> find() {
        auto it = table().find(screenKey<Screen>());
        if (it == table().end()) return std::nullopt;
        return it->second;
    }
    static std::vector<ViewClass> all() {
        std::vector<ViewClass> out;
        for (const auto& [key, cls] : table()) out.push_back(cls);
        return out;
    }

private:
    static std::map<ScreenKey, ViewClass>& table() {
        static std::map<ScreenKey, ViewClass> t;
        return t;
    }
};

}  // namespace frettle
