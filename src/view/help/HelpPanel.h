#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
#include "src/layout/Constraint.h"
#include "src/toolkit/ui/button/SelectableButton.h"

namespace frettle {

// The panel of a help overlay that grows out of the help toggle's icon and shrinks back into
// it. Its `bg.rectangle` morphs from the open shape (frame 1) to a disc 0.836 of the open width
// (frame 20); shrunk to `scaleClosed` at (`xClosed`, `yClosed`) that disc's corner sits on the
// icon's corner.
class HelpPanel {
public:
    static constexpr int OPEN_FRAME = 1;
    static constexpr int CLOSED_FRAME = 20;
    static constexpr double ICON_SHARE = 0.836;
    static constexpr double GROW_SECONDS = 0.35;
    static constexpr double MORPH_DELAY = 0.05;
    static constexpr double MORPH_SECONDS = 0.3;
    static constexpr double FADE_SECONDS = 0.2;
    // The toggle's and the tip's widths as shares of the screen width; the toggle's band and
    // the tip's distance from the right edge in design pixels at the horizontal scale.
    static constexpr double TOGGLE_SHARE = 0.15333333333333332;
    static constexpr double POINTER_SHARE = 0.06666666666666667;
    static constexpr double BAND_HEIGHT = 115;
    static constexpr double POINTER_INSET = 36;

    // `root` is the overlay's asset, the space the icon and the panel are measured in.
    HelpPanel(rt::DisplayContainerPtr root, rt::DisplayContainerPtr panel,
              rt::DisplayObjectPtr helpIcon);

    // The toggle in the corner, the panel above its band and the tip pointing down at it.
    std::vector<Constraint> layout(const rt::DisplayObjectPtr& toggle) const;
    // After the constraints have been applied (again, at a new screen size): the shrunken
    // metrics, measured on the open panel at its design scale; the panel is left as it was.
    void measure();
    // Runs `layout` (the constraints) with the open shape showing, which the panel's size is
    // measured on, whatever frame the shape stands on now.
    void withOpenShape(const std::function<void()>& layout) const;
    // From the icon to the open panel, starting at 0; the pointer shows at the end.
    void addGrow(rt::Timeline& timeline) const;
    // From the open panel into the icon, starting at `at`, then faded out.
    void addShrink(rt::Timeline& timeline, double at) const;
    // How long addShrink runs from its start.
    static double shrinkSeconds() { return GROW_SECONDS + FADE_SECONDS; }
    void killTweens() const;

    const rt::DisplayContainerPtr& panel() const { return _panel; }
    const rt::ClipPtr& rectangle() const { return _rectangle; }
    const rt::DisplayObjectPtr& pointer() const { return _pointer; }

    double scaleX0 = 1, scaleY0 = 1;
    double scaleClosed = 1, xClosed = 0, yClosed = 0;

private:
    rt::DisplayContainerPtr _root;
    rt::DisplayContainerPtr _panel;
    rt::ClipPtr _rectangle;
    rt::DisplayObjectPtr _pointer;
    rt::DisplayObjectPtr _helpIcon;
    bool _measured = false;
};

// The round help toggle of both overlays, acting on press-down: selected it shows `closeIcon`,
// unselected `helpIcon`; it starts unselected.
std::shared_ptr<SelectableButton> createHelpToggle(const rt::ClipPtr& toggle);

}  // namespace frettle
