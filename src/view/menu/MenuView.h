#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"
#include "runtime/tween/Timeline.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/DropDownPanelView.h"

namespace frettle {

// The main menu: a button in the header of every screen from the first home screen on drops a
// panel with seven entries down from the top; an entry asks for its screen and closes the
// panel. A permanent view, built once at start-up. The laid-out panel is shown as one picture;
// taps are matched against the entries' boxes.
class MenuView : public DropDownPanelView {
public:
    static inline const std::string ASSET = "MenuAsset";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string FLURRY_DESTINATION = "destination";
    static inline const std::string FLURRY_ORIGIN = "origin";

    static constexpr double BUTTON_SHARE = 115.0 / 750;
    static constexpr double TITLE_SHARE = 74.0 / 750;
    static constexpr double TITLE_GAP = 5;
    static constexpr double HEADER_HEIGHT = 113;
    static constexpr double ICON_AT = 57;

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

    void release() override;

    const std::shared_ptr<Button>& menuButton() const { return button(); }
    const rt::DisplayContainerPtr& menuPanel() const { return panelPart(); }
    const rt::BitmapPtr& panelPicture() const { return _picture; }
    // The entry whose box holds the screen point, in table order; none off every entry.
    const Entry* entryAt(rt::Point screen) const;

protected:
    void handleResize(double width, double height) override;
    void afterOpened() override;
    void afterClosed() override;

private:
    void addConstraints();
    void onPlaced();
    void drawPicture();
    void removePicture();
    void onPanelClick(rt::Event& event);
    // What a tap on an entry (or beside them, with none) does.
    void choose(const Entry* chosen);
    // The entries show as one picture; these stand where they are, for a keyboard and a screen
    // reader.
    void placeEntryRecords();

    rt::DisplayContainerPtr _menuPanel;
    rt::DisplayObjectPtr _title;
    rt::BitmapPtr _picture;
    std::vector<rt::ShapePtr> _entryRecords;
    bool _trackScreenOnClosed = false;
    bool _placedOnce = false;
    rt::Connection _panelClick;
    rt::Connection _placed;
};

}  // namespace frettle
