/*
 * Lays out a row of selectable dots and keeps one of them selected. Creation only checks and
 * stores the settings; the dots are made on the first placement on the stage, through the supplied
 * factory. Accessible names and the press callback may arrive before or after that, because both
 * paths run makeDotRecords. Release destroys the dots and detaches the row.
 */
#include "src/view/PageIndicator.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/util/Log.h"

namespace frettle {

PageIndicator::PageFactory PageIndicator::pagesFrom(
    std::shared_ptr<const rt::SymbolLibrary> library) {
    if (!library) throw std::invalid_argument("PageIndicator: no asset library for the dots");
    // The returned factory shares ownership of the library, so it can still make dots after the
    // caller lets go of its own pointer.
    return [library = std::move(library)] { return library->createClip(PAGE_ASSET); };
}

std::shared_ptr<PageIndicator> PageIndicator::create(PageFactory makePage, int numPages,
                                                     double spacing) {
    // make_shared cannot reach the protected constructor, so a local subclass opens it up.
    struct Made final : PageIndicator {
        Made(PageFactory f, int n, double s) : PageIndicator(std::move(f), n, s) {}
    };
    return std::make_shared<Made>(std::move(makePage), numPages, spacing);
}

PageIndicator::PageIndicator(PageFactory makePage, int numPages, double spacing)
    : _makePage(std::move(makePage)), _numPages(numPages), _spacing(spacing) {
    if (!_makePage) throw std::invalid_argument("PageIndicator: no factory for the dots");
    if (_numPages < 0) {
        rt::log::debug("PageIndicator: {} pages asked for; showing none", _numPages);
        _numPages = 0;
    }
    // Only NaN and infinite values are replaced; zero or negative spacing is used as given.
    if (!std::isfinite(_spacing)) {
        rt::log::debug("PageIndicator: spacing {} is unusable; using {}", _spacing,
                       DEFAULT_SPACING);
        _spacing = DEFAULT_SPACING;
    }
    setName("PageIndicator");
    setMouseEnabled(false);
    _placed = connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event&) {
        // Disconnected first, so that removing the row and placing it again does not add a second
        // set of dots.
        _placed.disconnect();
        makeDots();
    });
}

PageIndicator::~PageIndicator() = default;

void PageIndicator::makeDots() {
    for (int i = 0; i < _numPages; ++i) {
        rt::ClipPtr dot = _makePage();
        if (!dot)
            throw std::logic_error("PageIndicator: the dot factory made no clip for page " +
                                   std::to_string(i));
        // With a spacing of 50, dots 0, 1 and 2 stand at x = 0, 50 and 100.
        dot->setPosition(i * _spacing, 0);
        addChild(dot);
        auto button = SelectableButton::create(dot);
        button->setName("page" + std::to_string(i));
        _buttons.push_back(button);
    }
    makeDotRecords();
    selectIndex(0);
}

void PageIndicator::makeAccessible(std::vector<std::string> names, std::function<void(int)> press) {
    _pageNames = std::move(names);
    _press = std::move(press);
    makeDotRecords();
}

void PageIndicator::makeDotRecords() {
    // Nothing to do until makeAccessible has supplied a callback; if the dots come later, makeDots
    // calls this again.
    if (!_press) return;
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        // Pages beyond the given names are numbered from one, so index 2 becomes "Page 3".
        std::string name = i < _pageNames.size() ? _pageNames[i] : "Page " + std::to_string(i + 1);
        _buttons[i]->makeAccessibleButton(
            std::move(name), [this, i] { _press(static_cast<int>(i)); },
            rt::AccessibleRole::PageTab);
        _buttons[i]->clip()->setAccessibilityHidden(true);
    }
}

void PageIndicator::selectIndex(int index) {
    // A choice made before the dots exist is not remembered: makeDots starts with dot 0.
    if (_buttons.empty()) return;
    if (index < 0 || index >= static_cast<int>(_buttons.size())) {
        rt::log::debug("PageIndicator: no dot {} of {}; selection kept", index, _buttons.size());
        return;
    }
    for (std::size_t i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setSelected(static_cast<int>(i) == index);
}

int PageIndicator::getButtonIndex(const rt::DisplayObject* item) const {
    // Climbs from the item through its parents, so a hit on something inside a dot finds that dot.
    // The climb ends at the row itself or at the top of the tree, and a null item gives −1.
    for (const rt::DisplayObject* p = item; p && p != this; p = p->parent()) {
        for (std::size_t i = 0; i < _buttons.size(); ++i)
            if (_buttons[i].get() == p) return static_cast<int>(i);
    }
    return -1;
}

void PageIndicator::release() {
    if (_released) return;
    _released = true;
    _placed.disconnect();
    _press = nullptr;
    // Leaving the parent may drop the last outside reference, so this one keeps the row alive
    // until the function returns.
    auto keep = shared_from_this();
    for (auto& button : _buttons) {
        button->destroy();
        removeChild(button.get());
    }
    _buttons.clear();
    removeFromParent();
}

}  // namespace frettle
