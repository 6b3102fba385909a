/*
 * Builds the drop-down menu from a static table of entries, lays it out by constraints against the
 * stage, and turns the laid-out panel into a bitmap. The constructor connects listeners and adds
 * constraints; the first ADDED_TO_STAGE then draws the picture, lays invisible accessibility
 * shapes over it and hides the panel. A resize repeats the drawing and placing. Pointer clicks and
 * accessibility actions meet in choose(), which navigates, reports tracking and closes. One flag,
 * set on opening, tells afterClosed() whether the screen underneath has to be reported again.
 */
#include "src/view/menu/MenuView.h"

#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/render/Renderer.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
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

const std::vector<MenuView::Entry>& MenuView::entries() {
    // Built once and kept for the life of the program, so pointers to its elements, as entryAt()
    // returns and the record actions capture, stay valid. The order also drives the layout: each
    // row after the first hangs below the one before it.
    static const std::vector<Entry> table = {
        {"homeButton", "IconHome", "Home", AppEvent::NAV_HOME, "home", "Home"},
        {"setTimeButton", "IconTime", "Set Frettle", AppEvent::NAV_SET_TIME, "set-frettle",
         "Set Frettle"},
        {"historyButton", "IconHistory", "History", AppEvent::NAV_HISTORY, "history", "History"},
        {"settingsButton", "IconSettings", "Settings", AppEvent::NAV_SETTINGS, "settings",
         "Settings"},
        {"aboutButton", "IconInfo", "About Frettle", AppEvent::NAV_ABOUT, "about", "About"},
        {"helpButton", "IconHelp", "Emergency Help", AppEvent::NAV_HELP, "help", "Help"},
        {"creditsButton", "IconCredits", "Credits", AppEvent::NAV_CREDITS, "credits", "Credits"},
    };
    return table;
}

MenuView::MenuView(DispatcherPtr dispatcher)
    : DropDownPanelView(std::move(dispatcher), ASSET, "menuButton", "menuPanel",
                        {"headerBackground", "title"}, GATrackingId::MENU_SCREEN,
                        "ignored menu button click, ui disabled") {
    registerView(ViewList::MENU);
    _menuPanel = panelPart();
    _title = asset()->part("title");
    _title->setMouseEnabled(false);
    if (auto title = std::dynamic_pointer_cast<rt::DisplayContainer>(_title))
        title->setMouseChildren(false);
    auto shadow = _menuPanel->part("shadow");
    shadow->setMouseEnabled(false);
    if (auto s = std::dynamic_pointer_cast<rt::DisplayContainer>(shadow))
        s->setMouseChildren(false);

    for (const auto& entry : entries()) {
        auto part = _menuPanel->part<rt::DisplayContainer>(entry.part);
        auto icon = assets().create(entry.icon);
        icon->setPosition(ICON_AT, ICON_AT);
        part->addChild(icon);
        part->part<rt::TextField>("label.text")->setText(entry.label);
    }
    _panelClick =
        _menuPanel->connect(rt::PointerEvents::CLICK, [this](rt::Event& e) { onPanelClick(e); });
    std::string menuName = asset()->part<rt::TextField>("title.label")->text();
    makePanelAccessible(menuName, menuName);
    for (const auto& entry : entries()) {
        auto record = rt::Shape::create(entry.part + "Record");
        // The record carries the entry's label and press action but has no outline or parent yet;
        // placeEntryRecords() gives it both once the layout is known. Pointer clicks are left to
        // the panel's own handler.
        record->makeAccessible(rt::AccessibleRole::PushButton, entry.label)
            .addAction(Button::PRESS_ACTION, [this, chosen = &entry] { choose(chosen); });
        record->setMouseEnabled(false);
        _entryRecords.push_back(record);
    }

    addConstraints();
    // After the base has applied the constraints (it listens first).
    _placed = asset()->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The target test lets only the asset's own arrival through; disconnecting then makes this
        // a one-time step, with later size changes left to handleResize().
        if (e.target() != asset().get()) return;
        _placed.disconnect();
        onPlaced();
    });
}

MenuView::~MenuView() {
    if (!released()) MenuView::release();
}

