#pragma once

#include <optional>
#include <string>

namespace frettle {

// Every model, controller and screen of the app.
class IAppComponent {
public:
    virtual ~IAppComponent() = default;
    // The name under which the component is registered; none while unregistered.
    virtual std::optional<std::string> name() const = 0;
    virtual void release() = 0;
    virtual std::string toString() const = 0;
};

}  // namespace frettle
