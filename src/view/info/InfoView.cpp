/*
 * Runs a screen whose text blocks scroll between a header and a Back button. The constructor sets
 * up what lasts for the screen's life; each layout then replaces the list, because its window
 * depends on the screen size. Gestures are caught on the backdrop and passed to the current list,
 * and a tap goes to the subclass's onTap. Each new list is also described for assistive use, where
 * actions reach pressLink instead. On release, the event connections go before the objects their
 * handlers use.
 */
#include "src/view/info/InfoView.h"

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/view/info/InfoLinks.h"

namespace frettle {

namespace {
// The words of a block's text fields, top of the tree first.
void infoViewTexts(const rt::DisplayObject& item, std::vector<std::string>& out) {
    // A text field ends its branch, and an empty one adds nothing, so callers must allow for an
    // empty result.
    if (auto* field = dynamic_cast<const rt::TextField*>(&item)) {
        if (!field->text().empty()) out.push_back(field->text());
        return;
    }
    if (!item.isContainer()) return;
    for (const auto& child : static_cast<const rt::DisplayContainer&>(item).children())
        infoViewTexts(*child, out);
}
}  // namespace

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

InfoView::InfoView(DispatcherPtr dispatcher, const std::string& assetName,
                   ScrollingListItemClass itemClass, std::vector<EventData> items, ListPlace place)
    : AppView(std::move(dispatcher), assets().create(assetName)), _itemClass(std::move(itemClass)),
      _items(std::move(items)), _place(place) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _bg = _root->part<rt::DisplayContainer>("bg");
    _backButton = Button::create(_root->part<rt::Clip>("backButton"));
    _backPress = _backButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onBack(); });
    _root->makeAccessible(rt::AccessibleRole::Frame,
                          _root->part<rt::TextField>("header.title")->text());
    // The frame already carries the title as its name; hiding the header keeps it from being read
    // twice.
    _root->part("header")->setAccessibilityHidden(true);
    std::vector<std::string> backWords;
    infoViewTexts(*_backButton->clip(), backWords);
    // The button is named by the first text in its clip, or "Back" when the clip holds none.
    _backButton->makeAccessibleButton(backWords.empty() ? std::string("Back") : backWords.front(),
                                      [this] { onBack(); });
    _backButton->clip()->setAccessibilityHidden(true);

    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({_bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_root->part("header"), A::WIDTH, screen, A::WIDTH});
    addConstraint({_backButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({_backButton, A::BOTTOM, screen, A::BOTTOM});
}

// Covers a screen destroyed without a release; a subclass's override can no longer run at this
// point.
InfoView::~InfoView() {
    if (!released()) InfoView::release();
}

void InfoView::buildList() {
    if (_list) _list->release();
    const rt::Rect& screen = Device::currentDevice().stageRect();
    const double headerHeight = _root->part("header")->height();
    // What is left between header and button: a screen 1000 high with a header of 100 and a button
    // of 150 gives 750. A negative rest is clamped to 0 below.
    const double height = screen.height - headerHeight - _backButton->height();
    _list = ScrollingListView::create(dispatcher(), _itemClass,
                                      {0, 0, screen.width, std::max(0.0, height)},
                                      {.spacing = 0.0,
                                       .items = _items,
                                       .cacheChildrenAsBitmaps = true,
                                       .snap = false,
                                       .removeCachedChildren = false,
                                       .smoothCachedChildren = true});
    _list->setY(headerHeight);
    // Presses go through to the backdrop, whose gestures drive the list.
    _list->setMouseEnabled(false);
    _list->setMouseChildren(false);
    // Directly above the backdrop, the list stays beneath whatever the asset draws over it.
    if (_place == ListPlace::AboveBackdrop)
        _root->addChildAt(_list, _root->getChildIndex(_bg.get()) + 1);
    else
        _root->addChild(_list);
    describeBlocks();

    // The backdrop outlasts each list, so one controller serves them all; connecting again would
    // apply each drag twice. The handlers read _list when they are called and so reach the current
    // one.
    if (_gestures) return;
    _gestures = GestureController::create(_bg, Axis::Y);
    // The finger's screen pixels in the list's own, so that the text stays under the finger.
    auto along = [this](const GestureControllerEvent& e) {
        // With the parent scaled by 2, a finger movement of 30 pixels becomes 15 list units. A
        // scale that is zero, negative or not a number falls back to 1, so the division stays
        // valid.
        double scale = _list && _list->parent() ? _list->parent()->concatenatedMatrix().d : 1.0;
        if (!(scale > 0)) scale = 1.0;
        return rt::Point{e.delta.x / scale, e.delta.y / scale};
    };
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::START, [this](rt::Event&) {
            _list->markOffset();
            _list->stopThrow();
        }));
    _dragConnections.push_back(_gestures->connect(
        GestureControllerEvent::MOVE,
        [this, along](rt::Event& e) { _list->applyDelta(along(e.as<GestureControllerEvent>())); }));
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::END, [this, along](rt::Event& e) {
            const auto& drag = e.as<GestureControllerEvent>();
            // The last movement is applied before the throw, so that the throw starts from where
            // the finger left the list.
            _list->applyDelta(along(drag));
            _list->startThrow(drag.velocity);
        }));
    _dragConnections.push_back(_gestures->connect(GestureControllerEvent::TAP, [this](rt::Event&) {
        onTap(rt::Runtime::current().stage().pointerPosition());
    }));
}

