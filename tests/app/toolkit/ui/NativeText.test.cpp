/*
 * Checks that NativeText, a display item wrapped around a native text field, keeps that field in
 * step with itself. Position, width, font size, border and visibility set on the wrapper must show
 * up in the field's view port and state, even when the caller holds the wrapper as a plain display
 * object or dispatcher. Nothing is laid out until the wrapper is on the screen, and taking it off
 * disposes of the field. Freezing swaps the live field for a bitmap of it and unfreezing swaps it
 * back. Listeners for field events are passed on to the field, while others stay on the wrapper.
 */
#include "src/toolkit/ui/textInput/NativeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/layout/Constraint.h"

using namespace frettle;

namespace {

// A screen's root at the origin with one wrapper on it.
class NativeTextTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so host and screen exist here although they
    // are declared further down. The screen stays at the origin, which makes a wrapper's x and y
    // equal to stage coordinates.
    NativeTextTest() { host.stage().addChild(screen); }

    // Sets font, border and width before adding to the screen, so the first layout already uses
    // the final values. The position is left at the origin for the test to change.
    NativeTextPtr placed(unsigned lines, double fontSize, unsigned border = 0, double width = 600) {
        auto t = NativeText::create(lines);
        t->setFontFamily("sans-serif-thin");
        t->setFontSize(fontSize);
        t->setBorderThickness(border);
        t->setWidth(width);
        screen->addChild(t);
        return t;
    }

    // Counts the wrapper's direct children only. Freezing adds one bitmap there, so the result is
    // 0 when live and 1 when frozen.
    int pictureCount(const NativeText& t) const {
        int n = 0;
        for (const auto& c : t.children())
            if (std::dynamic_pointer_cast<rt::Bitmap>(c)) ++n;
        return n;
    }

    rt::HeadlessHost host;
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("screen");
};

TEST_F(NativeTextTest, ViewPortAndBoxFollowTheFontsLineHeight) {
    // Roboto's line is 1.171875 em; the view port rounds, the box drops the fraction.
    struct Case {
        unsigned lines;
        double fontSize;
        unsigned border;
        double lineHeight;
        double viewPortHeight;  // (h + (h - size)) * lines
        unsigned box;           // h * lines + 2 * border + 4
    };
    // Worked through for the first row: the line height is 37.5, so the view port is (37.5 + 5.5)
    // * 2 = 86 and the box is 75 + 0 + 4 = 79. The last row has one line and a border of 4: the
    // view port is 43, untouched by the border, and the box is 37.5 + 8 + 4 = 49.5, kept as 49.
    const Case cases[] = {
        {2, 32, 0, 37.5, 86, 79},    {2, 64, 0, 75, 172, 154},
        {2, 24, 0, 28.125, 65, 60},  // 64.5 rounds up; 60.25 drops to 60
        {2, 12, 0, 14.0625, 32, 32}, {1, 32, 4, 37.5, 43, 49},
    };
    for (const auto& c : cases) {
        auto t = placed(c.lines, c.fontSize, c.border);
        EXPECT_DOUBLE_EQ(t->lineHeight(), c.lineHeight) << c.fontSize;
        EXPECT_DOUBLE_EQ(t->getViewPortRectangle().height, c.viewPortHeight) << c.fontSize;
        // The field must hold the very rectangle the wrapper computes; a difference would put the
        // live text somewhere else than the wrapper reports.
        EXPECT_EQ(t->nativeField()->viewPort(), t->getViewPortRectangle()) << c.fontSize;
        EXPECT_EQ(t->height(), c.box) << c.fontSize;
        EXPECT_EQ(t->multiline(), c.lines > 1);
        t->removeFromParent();
    }
}

