#pragma once

#include <memory>
#include <string>

#include "runtime/display/TextField.h"
#include "src/model/Worry.h"
#include "src/view/ScrollingListItem.h"

namespace frettle {

// The first item of a history detail page: the worry's whole text, its status and date, and its
// count badge; as tall as the text needs, its backdrop ending well below the status.
class HistoryDetailWorryItem : public ScrollingListItem {
public:
    static inline const std::string ASSET = "HistoryDetailWorryAsset";
    static constexpr double STATUS_GAP = 31;
    static constexpr double STATUS_MIN_Y = 638;
    static constexpr double BADGE_BELOW_STATUS = 40;
    static constexpr double BACKDROP_HEIGHT = 750;

    ~HistoryDetailWorryItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    void release() override;

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const rt::TextFieldPtr& worryText() const { return _worryText; }
    const rt::TextFieldPtr& statusText() const { return _statusText; }
    const rt::DisplayContainerPtr& badge() const { return _badge; }
    const rt::DisplayObjectPtr& bg() const { return _bg; }

protected:
    HistoryDetailWorryItem() = default;

private:
    rt::DisplayContainerPtr _asset, _badge;
    rt::TextFieldPtr _worryText, _statusText;
    rt::DisplayObjectPtr _bg;
};

}  // namespace frettle