void InfoView::describeBlocks() {
    for (int i = 0; i < _list->length(); ++i) {
        auto block = std::dynamic_pointer_cast<InfoListItem>(_list->getChildItem(i));
        // A block without an asset has no words or parts to describe.
        if (!block || !block->asset()) continue;
        std::vector<std::string> words;
        infoViewTexts(*block->asset(), words);
        std::vector<std::string> areas = linkAreas(*block);
        auto& record = block->makeAccessible(
            areas.empty() ? rt::AccessibleRole::Label : rt::AccessibleRole::PushButton,
            words.empty() ? std::string() : words.front());
        std::string rest;
        // Words A, B and C give the name "A" and the description "B C"; no space is added while
        // rest is empty.
        for (std::size_t w = 1; w < words.size(); ++w) rest += (rest.empty() ? "" : " ") + words[w];
        record.setDescription(rest);
        // An action may outlast its block, as when a new layout replaces the list, so it must not
        // keep the block alive.
        std::weak_ptr<InfoListItem> weak = block;
        for (const auto& area : areas) {
            auto part = block->asset()->part(area);
            std::vector<std::string> label;
            infoViewTexts(*part, label);
            record.addAction(label.empty() ? area : label.front(), [this, weak, area] {
                auto b = weak.lock();
                if (!b || !b->asset()) return;
                // Measured at the press, not when the action is made, since scrolling moves the
                // block. The press lands on the area's centre: x 100 and width 60 give 130.
                rt::Rect box = b->asset()->part(area)->getBounds(nullptr);
                pressLink(*b, {box.x + box.width / 2, box.y + box.height / 2});
            });
        }
    }
}

// Once placed, and again at every new screen size: the list's window follows the header and
// the Back button.
void InfoView::onLayout() { buildList(); }

// False as well before the first layout, when there is no list.
bool InfoView::inListWindow(rt::Point screen) const {
    return _list && _list->getBounds(nullptr).contains(screen.x, screen.y);
}

void InfoView::playClick() {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
}

void InfoView::sendOutboundLink(const std::string& address) {
    dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
        {.category = gaTrackingId(), .action = InfoLinks::GA_OUTBOUND_LINK, .label = address}));
}

void InfoView::onViewDisplayed() {
    AppView::onViewDisplayed();
    auto& d = *dispatcher();
    // A screen without an id for a service sends that service nothing here.
    if (auto id = flurryTrackingId()) d.dispatchEvent(TrackingEvent::flurryEvent(*id));
    if (auto id = gaTrackingId()) d.dispatchEvent(TrackingEvent::gaScreenView(*id));
}

void InfoView::onBack() {
    auto d = dispatcher();
    if (!d) return;
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d->dispatchEvent(TrackingEvent::gaEvent(
        {.category = gaTrackingId(), .action = GA_TAPPED, .label = GA_BACK}));
    // Navigation goes last, so that the sound and the tracking event are sent before a NAV_HOME
    // handler can act on this screen.
    d->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void InfoView::release() {
    if (released()) return;
    _backPress.disconnect();
    _dragConnections.clear();
    if (_gestures) _gestures->release();
    _gestures.reset();
    if (_list) _list->release();
    _list.reset();
    if (_root) _root->clearAccessible();
    destroyControl(_backButton);
    _backButton.reset();
    _bg.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
