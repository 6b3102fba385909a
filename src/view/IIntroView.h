#pragma once

namespace frettle {

// What the home screen asks of the intro it replaces: whether the onboarding pages are up
// (then home fades in over them) or the intro's sheet is folding straight into the add button.
class IIntroView {
public:
    virtual ~IIntroView() = default;
    virtual bool isDisplayingHelp() const = 0;
};

}  // namespace frettle