TEST_F(NativeTextTest, BorderMovesTheViewPortInsideIt) {
    auto t = placed(2, 32, 4, 600);
    t->setPosition(30, 50);
    rt::Rect vp = t->nativeField()->viewPort();
    // The left and top edges move in by one border: 30 + 4 and 50 + 4. The width loses more than
    // two borders, 10 pixels for a border of 4.
    EXPECT_EQ(vp.x, 34);
    EXPECT_EQ(vp.y, 54);
    EXPECT_EQ(vp.width, 590);
    EXPECT_FALSE(t->graphics().empty()) << "a border is drawn";
    t->setBorderThickness(0);
    EXPECT_TRUE(t->graphics().empty()) << "no border, nothing drawn";
    EXPECT_EQ(t->nativeField()->viewPort().width, 600);
    // Each edge is rounded to a whole pixel.
    t->setBorderThickness(3);
    t->setPosition(10.4, 20.6);
    // Left is 10.4 + 3 = 13.4, rounded to 13, and top is 23.6, rounded to 24. Taking 2.5 borders
    // off the width fits both expected widths: 600 - 10 = 590 above, and here 592.5, which puts
    // the right edge at 605.9, rounded to 606, and 606 - 13 = 593.
    EXPECT_EQ(t->nativeField()->viewPort(), (rt::Rect{13, 24, 593, 86}));
}

TEST_F(NativeTextTest, WidthKeepsWholePixelsAndRefusesNonsense) {
    auto t = placed(2, 32);
    struct Case {
        double set;
        unsigned stored;
    };
    // A fraction is cut off, not rounded, so 0.9 becomes 0, which is a valid width. A negative
    // number and NaN are refused and leave the old value.
    for (const Case& c : {Case{300.7, 300}, Case{0.9, 0}, Case{600, 600}, Case{-5, 600},
                          Case{std::numeric_limits<double>::quiet_NaN(), 600}}) {
        // Resets the width first, so that 600 after -5 or NaN shows that the earlier value was
        // kept and not one left by another case.
        t->setWidth(600);
        t->setWidth(c.set);
        EXPECT_EQ(t->width(), c.stored) << c.set;
        EXPECT_EQ(t->nativeField()->viewPort().width, c.stored) << c.set;
    }
    unsigned h = t->height();
    // The height follows from lines, font size and border, so a value set from outside is ignored.
    t->setHeight(500);
    EXPECT_EQ(t->height(), h) << "the height is computed, not set";
}

TEST_F(NativeTextTest, MovingAndFontSizeRenderTheViewPort) {
    auto t = placed(2, 32);
    // Each setter is checked right after its call, because each must update the field by itself
    // without waiting for another change.
    t->setX(40);
    EXPECT_EQ(t->nativeField()->viewPort().x, 40);
    t->setY(120);
    EXPECT_EQ(t->nativeField()->viewPort().y, 120);
    t->setFontSize(64);
    EXPECT_EQ(t->nativeField()->viewPort().height, 172);
    EXPECT_EQ(t->height(), 154u);
}

TEST_F(NativeTextTest, ValuesSetOffTheScreenTakeEffectWhenPlaced) {
    auto t = NativeText::create(2);
    t->setFontSize(32);
    t->setWidth(400);
    t->setPosition(25, 75);
    // The values are stored but not applied yet: the view port is empty and the height 0 until
    // addChild, which then lays out everything in one go.
    EXPECT_TRUE(t->nativeField()->viewPort().isEmpty()) << "nothing renders off the screen";
    EXPECT_EQ(t->height(), 0u);
    EXPECT_FALSE(t->nativeField()->attached());
    screen->addChild(t);
    EXPECT_TRUE(t->nativeField()->attached());
    EXPECT_EQ(t->nativeField()->viewPort(), (rt::Rect{25, 75, 400, 86}));
    EXPECT_EQ(t->height(), 79u);
}

