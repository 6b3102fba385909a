#pragma once

#include <memory>

#include "src/event/EventData.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/AppView.h"

namespace frettle {

// Shown in place of the home screen while no period is set: the whole screen is one button
// that opens the set-period screen.
class ForceSetTimeView : public AppView {
public:
    static constexpr double CONTENT_SHARE = 0.43866666666666665;  // 329 of 750 design pixels

    ForceSetTimeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~ForceSetTimeView() override;

    void release() override;
    const std::shared_ptr<Button>& worryButton() const { return _worryButton; }

private:
    void onPress();
    std::shared_ptr<Button> _worryButton;
    rt::Connection _press;
};

}  // namespace frettle
