#pragma once

#include <memory>
#include <optional>
#include <string>

#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/info/InfoView.h"

namespace frettle {

class HelpListItem;

// Emergency Help: what to do in danger, then three helplines, each with a link to its web site
// and a number the app can call (through PhoneCallController).
class HelpView : public InfoView {
public:
    static inline const std::string ASSET = "HelpAsset";

    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::EMERGENCY_HELP_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::EMERGENCY_HELP_SCREEN;
    }

    HelpView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);

    // The block showing the asset; null before the list is built.
    std::shared_ptr<HelpListItem> block(const std::string& asset) const;

protected:
    void onTap(rt::Point screen) override;
    std::vector<std::string> linkAreas(const InfoListItem& block) const override;
    void pressLink(InfoListItem& block, rt::Point at) override;
};

}  // namespace frettle
