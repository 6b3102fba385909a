#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "src/core/AppComponent.h"
#include "src/event/EventData.h"
#include "src/view/IAppView.h"

namespace frettle {

// A screen is known by its C++ type. The key needs no complete type, so the controller can ask
// for a screen that is only declared (a screen still to come) and the request fails softly.
using ScreenKey = const void*;

template <class Screen>
struct ScreenIdentity {
    static constexpr char tag = 0;
};

template <class Screen>
ScreenKey screenKey() {
    return &ScreenIdentity<Screen>::tag;
}

// The screen type's own name, for log lines ("HomeView"); works on a declared-only type.
template <class Screen>
std::string screenName() {
    std::string name = shortTypeName(typeid(Screen*));
    if (!name.empty() && name.back() == '*') name.pop_back();
    return name;
}

// "A screen class": what navigation builds a screen from — its name (for log lines) and a
// factory taking the shared dispatcher and the data record (or none).
struct ViewClass {
    using Factory = std::function<std::shared_ptr<IAppComponent>(DispatcherPtr,
                                                                 std::shared_ptr<const EventData>)>;
    std::string name;
    Factory build;

    // The class T, built as T(dispatcher, data).
    template <class T>
    static ViewClass of() {
        return {screenName<T>(), [](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                    return std::static_pointer_cast<IAppComponent>(
                        std::make_shared<T>(std::move(d), std::move(data)));
                }};
    }
};

}  // namespace frettle