TEST_F(NativeTextTest, FreezingTwiceLeavesOnePicture) {
    auto t = placed(2, 32);
    t->setPosition(20, 100);
    t->setText("Exams");
    t->freeze();
    ASSERT_EQ(pictureCount(*t), 1);
    // A weak pointer watches the pixels without keeping them alive; a shared one would make the
    // expiry check below fail.
    std::weak_ptr<rt::BitmapData> first = t->snapshotBitmap()->bitmapData();
    t->freeze();
    EXPECT_EQ(pictureCount(*t), 1);
    EXPECT_TRUE(first.expired()) << "the earlier pixel store is freed";
    EXPECT_TRUE(t->frozen());
    EXPECT_FALSE(t->nativeField()->visible());

    rt::Rect vp = t->getViewPortRectangle();
    const auto& pic = t->snapshotBitmap();
    // The view port is in stage coordinates, while the picture is a child of the wrapper.
    // Subtracting the wrapper's position puts the picture exactly where the field was.
    EXPECT_EQ(pic->x(), vp.x - t->x());
    EXPECT_EQ(pic->y(), vp.y - t->y());
    EXPECT_EQ(pic->bitmapData()->width(), 600);
    EXPECT_EQ(pic->bitmapData()->height(), 86);

    t->unfreeze();
    EXPECT_EQ(pictureCount(*t), 0);
    EXPECT_TRUE(t->nativeField()->visible());
    EXPECT_FALSE(t->frozen());
    t->unfreeze();  // not frozen: nothing happens
    EXPECT_TRUE(t->nativeField()->visible());
    EXPECT_EQ(pictureCount(*t), 0);
}

// Pixels at least half covered by the blue ink, on clear or on white.
int bluePixels(const rt::BitmapData& pic) {
    int n = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            std::uint32_t p = pic.getPixel32(x, y);
            int a = int(p >> 24), r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
            // Pure ink has red 0 and blue 206. Half ink on white gives about 128 and 231, a
            // difference of 103, which just passes, while white itself gives 0. The alpha test
            // leaves out faint edge pixels on a clear background.
            if (a >= 0x80 && b - r > 100) ++n;
        }
    return n;
}

TEST_F(NativeTextTest, SnapshotHoldsTheTextOnClearWhite) {
    auto t = placed(2, 32);
    t->setColor(0x0072CE);
    t->setText("Worry");
    rt::BitmapDataPtr pic = t->getSnapShot();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 600);
    EXPECT_EQ(pic->height(), 86);
    EXPECT_GT(bluePixels(*pic), 20) << "the letters are in the picture";
    // The point (590, 80) is near the bottom right corner of the 600 by 86 picture, far from a
    // short word at its start.
    EXPECT_EQ(pic->getPixel32(590, 80) >> 24, 0u) << "transparent where nothing is drawn";

    // A border's fill lies under the text, not over it.
    t->setBorderThickness(2);
    pic = t->getSnapShot();
    EXPECT_GT(bluePixels(*pic), 20);
    // The border brings an opaque white fill, so a point without letters that was clear before is
    // now solid.
    EXPECT_EQ(pic->getPixel32(500, 40), 0xFFFFFFFFu) << "the background";
}

TEST_F(NativeTextTest, VisibleReachesTheNativeField) {
    auto t = placed(2, 32);
    t->setVisible(false);
    EXPECT_FALSE(t->visible());
    EXPECT_FALSE(t->nativeField()->visible());
    EXPECT_FALSE(t->nativeField()->shown());
    t->setVisible(true);
    EXPECT_TRUE(t->nativeField()->visible());
    // While frozen the picture stands for the field; showing the wrapper does not bring the
    // live field back over it.
    t->freeze();
    // Hiding and showing ends with the wrapper visible, yet the field has to stay hidden or it
    // would lie over its own picture. Only unfreeze brings it back.
    t->setVisible(false);
    t->setVisible(true);
    EXPECT_FALSE(t->nativeField()->visible());
    t->unfreeze();
    EXPECT_TRUE(t->nativeField()->visible());
}

