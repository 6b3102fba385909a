#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "runtime/geom/Geometry.h"
#include "src/controller/PaperAnimationController.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One onboarding page: its designer asset scaled to the screen width and standing on the
// footer's band, plus whatever extra art the page adds. Pages ignore the pointer; a page's
// private sheet goes with the page.
//
// The asset follows the screen's width but the extra art follows its height, so the two drift
// apart as screens get taller or wider than 9:16. The page therefore places what belongs to the
// art itself: the halo is centred on the art and follows the height like the clock and the
// sheets (on the welcome page too, whose sheet follows the width, so that the rings stay put from
// page to page), and the title and body are moved into the band between the halo and the page
// dots (see textBand).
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
    // The soft rings behind the art, and how far they reach from the art's centre in design
    // pixels at the art's scale. The words start below them.
    static inline const std::string HALO = "IntroHelpHalo";
    static constexpr double HALO_DESIGN_RADIUS = 220;
    // How far above their line the page dots' pressable discs reach, design pixels at the
    // horizontal scale.
    static constexpr double DOTS_DESIGN_REACH = 25;
    // The least room kept between the words and the halo above them and the dots below them,
    // design pixels at the horizontal scale.
    static constexpr double TEXT_DESIGN_MARGIN = 14;
    // Where the words sit in what is left of the band: this share of the spare room goes above
    // them, the rest below.
    static constexpr double TEXT_SPARE_ABOVE = 0.4;

    ~IntroHelpPage() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const std::string& assetName() const { return _assetName; }
    // Null for the probe a list may make to measure (never for a page that is shown).
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    // The page's own sheet, when it has one.
    const std::shared_ptr<PaperAnimationController>& paper() const { return _paper; }
    // The rings behind the art (inside the asset, beneath its words); null until built.
    const rt::DisplayObjectPtr& halo() const { return _halo; }
    // The asset's words; null until built.
    const std::shared_ptr<rt::TextField>& title() const { return _title; }
    const std::shared_ptr<rt::TextField>& body() const { return _body; }

    // Where the extra art is centred, in the page's space.
    static rt::Point artCentre();
    // The scale of the halo, the clock and the sheets of the add-worry and start pages: the
    // device's vertical scale.
    static double artScale();
    // The rows of the page (in its space, which is the screen's while it shows) between the
    // bottom of the halo and the top of the dots, less the margins: the title and body go there.
    // Where the screen is too wide to leave any room, an empty band whose bottom is still the
    // limit above the dots.
    static rt::Rect textBand();

protected:
    explicit IntroHelpPage(std::string assetName);
    // Adds the page's extra art once its asset is in place.
    virtual void addArt() {}
    // A private sheet (no dispatcher, not registered) centred on the art, with the page's paper
    // and sticker scales in its closed pose, not yet attached.
    std::shared_ptr<PaperAnimationController> makeSheet(int icon, double scale);
    std::shared_ptr<rt::DisplayContainer> self();
    void placeHalo();
    void placeText();

    std::string _assetName;
    rt::DisplayContainerPtr _asset;
    rt::DisplayObjectPtr _halo;
    std::shared_ptr<rt::TextField> _title, _body;
    std::shared_ptr<PaperAnimationController> _paper;
};

}  // namespace frettle