void MenuView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto button = std::static_pointer_cast<rt::DisplayObject>(menuButton());
    const auto& header = headerBackground();
    auto bg = _menuPanel->part("bg");
    // Shares are of a 750-wide design: the button is 115 wide on a 750 stage and 57.5 on a 375
    // one.
    addConstraint({button, A::WIDTH, screen, A::WIDTH, Op::MULT, BUTTON_SHARE});
    addConstraint({_title, A::WIDTH, screen, A::WIDTH, Op::MULT, TITLE_SHARE});
    addConstraint({_title, A::LEFT, button, A::RIGHT, Op::PLUS, TITLE_GAP, Scale::SCALE_X});
    addConstraint({_title, A::CENTER_V, button, A::CENTER_V});
    addConstraint({_menuPanel->part("buttonBg"), A::WIDTH, screen, A::WIDTH});
    addConstraint({bg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    addConstraint(
        {bg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, HEADER_HEIGHT, Scale::SCALE_X, false});
    addConstraint({header, A::WIDTH, screen, A::WIDTH});
    for (const auto& entry : entries())
        addConstraint({_menuPanel->part(entry.part), A::WIDTH, screen, A::WIDTH});
    auto shadow = _menuPanel->part("shadow");
    addConstraint({shadow, A::WIDTH, screen, A::WIDTH});
    addConstraint({header, A::TOP, screen, A::TOP});
    const auto& table = entries();
    // Starts at 1 because the first entry has no row above it and gets no top constraint. Each
    // later row takes its top from its predecessor's bottom, so a row that grows pushes the rest
    // down.
    for (std::size_t i = 1; i < table.size(); ++i)
        addConstraint({_menuPanel->part(table[i].part), A::TOP, _menuPanel->part(table[i - 1].part),
                       A::BOTTOM});
    addConstraint({shadow, A::TOP, _menuPanel->part(table.back().part), A::BOTTOM});
    auto logo = _menuPanel->part("logoGroup");
    addConstraint({logo, A::WIDTH, screen, A::WIDTH});
    addConstraint({logo, A::BOTTOM, bg, A::BOTTOM});
    addCacheAsBitmapItems({_title, header});
}

void MenuView::onPlaced() {
    // The order matters: drawPicture() hides all the panel's children, so the records must be
    // placed after it, and being added last they lie above the picture. The panel itself is hidden
    // once everything has been drawn and measured.
    _placedOnce = true;
    drawPicture();
    placeEntryRecords();
    _menuPanel->setVisible(false);
}

void MenuView::removePicture() {
    if (!_picture) return;
    _menuPanel->removeChild(_picture.get());
    _picture.reset();
}

// The laid-out panel as one picture at the density it is shown at; the live entries stay
// (hidden) so that their boxes answer taps.
void MenuView::drawPicture() {
    removePicture();
    rt::Rect bounds = _menuPanel->contentBounds();
    double density = 1;
    if (auto* stage = _menuPanel->stage()) density = stage->contentScale();
    // Rounded down to whole pixels. A panel 375.5 by 600 at density 2 gives 751 by 1200 pixels,
    // and the bitmap's scale of 0.5 brings it back to 375.5 by 600.
    int width = static_cast<int>(std::floor(bounds.width * density));
    int height = static_cast<int>(std::floor(bounds.height * density));
    // An earlier picture left the children hidden, and a hidden child would be missing from the
    // snapshot. When the size is empty the method returns below with them visible and no picture.
    for (const auto& child : _menuPanel->children()) child->setVisible(true);
    if (width <= 0 || height <= 0) {
        rt::log::debug("MenuView has nothing to draw into its picture ({} x {})", width, height);
        return;
    }
    auto pixels = rt::snapshot(
        *_menuPanel,
        rt::Matrix::scaling(density, density) * rt::Matrix::translation(-bounds.x, -bounds.y),
        width, height);
    for (const auto& child : _menuPanel->children()) child->setVisible(false);
    _picture = rt::Bitmap::create(pixels, "panelPicture");
    _picture->setPosition(bounds.x, bounds.y);
    _picture->setScale(1 / density);
    _menuPanel->addChild(_picture);
}

void MenuView::handleResize(double, double) {
    // Without its picture (and the entries' records, laid out for the old size) the panel
    // measures its live parts only.
    removePicture();
    for (auto& record : _entryRecords) record->removeFromParent();
    relayout();
    // The entries have moved: the picture must show them where taps find them.
    if (_placedOnce) {
        drawPicture();
        placeEntryRecords();
    }
}

// An empty box over each entry, above the picture: it draws nothing but has the entry's place.
void MenuView::placeEntryRecords() {
    const auto& table = entries();
    for (std::size_t i = 0; i < table.size() && i < _entryRecords.size(); ++i) {
        auto part = _menuPanel->part(table[i].part);
        bool shown = part->visible();
        // Shown just for the measuring, then put back as found. The box is in panel coordinates,
        // the space the record is drawn in as the panel's child.
        part->setVisible(true);
        rt::Rect box = part->getBounds(_menuPanel.get());
        part->setVisible(shown);
        auto& record = _entryRecords[i];
        auto& g = record->graphics();
        g.clear();
        g.beginFill(0xFFFFFF, 0);
        g.drawRect(box.x, box.y, box.width, box.height);
        g.endFill();
        // The picture hides the panel's other children; these stay.
        record->setVisible(true);
        _menuPanel->addChild(record);
    }
}

void MenuView::afterOpened() {
    dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::MENU_SCREEN));
    _trackScreenOnClosed = true;
}