TEST_F(NativeTextTest, FieldEventsGoToTheNativeFieldOthersStayOnTheWrapper) {
    auto t = placed(2, 32, 4);
    int changes = 0, presses = 0;
    // Both connections are kept in variables, since a listener ends with its connection.
    auto onChange = t->connect(rt::TextInputEvents::CHANGE, [&](rt::Event&) { ++changes; });
    auto onPress = t->connect(rt::PointerEvents::DOWN, [&](rt::Event&) { ++presses; });
    EXPECT_EQ(t->nativeField()->listenerCount(rt::TextInputEvents::CHANGE), 1u);
    EXPECT_EQ(t->nativeField()->listenerCount(rt::PointerEvents::DOWN), 0u);
    EXPECT_TRUE(t->hasEventListener(rt::PointerEvents::DOWN));

    // Typed text goes to the focused field, so focus comes first. Each character reports one
    // change, which makes "ok" count 2.
    t->assignFocus();
    host.typeText("ok");
    EXPECT_EQ(changes, 2);
    // The border ring lies outside the view port: a press there is the wrapper's.
    host.tap(t->x() + 1, t->y() + 20);
    EXPECT_EQ(presses, 1);

    // All eight kinds, connected through the wrapper and gone with the connection.
    const std::string* types[] = {&rt::TextInputEvents::CHANGE,
                                  &rt::TextInputEvents::FOCUS_IN,
                                  &rt::TextInputEvents::FOCUS_OUT,
                                  &rt::TextInputEvents::KEY_DOWN,
                                  &rt::TextInputEvents::KEY_UP,
                                  &rt::TextInputEvents::SOFT_KEYBOARD_ACTIVATE,
                                  &rt::TextInputEvents::SOFT_KEYBOARD_ACTIVATING,
                                  &rt::TextInputEvents::SOFT_KEYBOARD_DEACTIVATE};
    for (const std::string* type : types) {
        // Measured afresh for each type, because CHANGE already has the listener connected above
        // and the others need not start at the same number.
        std::size_t before = t->nativeField()->listenerCount(*type);
        {
            // Lives only inside this inner block. Its end disconnects the listener, and the check
            // after the block expects the count to be back at before.
            rt::Connection c = t->connect(*type, [](rt::Event&) {});
            EXPECT_EQ(t->nativeField()->listenerCount(*type), before + 1) << *type;
            // Counted through the plain display item, it is the same listener.
            EXPECT_EQ(t->rt::DisplayContainer::listenerCount(*type), before + 1) << *type;
        }
        EXPECT_EQ(t->nativeField()->listenerCount(*type), before) << *type << " ends with it";
    }
    EXPECT_FALSE(NativeText::forwardsToNativeField(rt::PointerEvents::CLICK));
}

// Whoever moves, shows or listens to the wrapper holds it as a plain display item: a constraint,
// a tween, a parent's code. The field follows all the same.
using NativeTextAsPlainItem = NativeTextTest;

TEST_F(NativeTextAsPlainItem, AConstraintMovesTheField) {
    auto t = placed(2, 32);
    t->setPosition(10, 20);
    rt::DisplayObjectPtr plain = t;
    auto guide = rt::DisplayContainer::create("guide");
    // The guide gets a drawing so that it has bounds with a left edge for the constraint to read;
    // x = 100 places that edge at 100.
    guide->graphics().beginFill(0x000000);
    guide->graphics().drawRect(0, 0, 10, 10);
    guide->graphics().endFill();
    guide->setX(100);
    screen->addChild(guide);
    Constraint(plain, LayoutAttribute::LEFT, guide, LayoutAttribute::LEFT).apply();
    EXPECT_EQ(t->x(), 100);
    EXPECT_EQ(t->nativeField()->viewPort().x, 100);
    // A width set through the plain item is the field's width, not a scale.
    plain->setWidth(300.7);
    EXPECT_EQ(t->width(), 300u);
    EXPECT_EQ(t->scaleX(), 1);
    EXPECT_EQ(t->nativeField()->viewPort().width, 300);
}

