#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"
#include "runtime/tween/Timeline.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/AppView.h"

namespace frettle {

// What the two drop-down panels (the main menu and My Worries) share: a header button whose icon
// turns into a cross, a panel that slides down from just above the screen to the header's bottom
// edge, header parts shown only while it is open, the interface lock while it moves, standing
// aside while the other panel is open, and the back key closing it. Closing plays the opening
// backwards.
class DropDownPanelView : public AppView {
public:
    static inline const std::string GA_OPEN = "Open";
    static inline const std::string GA_CLOSE = "Close";
    static constexpr int ICON_OPEN_FRAME = 20;
    static constexpr double ICON_SECONDS = 0.3333;
    static constexpr double SLIDE_SECONDS = 0.5;

    ~DropDownPanelView() override;

    // True while open or opening.
    bool menuOpen() const { return _menuOpen; }
    void onKeyboardBack() override;
    void release() override;

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    rt::Point panelOnPosition() const { return _panelOn; }
    rt::Point panelOffPosition() const { return _panelOff; }

protected:
    // `button` (a clip with an `icon` clip), `panel` and `headerParts` name parts of the asset;
    // the header parts show while the panel is open. `gaLabel` names the panel in the events it
    // sends; `ignoredClick` is the debug line for a button click while the interface is locked.
    DropDownPanelView(DispatcherPtr dispatcher, const std::string& assetName,
                      const std::string& button, const std::string& panel,
                      const std::vector<std::string>& headerParts, std::string gaLabel,
                      std::string ignoredClick);

    const std::shared_ptr<Button>& button() const { return _button; }
    const rt::DisplayContainerPtr& panelPart() const { return _panel; }
    const rt::DisplayObjectPtr& headerBackground() const { return _headerBackground; }
    void setPanelOffPosition(rt::Point p) { _panelOff = p; }

    // Applies the constraints and puts the panel's rests where the screen now has them: open
    // under `headerBackground`, closed one pixel above the top.
    void relayout();
    void toggle();
    void open();
    void close();
    // Steps of the subclasses, in the order the panels run them.
    // The toggle button's name and the open panel's frame name, for a keyboard and a screen
    // reader. The toggle is checked while the panel is open; the frame only exists then.
    void makePanelAccessible(std::string buttonName, std::string panelName);

    virtual void beforeOpening() {}
    virtual void announceOpening() {}
    virtual void afterOpened() {}
    virtual void beforeClosing() {}
    virtual void afterClosed() {}

    std::optional<std::string> currentGaId() const;
    std::optional<std::string> currentFlurryId() const;
    void lockUI();
    void unlockUI();

private:
    void onButtonClick();
    void onOtherPanel(rt::Event& event, bool opening);
    void onOpened();
    void onClosed();
    void killTimeline();
    void sendPanelEvent(const std::string& type);

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<Button> _button;
    rt::ClipPtr _icon;
    rt::DisplayContainerPtr _panel;
    rt::DisplayObjectPtr _headerBackground;
    std::vector<rt::DisplayObjectPtr> _headerParts;
    std::string _gaLabel, _ignoredClick;
    std::string _panelName;
    rt::Point _panelOn, _panelOff;
    rt::TimelinePtr _panelTween;
    bool _menuOpen = false;
    bool _holdsUILock = false;
    std::vector<rt::Connection> _connections;
};

}  // namespace frettle
