#pragma once

namespace frettle {

// Whoever keeps the app-wide interface lock (the root navigation controller) answers this.
class IUILockKeeper {
public:
    virtual ~IUILockKeeper() = default;
    virtual bool getUIEnabled() const = 0;
};

}  // namespace frettle
