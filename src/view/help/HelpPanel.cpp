/*
 * Lays out a help overlay's panel, works out the pose in which it covers the toggle's icon, and
 * writes the tweens between that pose and the open one. The caller owns the timelines and the
 * constraints. measure() has to run before addGrow() or addShrink(), which take the measured
 * values into their tweens.
 */
#include "src/view/help/HelpPanel.h"

#include "runtime/Runtime.h"
#include "runtime/tween/Tween.h"
#include "src/toolkit/ui/button/ButtonState.h"
#include "src/toolkit/ui/core/StateRenderers.h"

namespace frettle {

HelpPanel::HelpPanel(rt::DisplayContainerPtr root, rt::DisplayContainerPtr panel,
                     rt::DisplayObjectPtr helpIcon)
    : _root(std::move(root)), _panel(std::move(panel)), _helpIcon(std::move(helpIcon)) {
    _rectangle = _panel->part<rt::Clip>("bg.rectangle");
    _pointer = _panel->part("pointer");
}

// At a screen width of 750 the toggle comes out 115 wide, the same figure as BAND_HEIGHT, and the
// pointer 50. The pointer's top is tied to the bottom of `bg` less 1, so the two overlap slightly
// instead of leaving a gap.
std::vector<Constraint> HelpPanel::layout(const rt::DisplayObjectPtr& toggle) const {
    namespace A = LayoutAttribute;
    namespace Op = LayoutOp;
    namespace Scale = LayoutAppScaleMode;
    auto screen = rt::Runtime::current().stagePtr();
    auto bg = _panel->part("bg");
    return {
        {toggle, A::WIDTH, screen, A::WIDTH, Op::MULT, TOGGLE_SHARE},
        {toggle, A::RIGHT, screen, A::RIGHT},
        {toggle, A::BOTTOM, screen, A::BOTTOM},
        {bg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false},
        {bg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, BAND_HEIGHT, Scale::SCALE_X, false},
        {_pointer, A::WIDTH, screen, A::WIDTH, Op::MULT, POINTER_SHARE},
        {_pointer, A::TOP, bg, A::BOTTOM, Op::MINUS, 1},
        {_pointer, A::RIGHT, screen, A::RIGHT, Op::MINUS, POINTER_INSET, Scale::SCALE_X},
    };
}

void HelpPanel::measure() {
    // The design scale is taken on the first call only; a later call may find the panel already
    // shrunk.
    if (!_measured) {
        scaleX0 = _panel->scaleX();
        scaleY0 = _panel->scaleY();
        _measured = true;
    }
    const double x = _panel->x(), y = _panel->y();
    const double sx = _panel->scaleX(), sy = _panel->scaleY();
    const int frame = _rectangle->currentFrame();
    _panel->setPosition(0, 0);
    _panel->setScaleX(scaleX0);
    _panel->setScaleY(scaleY0);
    _rectangle->gotoAndStop(OPEN_FRAME);
    const rt::Rect icon = _helpIcon->getBounds(_root.get());
    const rt::Rect open = _panel->getBounds(_root.get());
    // With a design scale of 1, an icon 50 wide and an open panel 500 wide, the disc would be 418
    // wide, so the scale is 50 / 418, about 0.12. An open panel without width gives 1 instead of a
    // division by zero.
    scaleClosed = open.width > 0 ? icon.width / (open.width * ICON_SHARE) : 1;
    _rectangle->gotoAndStop(CLOSED_FRAME);
    _panel->setScale(scaleClosed);
    const rt::Rect shrunk = _panel->getBounds(_root.get());
    // The panel stands at 0, 0 here, so the distance between the edges is the position itself:
    // icon left 660 and disc left 4 give xClosed 656.
    xClosed = icon.left() - shrunk.left();
    yClosed = icon.top() - shrunk.top();
    _rectangle->gotoAndStop(frame > 0 ? frame : OPEN_FRAME);
    _panel->setPosition(x, y);
    _panel->setScaleX(sx);
    _panel->setScaleY(sy);
}

void HelpPanel::withOpenShape(const std::function<void()>& layout) const {
    const int frame = _rectangle->currentFrame();
    _rectangle->gotoAndStop(OPEN_FRAME);
    layout();
    _rectangle->gotoAndStop(frame > 0 ? frame : OPEN_FRAME);
}

void HelpPanel::addGrow(rt::Timeline& tl) const {
    tl.set(_panel,
           {rt::Prop::x(xClosed), rt::Prop::y(yClosed), rt::Prop::scale(scaleClosed),
            rt::Prop::visible(true), rt::Prop::alpha(1)},
           0);
    tl.set(_rectangle, {rt::Prop::frame(CLOSED_FRAME)}, 0);
    tl.to(_panel, GROW_SECONDS,
          {rt::Prop::scaleX(scaleX0), rt::Prop::scaleY(scaleY0), rt::Prop::x(0)}, 0,
          {.ease = rt::Ease::quadOut()});
    // y has its own tween because its easing is steeper than that of x, which bends the panel's
    // path.
    tl.to(_panel, GROW_SECONDS, {rt::Prop::y(0)}, 0, {.ease = rt::Ease::cubicOut()});
    // The morph starts at 0.05 and lasts 0.3, so it ends together with the growth at 0.35.
    tl.to(_rectangle, MORPH_SECONDS, {rt::Prop::frame(OPEN_FRAME)}, MORPH_DELAY,
          {.ease = rt::Ease::quadIn()});
    tl.set(_pointer, {rt::Prop::visible(true), rt::Prop::alpha(1)}, GROW_SECONDS);
}

void HelpPanel::addShrink(rt::Timeline& tl, double at) const {
    tl.to(_panel, GROW_SECONDS, {rt::Prop::scale(scaleClosed), rt::Prop::x(xClosed)}, at,
          {.ease = rt::Ease::quadIn()});
    tl.to(_panel, GROW_SECONDS, {rt::Prop::y(yClosed)}, at, {.ease = rt::Ease::cubicIn()});
    tl.to(_rectangle, MORPH_SECONDS, {rt::Prop::frame(CLOSED_FRAME)}, at);
    // The fade waits until the panel has reached the icon: with `at` 0.1 it runs from 0.45 to
    // 0.65. The pointer is not touched here, so the caller hides it.
    tl.to(_panel, FADE_SECONDS, {rt::Prop::alpha(0)}, at + GROW_SECONDS);
}

void HelpPanel::killTweens() const {
    rt::Tween::killTweensOf(_panel);
    rt::Tween::killTweensOf(_rectangle);
    rt::Tween::killTweensOf(_pointer);
}

std::shared_ptr<SelectableButton> createHelpToggle(const rt::ClipPtr& toggle) {
    auto helpIcon = toggle->part("helpIcon");
    auto closeIcon = toggle->part("closeIcon");
    closeIcon->setVisible(false);
    auto button = SelectableButton::create(toggle);
    auto skins = std::make_unique<SkinStateRenderer>();
    // Both unselected states share one icon and both selected states the other, so only the
    // selection changes the picture.
    skins->setSkinsForState(ButtonState::OFF, {helpIcon});
    skins->setSkinsForState(ButtonState::ON, {helpIcon});
    skins->setSkinsForState(ButtonState::OFF_SELECTED, {closeIcon});
    skins->setSkinsForState(ButtonState::ON_SELECTED, {closeIcon});
    button->setStateRenderer(std::move(skins));
    button->setSelected(false);
    return button;
}

}  // namespace frettle
