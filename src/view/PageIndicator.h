#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "src/toolkit/ui/button/SelectableButton.h"

namespace rt {
class SymbolLibrary;
}

namespace frettle {

// A row of dots for a paged list, one SelectableButton per page, `spacing` apart. The dots are
// made the first time the indicator is placed on the screen, with dot 0 selected. The row takes
// no presses itself: owners listen for presses on it and ask which dot was hit.
class PageIndicator : public rt::DisplayContainer {
public:
    static constexpr double DEFAULT_SPACING = 50;
    static constexpr const char* PAGE_ASSET = "PageIndicatorPageAsset";

    // Makes one new dot clip.
    using PageFactory = std::function<rt::ClipPtr()>;
    // Dots from the designer asset of that name in `library`.
    static PageFactory pagesFrom(std::shared_ptr<const rt::SymbolLibrary> library);

    static std::shared_ptr<PageIndicator> create(PageFactory makePage, int numPages,
                                                 double spacing = DEFAULT_SPACING);
    ~PageIndicator() override;

    int numPages() const { return _numPages; }
    double spacing() const { return _spacing; }
    const std::vector<std::shared_ptr<SelectableButton>>& buttons() const { return _buttons; }

    // Selects exactly that dot.
    void selectIndex(int index);
    // The index of the dot that is or holds `item`; −1 when it is none of them.
    int getButtonIndex(const rt::DisplayObject* item) const;
    // The dots as page tabs for a keyboard and a screen reader: dot i is named names[i] (its
    // page's title), checked while selected, and its press runs press(i) (what the owner does for
    // a press on that dot). Dots made later get theirs as they are made.
    void makeAccessible(std::vector<std::string> names, std::function<void(int)> press);
    // Destroys the dots (and their records) and takes the indicator off its parent.
    void release();

protected:
    PageIndicator(PageFactory makePage, int numPages, double spacing);

private:
    void makeDots();
    void makeDotRecords();

    PageFactory _makePage;
    int _numPages;
    double _spacing;
    std::vector<std::shared_ptr<SelectableButton>> _buttons;
    std::vector<std::string> _pageNames;
    std::function<void(int)> _press;
    rt::Connection _placed;
    bool _released = false;
};

using PageIndicatorPtr = std::shared_ptr<PageIndicator>;

}  // namespace frettle
