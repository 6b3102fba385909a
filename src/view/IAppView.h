#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "src/core/IAppComponent.h"

namespace frettle {

class IViewTransitionController;

// Every screen, panel and overlay.
class IAppView : public virtual IAppComponent, public std::enable_shared_from_this<IAppView> {
public:
    // The screen's visual root; throws once the screen is released.
    virtual const rt::DisplayObjectPtr& view() const = 0;
    // Called once, when the open transition has finished and the app is not locked.
    virtual void onViewDisplayed() = 0;
    // A new transition controller for this screen (navigation asks once per presentation).
    virtual std::shared_ptr<IViewTransitionController> getViewTransitionController() = 0;
    // The platform back key was pressed while this screen or panel had it.
    virtual void onKeyboardBack() = 0;
    // The names navigation reports for this screen while it is on top; none: not tracked.
    virtual std::optional<std::string> flurryTrackingId() const = 0;
    virtual std::optional<std::string> gaTrackingId() const = 0;
    // Whether the back key on this screen is left to the platform (which leaves the app).
    virtual bool leavesAppOnBack() const = 0;
};

using AppViewPtr = std::shared_ptr<IAppView>;

}  // namespace frettle
