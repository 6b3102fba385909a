/*
 * Joins the time and duration panels on one screen and turns their two choices into a single event
 * on OK. The constructor wraps the buttons, builds both panels from the same data, slips them
 * under the divider, adds the constraints and ends by showing the first tab. From then on
 * activateTab decides which panel, help line and footer buttons are seen. Constraints set the
 * widths and hang the tabs and help lines, while centrePanels works out the panels' heights and
 * places on layout. Back and OK obey the interface lock; the other buttons do not.
 */
#include "src/view/SetFrettleView.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

SetFrettleView::SetFrettleView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create("SetFrettleAsset")) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    auto footer = _root->part<rt::DisplayContainer>("footer");
    _backButton = wrap(footer, "backButton", &SetFrettleView::onBack);
    _okButton = wrap(footer, "okButton", &SetFrettleView::onOk);
    _nextButton = wrap(footer, "nextButton", &SetFrettleView::onNext);
    _tabs[TIME_TAB] = wrap(_root, "tab1", &SetFrettleView::onTab1);
    _tabs[DURATION_TAB] = wrap(_root, "tab2", &SetFrettleView::onTab2);
    _tabs[TIME_TAB]->clip()->part<rt::TextField>("label.txt")->setText("Set Time");
    _tabs[DURATION_TAB]->clip()->part<rt::TextField>("label.txt")->setText("Set Duration");
    setUpAccessibility();

    // Throws before either panel is built if the data holds no start time. This copy stays as it
    // was sent, whereas SetTimeView replaces negative fields in its own, so the test for an
    // existing period below must use this one.
    Time start = SetTimeView::requireFrettle(data);
    _setDurationView = std::make_shared<SetDurationView>(this->dispatcher(), data);
    _setTimeView = std::make_shared<SetTimeView>(this->dispatcher(), data);
    // Directly below the divider: the panels' backdrops cover the screen's own, and everything
    // the user reads stays above them.
    auto divider = _root->part("divider");
    // Inserting at the divider's index pushes the divider up by one, so the index is looked up
    // again for the second panel. From back to front the order becomes duration, time, divider.
    _root->addChildAt(_setDurationView->view(), _root->getChildIndex(divider.get()));
    _root->addChildAt(_setTimeView->view(), _root->getChildIndex(divider.get()));

    // Midnight, hour 0, counts as a period already set; an hour of -1 or lower means there is none
    // yet.
    _frettleSet = start.hours > -1;
    addConstraints();
    addCacheAsBitmapItems(
        {_root->part("header"), _root->part("tab1Help"), _root->part("tab2Help")});
    // Has to come last, as it uses the tabs, both panels and _frettleSet. It also sends the
    // tracking events for the first showing.
    activateTab(TIME_TAB);
}

SetFrettleView::~SetFrettleView() {
    if (!released()) SetFrettleView::release();
}

// The handler captures this, so its connection is kept in _presses, and clearing that vector in
// release detaches the buttons wrapped here. The action runs on pointer down, without waiting for
// the finger to lift.
std::shared_ptr<Button> SetFrettleView::wrap(const rt::DisplayContainerPtr& parent,
                                             const std::string& name,
                                             void (SetFrettleView::*onPress)()) {
    auto button = Button::create(parent->part<rt::Clip>(name));
    _presses.push_back(button->connect(rt::PointerEvents::DOWN,
                                       [this, onPress](rt::Event&) { (this->*onPress)(); }));
    return button;
}

// Every button is named by the words it shows; the tabs read as page tabs, the shown one checked.
void SetFrettleView::setUpAccessibility() {
    _root->makeAccessible(rt::AccessibleRole::Frame,
                          _root->part<rt::TextField>("header.title")->text());
    for (const char* art : {"bg", "header", "divider"})
        _root->part(art)->setAccessibilityHidden(true);
    // Pairs each button with the handler its press uses, so activation from a screen reader gets
    // the same sounds, tracking and lock checks.
    const std::pair<std::shared_ptr<Button>, void (SetFrettleView::*)()> buttons[] = {
        {_backButton, &SetFrettleView::onBack},
        {_okButton, &SetFrettleView::onOk},
        {_nextButton, &SetFrettleView::onNext},
        {_tabs[TIME_TAB], &SetFrettleView::onTab1},
        {_tabs[DURATION_TAB], &SetFrettleView::onTab2}};
    for (const auto& [button, onPress] : buttons) {
        // The tabs keep their words in a field named differently from the one in the footer
        // buttons, and they take a different role.
        bool tab = button == _tabs[TIME_TAB] || button == _tabs[DURATION_TAB];
        auto label = button->clip()->part<rt::TextField>(tab ? "label.txt" : "label");
        // onPress is copied into the lambda, because the table it comes from is local and is gone
        // by the time the button is activated.
        button->makeAccessibleButton(
            label->text(), [this, onPress = onPress] { (this->*onPress)(); },
            tab ? rt::AccessibleRole::PageTab : rt::AccessibleRole::PushButton);
        // The words are already carried by the button's own record, so the clip is hidden to keep
        // them from being read twice.
        button->clip()->setAccessibilityHidden(true);
    }
    // The help line above the panel says what the tab is for.
    for (const char* help : {"tab1Help", "tab2Help"}) {
        auto field = _root->part<rt::TextField>(help);
        field->makeAccessible(rt::AccessibleRole::Label, field->text());
    }
}

