#pragma once

#include <string>

#include "runtime/display/DisplayContainer.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One page of the review help: a designer page of 750 × 1144 design units, kept in proportion
// at every screen size, centred across and standing a top margin below the screen's top in the
// room above the bottom band. Pages ignore the pointer.
class ReviewHelpPage : public ScrollingListItem {
public:
    static constexpr double DESIGN_WIDTH = 750;
    static constexpr double DESIGN_HEIGHT = 1144;
    // Design pixels at the horizontal scale.
    static constexpr double BAND_HEIGHT = 115;
    static constexpr double TOP_MARGIN = 75;

    ~ReviewHelpPage() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    // Detaches the page's content.
    void release() override;

    // Null for a probe the list makes to measure.
    const rt::DisplayContainerPtr& content() const { return _content; }

protected:
    // The page is named `name`; `symbol` is its designer asset, whose tree is named
    // `contentName`.
    ReviewHelpPage(const std::string& name, std::string symbol, std::string contentName);

private:
    std::string _symbol;
    std::string _contentName;
    rt::DisplayContainerPtr _content;
};

}  // namespace frettle
