#pragma once

#include <memory>
#include <string>
#include <variant>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// A list row that shows one designer asset with a text label: the entry names the asset
// ("assetClass") and gives the text ("label") and what the row stands for ("value").
class LabelledListItem : public ScrollingListItem {
public:
    static inline const std::string ASSET_CLASS = "assetClass";
    static inline const std::string LABEL = "label";
    static inline const std::string VALUE = "value";

    using Value = std::variant<std::monostate, int, std::string>;

    // Throws when the entry names no asset, or an asset without a `label` text field.
    void init(DispatcherPtr dispatcher, int index, const EventData& entry,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    // The asset's text field; kept after the row has been cached into a picture.
    const rt::TextFieldPtr& label() const { return _label; }
    // The entry's value: a number, a text, or nothing when the entry has none.
    Value value() const;

protected:
    LabelledListItem() = default;

private:
    rt::DisplayContainerPtr _asset;
    rt::TextFieldPtr _label;
};

}  // namespace frettle