void MenuView::afterClosed() {
    // The flag is down when an entry was chosen and tracked: the user has moved on, so the screen
    // beneath is not reported as seen again. Closing without an entry leaves it up.
    if (!_trackScreenOnClosed) return;
    if (auto ga = currentGaId()) dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(*ga));
}

const MenuView::Entry* MenuView::entryAt(rt::Point screen) const {
    for (const auto& entry : entries()) {
        rt::Rect box = _menuPanel->part(entry.part)->getBounds(nullptr);
        if (box.contains(screen.x, screen.y)) return &entry;
    }
    return nullptr;
}

void MenuView::onPanelClick(rt::Event& event) {
    const auto& pointer = event.as<rt::PointerEvent>();
    choose(entryAt({pointer.stageX, pointer.stageY}));
}

// Null means a tap off every entry: it plays the sound and closes the menu but navigates nowhere.
// Choosing Settings sends NAV_SETTINGS, then Flurry parameters with destination "settings" and the
// origin id, then a Google Analytics event labelled "Settings". A null choice sends Flurry the
// origin alone and Google Analytics a close event under the screen beneath. When that screen has
// no id for a service, the service gets no event here.
void MenuView::choose(const Entry* chosen) {
    if (!uiEnabled()) {
        rt::log::debug("MenuView ignored navigation click uiEnabled false");
        return;
    }
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // Asked before navigation replaces the screen the menu was opened over.
    auto flurry = currentFlurryId();
    auto ga = currentGaId();
    if (chosen) d.dispatchEvent(AppEvent(chosen->event, nullptr, this));
    if (flurry) {
        TrackingParams params;
        if (chosen) params[FLURRY_DESTINATION] = chosen->destination;
        params[FLURRY_ORIGIN] = *flurry;
        d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::MENU, params));
    }
    if (ga) {
        if (chosen) {
            d.dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::MENU_SCREEN,
                                                    .action = GA_TAPPED,
                                                    .label = chosen->gaLabel}));
            _trackScreenOnClosed = false;
        } else {
            d.dispatchEvent(TrackingEvent::gaEvent(
                {.category = *ga, .action = GA_CLOSE, .label = GATrackingId::MENU_SCREEN}));
        }
    }
    close();
}

void MenuView::release() {
    // The handlers that capture this go first, then the records' actions, which capture it too.
    // The base class is released last, after this class has dropped its own references.
    _panelClick.disconnect();
    _placed.disconnect();
    _picture.reset();
    for (auto& record : _entryRecords) {
        record->clearAccessible();
        record->removeFromParent();
    }
    _entryRecords.clear();
    _menuPanel.reset();
    _title.reset();
    DropDownPanelView::release();
}

}  // namespace frettle