TEST_F(NativeTextAsPlainItem, ATweenWhileFrozenBringsTheFieldBackWhereTheWrapperIs) {
    auto t = placed(2, 32);
    t->setPosition(10, 20);
    // Frozen first, so the field is hidden for the whole move. What matters is that unfreeze
    // places it by the wrapper's present position and not by the one it had when frozen.
    t->freeze();
    rt::Tween::to(rt::DisplayObjectPtr(t), 0.5, {rt::Prop::y(400)});
    // Advances 1000 ms, past the end of the half-second tween, so y has reached its final value.
    host.advance(1000);
    EXPECT_EQ(t->y(), 400);
    t->unfreeze();
    EXPECT_TRUE(t->nativeField()->visible());
    EXPECT_EQ(t->nativeField()->viewPort().y, 400);
    EXPECT_EQ(t->nativeField()->viewPort(), t->getViewPortRectangle());
}

TEST_F(NativeTextAsPlainItem, HidingThePlainItemHidesTheField) {
    auto t = placed(2, 32);
    rt::DisplayObject& plain = *t;
    plain.setVisible(false);
    EXPECT_FALSE(t->nativeField()->visible());
    plain.setVisible(true);
    EXPECT_TRUE(t->nativeField()->visible());
    // Fading autoAlpha to 0 ends by making the item invisible, and that change has to reach the
    // field as a direct setVisible does.
    rt::Tween::to(rt::DisplayObjectPtr(t), 0.2, {rt::Prop::autoAlpha(0)});
    host.advance(500);
    EXPECT_FALSE(t->nativeField()->visible());
}

TEST_F(NativeTextAsPlainItem, ListenersAddedThroughThePlainDispatcherHearTheField) {
    auto t = placed(1, 32);
    rt::EventDispatcher& plain = *t;
    int connected = 0, byId = 0, keyed = 0;
    rt::Connection c = plain.connect(rt::TextInputEvents::CHANGE, [&](rt::Event&) { ++connected; });
    // Only the address of this variable is used: it is the key under which removeListenersOf later
    // finds the listeners.
    int owner = 0;
    rt::ListenerId id = plain.addEventListener(
        rt::TextInputEvents::CHANGE, [&](rt::Event&) { ++byId; }, &owner);
    struct Counter {
        int* n;
        void onChange(rt::Event&) { ++*n; }
    } counter{&keyed};
    plain.addEventListener(rt::TextInputEvents::CHANGE, &counter, &Counter::onChange);
    // The same method again is the same listener.
    plain.addEventListener(rt::TextInputEvents::CHANGE, &counter, &Counter::onChange);
    EXPECT_TRUE(plain.hasEventListener(rt::TextInputEvents::CHANGE));
    // Four registrations were made, but the repeated method counts once: one connection, one by id
    // and one keyed by object and method.
    EXPECT_EQ(t->nativeField()->listenerCount(rt::TextInputEvents::CHANGE), 3u);

    t->assignFocus();
    host.typeText("a");
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(byId, 1);
    EXPECT_EQ(keyed, 1);

    EXPECT_TRUE(plain.removeEventListener(id));
    EXPECT_TRUE(
        plain.removeEventListener(rt::TextInputEvents::CHANGE, &counter, &Counter::onChange));
    // Two of the three listeners are gone, so only connected goes up, from 1 to 2. This shows that
    // removal through the plain dispatcher reaches the field as well.
    host.typeText("b");
    EXPECT_EQ(connected, 2);
    EXPECT_EQ(byId, 1);
    EXPECT_EQ(keyed, 1);
    plain.addEventListener(
        rt::TextInputEvents::CHANGE, [&](rt::Event&) { ++byId; }, &owner);
    // Takes out the listener just added for this owner and leaves the connection alone, so "c"
    // raises connected to 3 and byId stays at 1.
    plain.removeListenersOf(&owner);
    host.typeText("c");
    EXPECT_EQ(byId, 1);
    EXPECT_EQ(connected, 3);
}

TEST_F(NativeTextTest, AFieldListenerDroppedWhileTheFieldReportsIsNotCalledAgain) {
    auto t = placed(1, 32);
    int changes = 0;
    // Declared before it is assigned, because the listener captures it by reference to cut its own
    // connection during the call.
    rt::Connection c;
    c = t->connect(rt::TextInputEvents::CHANGE, [&](rt::Event&) {
        ++changes;
        c.disconnect();
    });
    t->assignFocus();
    host.typeText("a");
    // The listener removed itself during the first character, so this second change must not reach
    // it.
    host.typeText("b");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(c.connected());
}

