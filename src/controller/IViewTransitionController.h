#pragma once

#include <memory>

#include "runtime/display/DisplayContainer.h"
#include "src/command/AsyncViewControllerCommand.h"
#include "src/core/IAppComponent.h"
#include "src/view/IAppView.h"

namespace frettle {

// Creates a screen's open and close animations as commands.
class IViewTransitionController : public virtual IAppComponent {
public:
    virtual AppViewPtr view() const = 0;
    virtual rt::DisplayContainerPtr container() const = 0;
    virtual void setContainer(rt::DisplayContainerPtr container) = 0;
    // A command that shows the screen.
    virtual std::shared_ptr<IAsyncViewControllerCommand> open() = 0;
    // A command that hides and releases the screen.
    virtual std::shared_ptr<IAsyncViewControllerCommand> close() = 0;
};

using ViewTransitionControllerPtr = std::shared_ptr<IViewTransitionController>;

}  // namespace frettle
