#pragma once

#include <memory>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"
#include "src/layout/Constraint.h"
#include "src/toolkit/ui/core/Interfaces.h"
#include "src/view/IAppView.h"

namespace rt {
class Event;
}

namespace frettle {

class AppEvent;

// Base of every screen, drop-down panel and help overlay: wraps the screen's asset, lays it out
// once when it is first placed, knows which panel or help overlay is open, and handles the
// platform back key for the whole app.
class AppView : public AppComponent, public virtual IAppView {
public:
    AppView(DispatcherPtr dispatcher, rt::DisplayObjectPtr view);
    ~AppView() override;

    const rt::DisplayObjectPtr& view() const override;
    void onViewDisplayed() override;
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;
    void onKeyboardBack() override {}
    std::optional<std::string> flurryTrackingId() const override { return std::nullopt; }
    std::optional<std::string> gaTrackingId() const override { return std::nullopt; }
    bool leavesAppOnBack() const override { return false; }
    void release() override;

    std::optional<std::string> name() const override { return AppComponent::name(); }
    std::string toString() const override { return AppComponent::toString(); }

    IAppView* openMenuView() const { return _openMenuView; }
    IAppView* openHelpView() const { return _openHelpView; }

protected:
    void addConstraint(Constraint constraint);
    void applyConstraints();
    void clearConstraints();
    void addCacheAsBitmapItem(rt::DisplayObjectPtr item);
    void addCacheAsBitmapItems(const std::vector<rt::DisplayObjectPtr>& items);
    void clearCacheAsBitmapItems();
    // The screen changed size: lays the view out again (see relayout). Overrides call it.
    virtual void handleResize(double width, double height);
    // Once placed, applies the constraints again for the current screen size, redraws the
    // cached pictures at it and runs onLayout. Before placement it does nothing: placing lays
    // the view out.
    void relayout();
    // Runs after every application of the constraints: layout that builds on them.
    virtual void onLayout() {}
    void onResize(const AppEvent* event);
    void destroyControl(const std::shared_ptr<IUIControl>& control);
    void destroyControls(const std::vector<std::shared_ptr<IUIControl>>& controls);
    bool hasConstraints() const { return !_constraints.empty(); }

private:
    void onKeyDown(rt::Event& event);
    rt::DisplayObjectPtr _view;
    std::vector<Constraint> _constraints;
    std::vector<rt::DisplayObjectPtr> _cacheAsBitmapItems;
    IAppView* _openMenuView = nullptr;
    IAppView* _openHelpView = nullptr;
    std::vector<rt::Connection> _appListeners;
    rt::Connection _firstPlacement;
    rt::Connection _keyListener;
    bool _constraintsApplied = false;
};

}  // namespace frettle