TEST_F(NativeTextTest, FocusAndSelectionPassThrough) {
    auto t = placed(2, 32);
    t->setText("Money worries");
    t->assignFocus();
    EXPECT_TRUE(t->nativeField()->focused());
    // "Money " takes up indexes 0 to 5, so 6 is the start of "worries" and 13, the length of the
    // text, is the position just after its last letter.
    t->selectRange(6, 13);
    EXPECT_EQ(t->selectionAnchorIndex(), 6u);
    EXPECT_EQ(t->selectionActiveIndex(), 13u);
    t->setAutoCapitalize(rt::AutoCapitalize::Sentence);
    t->setMaxChars(40);
    t->setRestrict(std::string("a-zA-Z "));
    t->setTextAlign(rt::TextAlign::Center);
    t->setColor(0x0072CE);
    EXPECT_EQ(t->nativeField()->autoCapitalize(), rt::AutoCapitalize::Sentence);
    EXPECT_EQ(t->nativeField()->maxChars(), 40u);
    EXPECT_EQ(t->nativeField()->restrict(), std::optional<std::string>("a-zA-Z "));
    EXPECT_EQ(t->nativeField()->textAlign(), rt::TextAlign::Center);
    EXPECT_EQ(t->nativeField()->color(), 0x0072CEu);
}

TEST_F(NativeTextTest, TakenOffTheScreenTheFieldIsDisposedOf) {
    auto t = placed(2, 32);
    t->assignFocus();
    auto& service = host.runtime().textInput();
    // Makes sure that the field was registered before removal; otherwise the empty list below
    // would prove nothing.
    ASSERT_EQ(service.fields().size(), 1u);
    t->removeFromParent();
    EXPECT_TRUE(t->nativeField()->disposed());
    EXPECT_TRUE(service.fields().empty());
    EXPECT_EQ(service.focusedField(), nullptr);
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u) << "no caret blinks for a gone field";
}

TEST_F(NativeTextTest, ReleaseFreesThePictureAndSilencesTheField) {
    auto t = placed(2, 32);
    int changes = 0;
    // This connection outlives the release, yet the field must have no listeners left by then, so
    // release has to remove them itself.
    auto onChange = t->connect(rt::TextInputEvents::CHANGE, [&](rt::Event&) { ++changes; });
    // Frozen before the release, so that there is a picture to free.
    t->freeze();
    std::weak_ptr<rt::BitmapData> store = t->snapshotBitmap()->bitmapData();
    t->release();
    EXPECT_TRUE(t->released());
    EXPECT_TRUE(store.expired());
    EXPECT_EQ(pictureCount(*t), 0);
    EXPECT_TRUE(t->nativeField()->disposed());
    EXPECT_FALSE(t->nativeField()->visible());
    EXPECT_EQ(t->nativeField()->listenerCount(rt::TextInputEvents::CHANGE), 0u);
    // Whatever the owner does afterwards stays harmless.
    t->release();
    t->setWidth(100);
    t->freeze();
    t->unfreeze();
    t->assignFocus();
    // Returns false because no field takes the text: assignFocus on a released wrapper gives focus
    // to nothing.
    EXPECT_FALSE(host.typeText("x"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(pictureCount(*t), 0);
}

TEST_F(NativeTextTest, AWrapperWithoutLinesIsOneLineHigh) {
    // Has to exist before create, since the message is logged while the wrapper is being made.
    rt::log::Capture capture;
    auto t = NativeText::create(0);
    // Zero lines would make both height formulas lose their text part, so the count is raised to 1
    // and the wrapper is treated as a single-line one.
    EXPECT_EQ(t->numberOfLines(), 1u);
    EXPECT_FALSE(t->multiline());
    EXPECT_TRUE(capture.contains("0 lines"));
}

}  // namespace
