#pragma once

#include <memory>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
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

    // `root` is the overlay's asset, the space the icon and the panel are measured in.
    HelpPanel(rt::DisplayContainerPtr root, rt::DisplayContainerPtr panel,
              rt::DisplayObjectPtr helpIcon);

    // Once the constraints have been applied: the design scale and the shrunken metrics, with
    // the panel left as it was.
    void measure();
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
};

// The round help toggle of both overlays, acting on press-down: selected it shows `closeIcon`,
// unselected `helpIcon`; it starts unselected.
std::shared_ptr<SelectableButton> createHelpToggle(const rt::ClipPtr& toggle);

}  // namespace frettle
