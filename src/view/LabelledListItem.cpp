/*
 * Fills a list row from its data entry by creating the asset the entry names, writing the entry's
 * text into that asset's label and reading the entry's value back by type on request.
 */
#include "src/view/LabelledListItem.h"

#include <stdexcept>

#include "src/core/Assets.h"

namespace frettle {

void LabelledListItem::init(DispatcherPtr dispatcher, int index, const EventData& entry,
                            const rt::Rect& displayRect,
                            const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, entry, displayRect, owner);
    std::string assetClass = entry.getOr<std::string>(ASSET_CLASS, {});
    // A missing field and an empty one both end up here, since the fallback is an empty string.
    if (assetClass.empty())
        throw std::logic_error("LabelledListItem at " + std::to_string(index) +
                               " names no assetClass");
    _asset = assets().create(assetClass);
    _label = _asset->part<rt::TextField>(LABEL);
    _label->setText(entry.getOr<std::string>(LABEL, {}));
    addChild(_asset);
}

void LabelledListItem::release() {
    _asset.reset();
    _label.reset();
    ScrollingListItem::release();
}

// Tries the number first and then the text; a failed read throws EventDataError, which only moves
// on to the next type. An entry of some third type gives monostate, just like an absent one.
LabelledListItem::Value LabelledListItem::value() const {
    if (!item.has(VALUE)) return std::monostate{};
    try {
        return item.get<int>(VALUE);
    } catch (const EventDataError&) {}
    try {
        return item.get<std::string>(VALUE);
    } catch (const EventDataError&) {}
    return std::monostate{};
}

}  // namespace frettle
