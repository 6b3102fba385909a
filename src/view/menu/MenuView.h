#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"
#include "runtime/tween/Timeline.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/AppView.h"

namespace frettle {

// The main menu: a button in the header of every screen from the first home screen on drops a
// panel with seven entries down from the top; an entry asks for its screen and closes the
// panel. A permanent view, built once at start-up. The laid-out panel is shown as one picture;
// taps are matched against the entries' boxes.
class MenuView : public AppView {
public:
    static inline const std::string ASSET = "MenuAsset";
    static inline const std::string GA_OPEN = "Open";
    static inline const std::string GA_CLOSE = "Close";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string FLURRY_DESTINATION = "destination";
    static inline const std::string FLURRY_ORIGIN = "origin";

    static constexpr double BUTTON_SHARE = 115.0 / 750;
    static constexpr double TITLE_SHARE = 74.0 / 750;
    static constexpr double TITLE_GAP = 5;
    static constexpr double HEADER_HEIGHT = 113;
    static constexpr double ICON_AT = 57;
    static constexpr int ICON_OPEN_FRAME = 20;
    static constexpr double ICON_SECONDS = 0.3333;
    static constexpr double SLIDE_SECONDS = 0.5;

    struct Entry {
        std::string part;
        std::string icon;
        std::string label;
        std::string event;
        std::string destination;  // Flurry
        std::string gaLabel;
    };
    // Top to bottom.
    static const std::vector<Entry>& entries();

    explicit MenuView(DispatcherPtr dispatcher);
    ~MenuView() override;

    // True while open or opening.
    bool menuOpen() const { return _menuOpen; }
    void onKeyboardBack() override;
    void release() override;

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const std::shared_ptr<Button>& menuButton() const { return _menuButton; }
    const rt::DisplayContainerPtr& menuPanel() const { return _menuPanel; }
    const rt::BitmapPtr& panelPicture() const { return _picture; }
    rt::Point panelOnPosition() const { return _panelOn; }
    rt::Point panelOffPosition() const { return _panelOff; }
    // The entry whose box holds the screen point, in table order; none off every entry.
    const Entry* entryAt(rt::Point screen) const;

protected:
    void handleResize(double width, double height) override;

private:
    void addConstraints();
    void onPlaced();
    void drawPicture();
    void onMenuButtonClick();
    void onPanelClick(rt::Event& event);
    void onOtherPanel(rt::Event& event, bool opening);
    void toggle();
    void open();
    void close();
    void onOpened();
    void onClosed();
    void lockUI();
    void unlockUI();
    void killTimeline();
    std::optional<std::string> currentGaId() const;
    std::optional<std::string> currentFlurryId() const;

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<Button> _menuButton;
    rt::ClipPtr _icon;
    rt::DisplayContainerPtr _menuPanel;
    rt::DisplayObjectPtr _title, _headerBackground;
    rt::BitmapPtr _picture;
    rt::Point _panelOn, _panelOff;
    rt::TimelinePtr _menuTween;
    bool _menuOpen = false;
    bool _trackScreenOnClosed = false;
    bool _holdsUILock = false;
    bool _placedOnce = false;
    std::vector<rt::Connection> _connections;
    rt::Connection _placed;
};

}  // namespace frettle
