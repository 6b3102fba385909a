#pragma once

namespace frettle {

// The app lock controller answers whether the lock screen is up.
class IAppLockState {
public:
    virtual ~IAppLockState() = default;
    virtual bool locked() const = 0;
};

}  // namespace frettle
