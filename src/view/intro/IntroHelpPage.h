#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/geom/Geometry.h"
#include "src/controller/PaperAnimationController.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One onboarding page: its designer asset scaled to the screen width and standing on the
// footer's band, plus whatever extra art the page adds. Pages ignore the pointer; a page's
// private sheet goes with the page.
class IntroHelpPage : public ScrollingListItem {
public:
    // The page assets are drawn this tall and bottom-aligned.
    static constexpr double DESIGN_HEIGHT = 1219;
    // The footer's band below the pages, in design pixels.
    static constexpr double FOOTER_DESIGN_HEIGHT = 115;
    // Where every page centres its extra art: the middle of the screen, this far down in design
    // pixels (the intro's sheet folds to the same place).
    static constexpr double ART_DESIGN_Y = 444;
    // The private sheets' paper and sticker scales.
    static constexpr double SHEET_PAPER_SCALE = 0.42;
    static constexpr double SHEET_STICKER_SCALE = 1.65;

    ~IntroHelpPage() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item, const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const std::string& assetName() const { return _assetName; }
    // Null for the probe a list may make to measure (never for a page that is shown).
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    // The page's own sheet, when it has one.
    const std::shared_ptr<PaperAnimationController>& paper() const { return _paper; }

    // Where the extra art is centred, in the page's space.
    static rt::Point artCentre();

protected:
    explicit IntroHelpPage(std::string assetName);
    // Adds the page's extra art once its asset is in place.
    virtual void addArt() {}
    // A private sheet (no dispatcher, not registered) centred on the art, with the page's paper
    // and sticker scales in its closed pose, not yet attached.
    std::shared_ptr<PaperAnimationController> makeSheet(int icon, double scale);
    std::shared_ptr<rt::DisplayContainer> self();

    std::string _assetName;
    rt::DisplayContainerPtr _asset;
    std::shared_ptr<PaperAnimationController> _paper;
};

}  // namespace frettle
