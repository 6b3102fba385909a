#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "src/event/EventData.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/SetDurationView.h"
#include "src/view/SetTimeView.h"

namespace frettle {

// Setting the daily period: one screen with two tabs, "Set Time" (SetTimeView) and "Set
// Duration" (SetDurationView). The first time a period is set, Next leads from the first tab
// to the second, where OK confirms; later visits show OK on both. OK sends SET_FRETTLE with the
// chosen start and length, then NAV_HOME.
class SetFrettleView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::SET_FRETTLE;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::SET_FRETTLE; }

    static constexpr int TIME_TAB = 0;
    static constexpr int DURATION_TAB = 1;

    SetFrettleView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~SetFrettleView() override;

    // Forwards to the duration panel, then the time panel, then listens for the back key.
    void onViewDisplayed() override;
    // Width of the design canvas the panels are drawn for.
    static constexpr double DESIGN_WIDTH = 750;
    void onKeyboardBack() override;
    void release() override;

    void activateTab(int index);
    int currentTabIndex() const { return _currentTabIndex; }
    bool frettleSet() const { return _frettleSet; }

    const std::shared_ptr<SetTimeView>& setTimeView() const { return _setTimeView; }
    const std::shared_ptr<SetDurationView>& setDurationView() const { return _setDurationView; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const std::shared_ptr<Button>& okButton() const { return _okButton; }
    const std::shared_ptr<Button>& nextButton() const { return _nextButton; }
    const std::shared_ptr<Button>& tabButton(int index) const { return _tabs[index]; }

private:
    std::shared_ptr<Button> wrap(const rt::DisplayContainerPtr& parent, const std::string& name,
                                 void (SetFrettleView::*onPress)());
    void addConstraints();
    void setUpAccessibility();
    void onLayout() override;
    void centrePanels();
    void onTab1();
    void onTab2();
    void onNext();
    void onBack();
    void onOk();
    void tapped(const std::string& label);

    rt::DisplayContainerPtr _root;
    bool _frettleSet = false;
    int _currentTabIndex = -1;
    std::shared_ptr<SetTimeView> _setTimeView;
    std::shared_ptr<SetDurationView> _setDurationView;
    std::shared_ptr<Button> _backButton, _okButton, _nextButton;
    std::shared_ptr<Button> _tabs[2];
    std::vector<rt::Connection> _presses;
};

}  // namespace frettle
