#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/geom/Geometry.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One text block of an information screen: its designer asset, 750 design pixels wide, scaled
// to the screen's width and as tall as it is drawn. The block is shown from its cached picture;
// its parts stay in place (hidden) so that the link and phone areas can still be tested.
class InfoListItem : public ScrollingListItem {
public:
    // The data entry's field naming the block's asset; a subclass may fix it instead.
    static inline const std::string ASSET = "asset";

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    // The text block; null for a list's measuring probe.
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    // Whether a screen point lies on the named area of the block (hidden or not).
    bool areaHolds(const std::string& area, rt::Point screen) const;

protected:
    InfoListItem() = default;
    explicit InfoListItem(std::string assetName) : _assetName(std::move(assetName)) {}

private:
    std::string _assetName;
    rt::DisplayContainerPtr _asset;
};

}  // namespace frettle
