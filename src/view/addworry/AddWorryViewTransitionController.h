#pragma once

#include <memory>

#include "src/controller/DefaultViewTransitionController.h"

namespace frettle {

// The add-worry screen takes over from the full-size paper sheet the home screen has unfolded:
// it shows fully opaque at once (its white page looks like that sheet), so there is no fade in.
// Closing fades it out as usual.
class AddWorryViewTransitionController : public DefaultViewTransitionController {
public:
    static constexpr double OPEN_SECONDS = 0.01;

    AddWorryViewTransitionController(DispatcherPtr dispatcher, AppViewPtr view);

    std::shared_ptr<rt::Animation> animationIn() override;

protected:
    void onOpenStart() override;
};

}  // namespace frettle
