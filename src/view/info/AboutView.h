#pragma once

#include <memory>
#include <optional>
#include <string>

#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/info/InfoView.h"

namespace frettle {

class AboutListItem;

// About Frettle: what the app is for and how worry postponement works, with a link to the
// maker's article on stress and anxiety.
class AboutView : public InfoView {
public:
    static inline const std::string ASSET = "AboutAsset";
    static inline const std::string LINK_AREA = "tallowbyHitArea";

    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::ABOUT_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::ABOUT_SCREEN; }

    AboutView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);

    std::shared_ptr<AboutListItem> block() const;

protected:
    void onTap(rt::Point screen) override;
    std::vector<std::string> linkAreas(const InfoListItem&) const override { return {LINK_AREA}; }
};

}  // namespace frettle
