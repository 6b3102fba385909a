#pragma once

#include "src/view/intro/IntroHelpPage.h"

namespace frettle {

// Choosing the daily time: the page with the clock.
class HelpListItem02SetTime : public IntroHelpPage {
public:
    static inline const std::string ASSET = "IntroHelp02SetTimeAsset";
    static inline const std::string TIME_ICON = "IntroHelp02TimeIcon";

    // Null until the page is built.
    const rt::DisplayContainerPtr& timeIcon() const { return _timeIcon; }
    void release() override;

protected:
    HelpListItem02SetTime() : IntroHelpPage(ASSET) {}
    void addArt() override;

private:
    rt::DisplayContainerPtr _timeIcon;
};

}  // namespace frettle
