/*
 * Builds a full-screen prompt that works as one button and turns a press, from a pointer or from
 * the accessible button, into a tap sound followed by a navigation event. The constructor sets up
 * the layout, the pointer listener and the accessible names, and both press routes end in onPress.
 * Releasing undoes this wiring before the base class gives up the view.
 */
#include "src/view/ForceSetTimeView.h"

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/core/Assets.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/layout/Constraint.h"

namespace frettle {

namespace A = LayoutAttribute;

ForceSetTimeView::ForceSetTimeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create("ForceSetTimeAsset")) {
    auto root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _worryButton = Button::create(root->part<rt::Clip>("worryButton"));
    auto clip = _worryButton->clip();
    auto bg = clip->part("bg");
    auto content = clip->part<rt::DisplayContainer>("content");
    auto screen = rt::Runtime::current().stagePtr();
    addConstraint(
        {bg, A::WIDTH, screen, A::WIDTH, LayoutOp::PLUS, 0, LayoutAppScaleMode::NONE, false});
    addConstraint(
        {bg, A::HEIGHT, screen, A::HEIGHT, LayoutOp::PLUS, 0, LayoutAppScaleMode::NONE, false});
    addConstraint({content, A::WIDTH, screen, A::WIDTH, LayoutOp::MULT, CONTENT_SHARE});
    addConstraint({content, A::CENTER_H, screen, A::CENTER_H});
    addConstraint({content, A::CENTER_V, screen, A::CENTER_V});
    // Not gated by the interface lock, and no tracking: the prompt is not a screen of its own.
    _press = _worryButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onPress(); });

    // The prompt is one big button; its words are its name and what it leads to.
    std::string title = content->part<rt::TextField>("title")->text();
    // The title may be broken over lines for its layout; a spoken name should be one line, so
    // "Set\ntime" would become "Set time".
    std::replace(title.begin(), title.end(), '\n', ' ');
    root->makeAccessible(rt::AccessibleRole::Frame, title);
    auto& button = _worryButton->makeAccessibleButton(title, [this] { onPress(); });
    button.setDescription(content->part<rt::TextField>("hint")->text());
    // The accessible button already carries the title and hint, so the drawn clip is hidden to
    // keep the same words from being offered twice.
    clip->setAccessibilityHidden(true);
}

void ForceSetTimeView::onPress() {
    const auto& d = dispatcher();
    // With no dispatcher there is nobody to tell, so the press is dropped.
    if (!d) return;
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d->dispatchEvent(AppEvent(AppEvent::NAV_SET_TIME, nullptr, this));
}

ForceSetTimeView::~ForceSetTimeView() {
    if (!released()) ForceSetTimeView::release();
}

void ForceSetTimeView::release() {
    if (released()) return;
    _press.disconnect();
    // This has to come before AppView::release, because view() throws once the screen is released.
    if (auto& root = view()) root->clearAccessible();
    destroyControl(_worryButton);
    _worryButton.reset();
    AppView::release();
}

}  // namespace frettle