void SetFrettleView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto bg = _root->part("bg");
    auto header = _root->part("header");
    auto footer = _root->part("footer");
    auto divider = _root->part("divider");
    auto timeRoot = std::static_pointer_cast<rt::DisplayContainer>(_setTimeView->view());
    auto durationRoot = std::static_pointer_cast<rt::DisplayContainer>(_setDurationView->view());
    // The part's share of the 750 wide canvas: one that is 600 wide gets 600 / 750 = 0.8 of the
    // screen. It uses the width the part has at this moment, so it must be read before a layout
    // resizes the part.
    auto designShare = [](const rt::DisplayObjectPtr& item) { return item->width() / 750.0; };

    addConstraint({bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({header, A::WIDTH, screen, A::WIDTH});
    addConstraint({footer, A::WIDTH, screen, A::WIDTH});
    for (const char* name : {"tab1Help", "tab2Help"}) {
        auto help = _root->part(name);
        addConstraint({help, A::WIDTH, screen, A::WIDTH, Op::MULT, designShare(help)});
        addConstraint({help, A::CENTER_H, screen, A::CENTER_H});
        addConstraint({help, A::TOP, header, A::BOTTOM, Op::PLUS, 40, Scale::SCALE_X});
    }
    addConstraint({divider, A::WIDTH, screen, A::WIDTH});
    // The vertical chain runs from header to help line to divider, and the tabs below hang from
    // the divider. The divider uses the first help line whichever tab is shown, so both tabs share
    // one position.
    addConstraint(
        {divider, A::TOP, _root->part("tab1Help"), A::BOTTOM, Op::PLUS, 150, Scale::SCALE_X});
    const auto& tab1 = _tabs[TIME_TAB];
    const auto& tab2 = _tabs[DURATION_TAB];
    addConstraint({tab1, A::WIDTH, screen, A::WIDTH, Op::MULT, designShare(tab1)});
    // The tabs meet around the screen's centre line, this one ending 10 before it and the other
    // starting 10 after it, which leaves a gap of 20 before scaling.
    addConstraint({tab1, A::RIGHT, screen, A::CENTER_H, Op::MINUS, 10, Scale::SCALE_X});
    addConstraint({tab1, A::BOTTOM, divider, A::BOTTOM, Op::PLUS, 3, Scale::SCALE_X});
    addConstraint({tab2, A::WIDTH, screen, A::WIDTH, Op::MULT, designShare(tab2)});
    addConstraint({tab2, A::LEFT, screen, A::CENTER_H, Op::PLUS, 10, Scale::SCALE_X});
    addConstraint({tab2, A::BOTTOM, divider, A::BOTTOM, Op::PLUS, 3, Scale::SCALE_X});
    addConstraint({footer, A::BOTTOM, screen, A::BOTTOM});
    addConstraint(
        {timeRoot->part("bg"), A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint(
        {timeRoot->part("bg"), A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({timeRoot->part("picker"), A::WIDTH, screen, A::WIDTH});
    addConstraint(
        {durationRoot->part("bg"), A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint(
        {durationRoot->part("bg"), A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({durationRoot->part("duration"), A::WIDTH, screen, A::WIDTH});
}

// The constraints give the picker and the lengths a width but no vertical place, since that
// depends on the divider and the footer together; it is worked out here.
void SetFrettleView::onLayout() { centrePanels(); }

// Each panel sits in the middle of the room between the divider and the footer, by its design
// height (its parts may reach beyond it). On a screen wider than tall phones are (3:4), a panel
// scaled to the width would not fit that room: it is scaled to the room's height then, and
// centred across.
void SetFrettleView::centrePanels() {
    auto divider = _root->part("divider");
    auto footer = _root->part("footer");
    double width = Device::currentDevice().stageRect().width;
    auto place = [&](const rt::DisplayObjectPtr& panel, double designHeight) {
        // In the panel's own parent space, which the tab panels may shift.
        const rt::DisplayObject* space = panel->parent();
        double top = space ? space->globalToLocal(divider->localToGlobal({0, 0})).y : divider->y();
        double bottom = space ? space->globalToLocal(footer->localToGlobal({0, 0})).y : footer->y();
        double room = bottom - top;
        double scale = panel->scaleY();
        // With a design height of 460, scale 1 and a room of 400, the scale becomes 400 / 460 =
        // 0.87. The panel is then about 652 wide, and on a 750 wide stage its x is 48. A room of
        // zero or less is skipped, as it would give a zero or negative scale.
        if (designHeight * scale > room && room > 0) {
            scale = room / designHeight;
            panel->setScale(scale);
            panel->setX(std::floor((width - DESIGN_WIDTH * scale) / 2));
        } else {
            // Undoes the sideways shift that an earlier layout may have given a shrunken panel.
            panel->setX(0);
        }
        // The lower bound of 0 keeps a panel from rising above the divider when the room is
        // smaller than the panel.
        panel->setY(top + std::max(0.0, std::floor((room - designHeight * scale) / 2)));
    };
    place(_setTimeView->picker(), SetTimeView::PICKER_DESIGN_HEIGHT);
    place(_setDurationView->durationPart(), SetDurationView::DURATION_DESIGN_HEIGHT);
}

// Applies the whole state even if the tab is already shown, so pressing the current tab again
// sends its screen events again.
void SetFrettleView::activateTab(int index) {
    _currentTabIndex = index;
    for (int t = 0; t < 2; ++t) {
        auto clip = _tabs[t]->clip();
        // The shown tab rests on the first frame of its clip and the other one on its last.
        clip->gotoAndStop(t == index ? 1 : clip->totalFrames());
        if (auto* record = _tabs[t]->accessible()) record->setChecked(t == index);
    }
    _root->part("tab1Help")->setVisible(index == TIME_TAB);
    _root->part("tab2Help")->setVisible(index == DURATION_TAB);
    _setTimeView->view()->setVisible(index == TIME_TAB);
    _setDurationView->view()->setVisible(index == DURATION_TAB);

    // When no period is set, the first tab shows Next alone and the second shows Back and OK. With
    // a period set, both tabs show Back and OK.
    bool next = !_frettleSet && index == TIME_TAB;
    _nextButton->setVisible(next);
    _okButton->setVisible(!next);
    _backButton->setVisible(_frettleSet || index == DURATION_TAB);

    auto& d = *dispatcher();
    if (index == TIME_TAB) {
        d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::SET_FRETTLE_SCREEN));
        d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::SET_FRETTLE_SCREEN));
    } else {
        d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::SET_WORRY_DURATION_SCREEN));
        d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::SET_WORRY_DURATION_SCREEN));
    }
}

// Reports a press by the words on its button, apart from the screen events that activateTab sends.
void SetFrettleView::tapped(const std::string& label) {
    dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
        {.category = GATrackingId::SET_FRETTLE, .action = std::string("Tapped"), .label = label}));
}

