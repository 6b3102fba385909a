/*
 * Declares an info screen with one content block and two tappable areas, each tracked under its
 * own id.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/info/InfoView.h"

namespace frettle {

class CreditsListItem;

// Credits: who made Frettle, with the maker's logo and address both linking to its home page.
class CreditsView : public InfoView {
public:
    static inline const std::string ASSET = "CreditsAsset";
    static inline const std::string LINK_AREA = "tallowbyLink";
    static inline const std::string LOGO_LINK_AREA = "tallowbyLogoLink";

    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::CREDITS_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::CREDITS_SCREEN;
    }

    CreditsView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);

    // The list's first item, or null while there is no list or it has no items.
    std::shared_ptr<CreditsListItem> block() const;

protected:
    void onTap(rt::Point screen) override;
    // These are the same two areas that onTap tests, so a new link has to be added in both places.
    std::vector<std::string> linkAreas(const InfoListItem&) const override {
        return {LINK_AREA, LOGO_LINK_AREA};
    }
};

}  // namespace frettle
