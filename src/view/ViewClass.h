#pragma once

#include <functional>
#include <memory>
#include <string>

#include "src/core/AppComponent.h"
#include "src/event/EventData.h"
#include "src/view/IAppView.h"

namespace frettle {

// "A screen class": what navigation builds a screen from — its name and a factory taking the
// shared dispatcher and the data record (or none).
struct ViewClass {
    using Factory = std::function<std::shared_ptr<IAppComponent>(DispatcherPtr,
                                                                 std::shared_ptr<const EventData>)>;
    std::string name;
    Factory build;

    // The class T, built as T(dispatcher, data).
    template <class T>
    static ViewClass of(std::string name) {
        return {std::move(name), [](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                    return std::static_pointer_cast<IAppComponent>(
                        std::make_shared<T>(std::move(d), std::move(data)));
                }};
    }
};

}  // namespace frettle
