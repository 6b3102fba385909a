#pragma once

#include <string>
#include <vector>

#include "src/view/info/InfoListItem.h"

namespace frettle {

// One block of Emergency Help: the introduction, or a helpline with its link area (its web
// site) and its phone area (its number).
class HelpListItem : public InfoListItem {
public:
    struct Helpline {
        std::string asset;
        std::string linkArea;
        std::string site;  // scheme and host, a build setting
        std::string linkFlurryId;
        std::string phoneArea;
        std::string number;  // the digits dialled
        std::string phoneFlurryId;
    };
    // In the order shown.
    static const std::vector<Helpline>& helplines();
    static inline const std::string INTRODUCTION = "HelpContentAsset1";

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;

    // The helpline this block shows; null for the introduction.
    const Helpline* helpline() const { return _helpline; }
    // A tap at the screen point: the link area is tried first, then the phone area; at most one
    // acts. False when the point is on neither (nothing is sent, no sound).
    bool onTap(rt::Point screen);

protected:
    HelpListItem() = default;

private:
    void call();
    void openSite();

    const Helpline* _helpline = nullptr;
};

}  // namespace frettle
