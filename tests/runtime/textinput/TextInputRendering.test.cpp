/*
 * Draws text fields through a headless host and judges them by the pixels. The fixture attaches a
 * field with red text and then fills the display list with green, so red in a picture shows the
 * field on top and green shows that it drew nothing there. A test changes the field, renders and
 * reads the picture; blinking is driven by advancing the host's clock. The last test leaves the
 * fixture and draws a styled field on a sheet at double density.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"
#include "tests/support/PixelTesting.h"

using namespace rt;

namespace {

constexpr std::uint32_t COVER_GREEN = 0x00FF00;
constexpr std::uint32_t FIELD_RED = 0xFF0000;

// A green screen with a red-text field over it; the green is added last, so it is on top of
// everything in the display list.
class FieldPixels : public ::testing::Test {
protected:
    explicit FieldPixels(double contentScale = 1.0) : host(375, 667, contentScale) {
        field->setFontFamily("Roboto");
        field->setFontWeight(FontWeight::Bold);
        field->setFontSize(40);
        field->setColor(FIELD_RED);
        field->setViewPort(VIEW);
        field->attach(host.runtime().textInput());
        auto cover = Shape::create("cover");
        cover->graphics().beginFill(COVER_GREEN);
        cover->graphics().drawRect(0, 0, 375, 667);
        host.stage().addChild(cover);
    }

    // Pixels of the area that are mostly red.
    int redPixels(const BitmapData& bd, const Rect& area) {
        // The area is in stage units and the picture in pixels, so its bounds are scaled first.
        double s = host.stage().contentScale();
        int n = 0;
        for (int y = int(area.y * s); y < int(area.bottom() * s); ++y)
            for (int x = int(area.x * s); x < int(area.right() * s); ++x) {
                std::uint32_t p = bd.getPixel32(x, y);
                // An edge pixel that mixes red and green evenly has about 128 of each and is not
                // counted, so the total stands for solid strokes.
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60) ++n;
            }
        return n;
    }

    static constexpr Rect VIEW{40, 100, 300, 104};
    // Declared before the field, so that the fixture lets go of the field before the host it is
    // attached to is destroyed.
    HeadlessHost host;
    NativeTextFieldPtr field = NativeTextField::create(TextInputLines::Multi);
};

TEST_F(FieldPixels, FieldsFloatAboveTheDisplayList) {
    field->setText("MMMM");
    const BitmapData& shot = host.render();
    rt::pixeltest::keepPicture(shot, "textinput-above");
    EXPECT_GT(redPixels(shot, VIEW), 400) << "the text shows over the green cover";
    EXPECT_PIXEL(shot, 20, 50, 0xFF000000u | COVER_GREEN);
    // This point is inside the view, which spans 40 to 340 across and 100 to 204 down, but away
    // from the letters.
    EXPECT_PIXEL(shot, 300, 190, 0xFF000000u | COVER_GREEN) << "no background of its own";
    EXPECT_EQ(redPixels(shot, {0, 0, 375, 100}), 0);
}

TEST_F(FieldPixels, CaretBlinksOnScreen) {
    field->assignFocus();
    // Empty text: the caret stands in the left gutter, the height of a line.
    int x = int(VIEW.x + TextInputLayout::GUTTER), y = int(VIEW.y + 20);
    // The caret shows as soon as the field has focus, is gone after one BLINK_MS and is back after
    // the second.
    const BitmapData& on = host.render();
    EXPECT_PIXEL(on, x, y, 0xFF000000u | FIELD_RED);
    host.advance(NativeTextField::BLINK_MS);
    const BitmapData& off = host.render();
    EXPECT_PIXEL(off, x, y, 0xFF000000u | COVER_GREEN);
    host.advance(NativeTextField::BLINK_MS);
    EXPECT_PIXEL(host.render(), x, y, 0xFF000000u | FIELD_RED);
}

TEST_F(FieldPixels, SelectionIsTheTextColourFaintly) {
    field->setText("MMMM");
    field->selectRange(0, 4);
    const BitmapData& shot = host.render();
    // Just below the line's top, above the capitals: only the highlight is there.
    int y = int(VIEW.y + TextInputLayout::GUTTER + 3);
    // A quarter of the text's red over the green: 255 / 4 is about 0x40 and the remaining three
    // quarters about 0xBF. Each channel may be off by a little.
    EXPECT_TRUE(rt::pixeltest::colorNear(shot.getPixel32(int(VIEW.x + 20), y), 0xFF40BF00u, 3));
    field->selectRange(0, 0);
    EXPECT_PIXEL(host.render(), int(VIEW.x + 20), y, 0xFF000000u | COVER_GREEN);
}

TEST_F(FieldPixels, HiddenAndDisposedFieldsLeaveNoTrace) {
    field->setText("MMMM");
    // Checked first, since finding no red later means something only if there was red before.
    ASSERT_GT(redPixels(host.render(), VIEW), 400);
    field->setVisible(false);
    EXPECT_EQ(redPixels(host.render(), VIEW), 0);
    field->setVisible(true);
    ASSERT_GT(redPixels(host.render(), VIEW), 400);
    field->dispose();
    EXPECT_EQ(redPixels(host.render(), VIEW), 0);
}

TEST_F(FieldPixels, MovingTheViewPortRedrawsBothPlaces) {
    field->setText("MMMM");
    // Puts the text at the old place, so that the next render has something to clear. The two
    // areas do not overlap: one ends at 204 and the other begins at 400.
    host.render();
    field->setViewPort({40, 400, 300, 104});
    const BitmapData& shot = host.render();
    EXPECT_EQ(redPixels(shot, VIEW), 0);
    EXPECT_GT(redPixels(shot, {40, 400, 300, 104}), 400);
}

TEST_F(FieldPixels, ItsPictureHasTheTextButNoCaret) {
    field->assignFocus();
    auto empty = BitmapData::create(300, 104);
    field->drawViewPortToBitmapData(*empty);
    // The bitmap starts at the view's corner, so this is the very spot where the blinking test
    // finds the caret. Zero is a fully transparent pixel.
    EXPECT_EQ(empty->getPixel32(int(TextInputLayout::GUTTER), 20), 0u) << "no caret in a picture";
    field->setText("MMMM");
    auto pic = BitmapData::create(300, 104);
    field->drawViewPortToBitmapData(*pic);
    int red = 0;
    for (int y = 0; y < 104; ++y)
        for (int x = 0; x < 300; ++x)
            if (pic->getPixel32(x, y) == 0xFFFF0000u) ++red;
    EXPECT_GT(red, 400);
}

class FieldPixelsHiDpi : public FieldPixels {
protected:
    FieldPixelsHiDpi() : FieldPixels(2.0) {}
};

TEST_F(FieldPixelsHiDpi, DrawsAtTheScreensDensity) {
    field->setText("MMMM");
    const BitmapData& shot = host.render();
    ASSERT_EQ(shot.width(), 750);
    // At scale 2 each stage unit covers 2 x 2 pixels, so the same text has four times as many.
    EXPECT_GT(redPixels(shot, VIEW), 4 * 400);
    EXPECT_EQ(redPixels(shot, {0, 0, 375, 100}), 0);
}

// A two-line worry being written on a sheet: a selection, the caret at its active end.
TEST(TextInputScreenshot, TwoLineFieldWithSelectionAndCaret) {
    HeadlessHost host(375, 667, 2.0);
    auto sheet = Shape::create("sheet");
    sheet->graphics().beginFill(0xD9DCE0);
    sheet->graphics().drawRoundRect(14, 64, 351, 300, 12);
    sheet->graphics().beginFill(0xFFFFFF);
    sheet->graphics().drawRoundRect(12, 60, 351, 300, 12);
    host.stage().addChild(sheet);
    auto field = NativeTextField::create(TextInputLines::Multi);
    field->setFontFamily("sans-serif-thin");
    field->setFontSize(24);
    field->setColor(0x0072CE);
    field->setAutoCapitalize(AutoCapitalize::Sentence);
    field->setViewPort({28, 80, 320, 65});
    field->attach(host.runtime().textInput());
    field->assignFocus();
    host.typeText("i keep thinking about the exam. what if i forget");
    // Goes to the start of "forget". The next two keys extend the selection over "i " and then "if
    // ", so the caret ends at the left of "if i ".
    host.key(EditKeys::LEFT, KeyMod::Ctrl);
    host.key(EditKeys::LEFT, KeyMod::Ctrl | KeyMod::Shift);
    host.key(EditKeys::LEFT, KeyMod::Ctrl | KeyMod::Shift);
    EXPECT_EQ(field->model().selectedText(), "if i ");
    EXPECT_TRUE(field->caretVisible());
    const BitmapData& shot = host.render();
    rt::pixeltest::keepPicture(shot, "textinput-two-lines");
    // The highlight (blue over white) lies under "what if".
    Rect caret = field->caretStageRect();
    // Doubled to get pixels at density 2. The caret is the left end of the selection, so 20 units
    // to its right is within the highlight.
    int hx = int((caret.x + 20) * 2), hy = int((caret.y + 3) * 2);
    // At the quarter strength seen above, 0x0072CE over white gives a red of about 191 and a blue
    // of about 243, which both checks accept.
    std::uint32_t p = shot.getPixel32(hx, hy);
    EXPECT_LT((p >> 16) & 0xFF, 0xF0u) << "highlighted, not plain white";
    EXPECT_GT(p & 0xFF, (p >> 16) & 0xFF);
}

}  // namespace
