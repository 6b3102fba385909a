#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "src/model/WorryAction.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// One action of a worry in a list: its date over its text, the row as tall as the text needs.
// The record holds "action" (a WorryAction). The row takes no presses.
class ActionListActionItem : public ScrollingListItem {
public:
    static inline const std::string ASSET = "ActionListItemAsset";
    // Room under the text, design pixels.
    static constexpr double BOTTOM_MARGIN = 48;

    ~ActionListActionItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    // Shows `action`: its text, its date, and the background grown to the text.
    void showAction(const WorryAction& action);

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const rt::TextFieldPtr& actionText() const { return _actionText; }
    const rt::TextFieldPtr& dateText() const { return _dateText; }
    const rt::DisplayObjectPtr& bg() const { return _bg; }

protected:
    ActionListActionItem() = default;

private:
    rt::DisplayContainerPtr _asset;
    rt::TextFieldPtr _actionText, _dateText;
    rt::DisplayObjectPtr _bg;
};

}  // namespace frettle