// Tabs and Next make no sound and are not gated by the interface lock.
void SetFrettleView::onTab1() {
    activateTab(TIME_TAB);
    tapped("Set Time");
}

void SetFrettleView::onTab2() {
    activateTab(DURATION_TAB);
    tapped("Set Duration");
}

void SetFrettleView::onNext() {
    // Sent ahead of the tab change, so the tap is reported before the screen it leads to.
    tapped("Next");
    activateTab(DURATION_TAB);
}

// The key works even where the Back button is hidden: on the first tab of a first setup it leaves
// for home.
void SetFrettleView::onKeyboardBack() { onBack(); }

void SetFrettleView::onBack() {
    // A press during the lock is dropped, not kept for later.
    if (!uiEnabled()) {
        rt::log::debug("SetTimeView ignored back uiEnabled false");
        return;
    }
    auto d = dispatcher();
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    tapped("Back");
    // The second tab leads back to the first, and only the first leaves the screen. Neither way
    // sends the chosen values.
    if (_currentTabIndex == DURATION_TAB)
        activateTab(TIME_TAB);
    else
        d->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void SetFrettleView::onOk() {
    if (!uiEnabled()) {
        rt::log::debug("SetTimeView ignored ok button uiEnabled false");
        return;
    }
    auto d = dispatcher();
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // Both panels are read before an event goes out. Note that getTime may turn the hour wheel by
    // twelve rows to match the am/pm wheel, so it is more than a plain read.
    Time start = _setTimeView->getTime();
    int duration = _setDurationView->getDuration();
    d->dispatchEvent(AppEvent(AppEvent::SET_FRETTLE,
                              EventData{{"frettle", start}, {"duration", duration}}, this));
    // Follows SET_FRETTLE so that the new period is announced before the move home is asked for.
    d->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void SetFrettleView::onViewDisplayed() {
    // The hidden panel gets the call as well, so its fade does not wait for its tab to be opened.
    _setDurationView->onViewDisplayed();
    _setTimeView->onViewDisplayed();
    AppView::onViewDisplayed();
}

void SetFrettleView::release() {
    if (released()) return;
    // Handlers go first because they point back into this view. The help labels are cleared while
    // _root can still find them, and the panels are released before their pointers and _root are
    // dropped.
    _presses.clear();
    if (_root) {
        _root->clearAccessible();
        for (const char* help : {"tab1Help", "tab2Help"}) _root->part(help)->clearAccessible();
    }
    destroyControls({_backButton, _okButton, _nextButton, _tabs[TIME_TAB], _tabs[DURATION_TAB]});
    _backButton.reset();
    _okButton.reset();
    _nextButton.reset();
    _tabs[TIME_TAB].reset();
    _tabs[DURATION_TAB].reset();
    if (_setTimeView) _setTimeView->release();
    if (_setDurationView) _setDurationView->release();
    _setTimeView.reset();
    _setDurationView.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
