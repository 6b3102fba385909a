/*
 * Checks how a text field measures, wraps, sizes and paints text by comparing fields with one
 * another, since exact pixel widths depend on the font faces. Tests build a field through one
 * small helper, change it through setters and then read widths, heights and line counts, so a
 * getter must reflect the setters that ran before it. Questions about glyphs, cut points and
 * ellipsis go through the field's layout, in places down to Pango itself. Tests that expect a log
 * message open the capture before they make the call that should cause it.
 */
#include "runtime/display/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <pango/pango.h>

#include "runtime/display/Stage.h"
#include "runtime/text/TextLayout.h"
#include "runtime/util/Log.h"

using namespace rt;

namespace {

// Sets nothing but size and text, so tests start from the defaults of a new field: one line and no
// wrapping.
TextFieldPtr field(const std::string& text, double size = 30) {
    auto t = TextField::create();
    t->setFontSize(size);
    t->setText(text);
    return t;
}

TEST(TextMeasure, WidthGrowsWithTheText) {
    // Starts below zero so that the empty text, whose width is 0, still passes the strict
    // comparison.
    double last = -1;
    for (const char* s : {"", "W", "Wo", "Worry", "Worry less", "Worry less, live more"}) {
        auto t = field(s);
        EXPECT_GT(t->textWidth(), last) << s;
        last = t->textWidth();
        EXPECT_EQ(t->numLines(), 1) << s;
    }
    // The width is that of the text alone: if the gutters were counted, an empty field would not
    // measure 0.
    EXPECT_DOUBLE_EQ(field("")->textWidth(), 0);
}

TEST(TextMeasure, HeightFollowsTheFontSize) {
    auto small = field("Hello", 20), big = field("Hello", 40);
    // A line covers the room above and below the baseline, so it is taller than the nominal font
    // size.
    EXPECT_GT(small->textHeight(), 20);
    EXPECT_NEAR(big->textHeight(), 2 * small->textHeight(), 1);
    EXPECT_NEAR(big->textWidth(), 2 * small->textWidth(), 0.5);  // unhinted: width scales linearly
}

TEST(TextMeasure, WordWrapAddsLinesAtTheBoxWidth) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    auto t = field(words, 24);
    t->setMultiline(true);
    t->setBoxSize(200, 400);
    // The text is far wider than 200 here, so a single line shows that a box size alone does not
    // break lines.
    EXPECT_EQ(t->numLines(), 1);  // no wrapping asked for
    t->setWordWrap(true);
    int wrapped = t->numLines();
    EXPECT_GT(wrapped, 1);
    // Lines break at the inner width: the gutter is taken off once on the left and once on the
    // right.
    EXPECT_LE(t->textWidth(), 200 - 2 * TextField::GUTTER);
    t->setText(words + " " + words);
    EXPECT_GT(t->numLines(), wrapped);
    t->setBoxSize(100, 400);
    // Twice the text in half the width needs roughly four times the first line count, so asking
    // for more than double leaves room for uneven breaks.
    EXPECT_GT(t->numLines(), 2 * wrapped);
    // Whether this text fits depends on the font's line height, so the flag is compared with the
    // measured height instead of a fixed answer.
    EXPECT_TRUE(t->overflows() == (t->textHeight() > 400 - 2 * TextField::GUTTER));
}

TEST(TextMeasure, OverflowsWhenTextIsTallerThanTheBox) {
    auto t = field("line\nline\nline", 20);
    t->setMultiline(true);
    // Three lines of size 20 need more than 60, well over the 30 of the box; the second box of 200
    // holds them with room to spare.
    t->setBoxSize(200, 30);
    EXPECT_EQ(t->numLines(), 3);
    EXPECT_TRUE(t->overflows());
    t->setBoxSize(200, 200);
    EXPECT_FALSE(t->overflows());
}

TEST(TextMeasure, FittingIndexIsWhereTheTextLeavesTheRoom) {
    // One line: the characters left of the width fit.
    auto line = field("Worry less, live more");
    double upToComma = field("Worry less,")->textWidth();
    // The result is a byte index into the text, here 11. The extra 0.5 keeps rounding from
    // dropping the comma, yet is too narrow to let the following space in.
    EXPECT_EQ(line->layout().fittingIndex(upToComma + 0.5, 1000),
              std::string("Worry less,").size());
    EXPECT_EQ(line->layout().fittingIndex(1e6, 1000), line->text().size());
    EXPECT_EQ(line->layout().fittingIndex(0, 1000), 0u);
    EXPECT_EQ(line->layout().fittingIndex(1e6, 1), 0u);  // not even one line is that low
    // Lines: the cut is on the last line within the height.
    auto lines = field("one two three four five six seven eight nine ten");
    lines->setMultiline(true);
    lines->setWordWrap(true);
    // The extra 10 has to cover both gutters but stay too small for another word, so that "four"
    // starts the second line. The index of 14 expected below rests on this break.
    lines->setBoxSize(field("one two three")->textWidth() + 10, 400);
    ASSERT_GE(lines->numLines(), 3);
    double lineHeight = lines->textHeight() / lines->numLines();
    // With room for two lines and unlimited width, the cut falls at the end of line two: past the
    // 13 bytes of "one two three", but short of the whole text, as there are at least three lines.
    std::size_t twoLines = lines->layout().fittingIndex(1e6, 2 * lineHeight + 0.5);
    EXPECT_GT(twoLines, std::string("one two three").size());
    EXPECT_LT(twoLines, lines->text().size());
    // At the left edge of the second line: where that line starts.
    EXPECT_EQ(lines->layout().fittingIndex(0, 2 * lineHeight + 0.5),
              std::string("one two three ").size());
}

TEST(TextMeasure, EllipsisEndsTheLastLineThatFitsTheBox) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "worry ";
    auto t = field(words, 20);
    t->setMultiline(true);
    t->setWordWrap(true);
    t->setBoxSize(200, 80);
    // Taken before ellipsis is switched on, to show that overflowing text alone does not shorten
    // anything; the full line count is kept for the comparison below.
    EXPECT_FALSE(pango_layout_is_ellipsized(t->layout().pangoLayout()));
    int all = t->numLines();
    t->setEllipsis(true);
    EXPECT_TRUE(pango_layout_is_ellipsized(t->layout().pangoLayout()));
    EXPECT_LT(t->numLines(), all);
    EXPECT_LE(t->textHeight(), 80 - 2 * TextField::GUTTER);
    t->setText("short");
    // Pango reports whether text was really cut, not whether cutting is enabled, so the setting
    // stays on while the answer turns false.
    EXPECT_FALSE(pango_layout_is_ellipsized(t->layout().pangoLayout())) << "it fits";
}

TEST(TextMeasure, SingleLineShowsNewlinesAsSpaces) {
    auto t = field("first\nsecond\r\nthird");
    EXPECT_EQ(t->numLines(), 1);
    // The pair \r\n counts as one break and gives one space, not two.
    EXPECT_EQ(t->layout().shownText(), "first second third");
    t->setMultiline(true);
    EXPECT_EQ(t->numLines(), 3);
    // With several lines allowed, \r\n is reduced to \n in the shown text.
    EXPECT_EQ(t->layout().shownText(), "first\nsecond\nthird");
    EXPECT_EQ(t->text(), "first\nsecond\r\nthird");  // the text itself is kept
}

TEST(TextMeasure, InvalidUtf8IsShownRepairedWithALogLine) {
    log::Capture capture;
    // The bytes 0xff and 0xfe can't occur anywhere in UTF-8, so both need replacing.
    auto t = field(std::string("ok\xff\xfe"));
    EXPECT_TRUE(capture.contains("invalid UTF-8"));
    // The bad bytes must leave something visible: if they were simply dropped, the width would
    // equal that of "ok".
    EXPECT_GT(t->textWidth(), field("ok")->textWidth());
}

// One mode and the point of the box it must hold still, given as a fraction of the box width. A
// negative anchor sends the test down its separate branch for a box that must not change.
struct AutoSizeCase {
    const char* name;
    AutoSize mode;
    double anchor;  // 0 left edge, 0.5 centre, 1 right edge stays put; < 0 box unchanged
};

// Empty on purpose: it exists to carry the parameter and to link the test body with the list of
// cases.
class TextAutoSize : public ::testing::TestWithParam<AutoSizeCase> {};

TEST_P(TextAutoSize, KeepsItsAnchorWhileTheBoxFollowsTheText) {
    const auto& c = GetParam();
    auto t = field("Hi");
    t->setBoxSize(80, 50);
    t->setPosition(200, 40);
    // A scale other than 1 matters, because x is in the parent's units while the box width is in
    // the field's own. Code that forgot the factor would shift the anchor.
    t->setScale(2);
    t->setAutoSize(c.mode);
    // Gives the parent's x of a point on the box. With the box 80 wide at x 200 and scale 2, the
    // centre is 200 + 0.5 * 80 * 2 = 280 and the right edge 360.
    auto edge = [&](double f) { return t->x() + f * t->boxWidth() * t->scaleX(); };
    // Measured after the mode is set, since switching it on may already resize the box to fit
    // "Hi".
    double before = c.anchor >= 0 ? edge(c.anchor) : 0;
    double widthBefore = t->boxWidth();
    t->setText("A considerably longer line of text");
    if (c.anchor < 0) {
        EXPECT_DOUBLE_EQ(t->boxWidth(), 80);
        EXPECT_DOUBLE_EQ(t->boxHeight(), 50);
        EXPECT_DOUBLE_EQ(t->x(), 200);
        EXPECT_TRUE(widthBefore == 80);
        return;
    }
    EXPECT_GT(t->boxWidth(), widthBefore);
    EXPECT_NEAR(t->boxWidth(), t->textWidth() + 2 * TextField::GUTTER, 1e-9);
    EXPECT_NEAR(t->boxHeight(), t->textHeight() + 2 * TextField::GUTTER, 1e-9);
    // A box that grows by 100 in Center mode at scale 2 has to move its x left by 0.5 * 100 * 2 =
    // 100 to pass; in Left mode x stays put.
    EXPECT_NEAR(edge(c.anchor), before, 1e-9);
    EXPECT_DOUBLE_EQ(t->y(), 40);
    // These bounds are in the field's own units, so neither position nor scale shows up in them.
    EXPECT_EQ(t->contentBounds(), (Rect{0, 0, t->boxWidth(), t->boxHeight()}));
}

// The last argument turns each case's name into the test name's suffix, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, TextAutoSize,
                         ::testing::Values(AutoSizeCase{"Left", AutoSize::Left, 0},
                                           AutoSizeCase{"Center", AutoSize::Center, 0.5},
                                           AutoSizeCase{"Right", AutoSize::Right, 1},
                                           AutoSizeCase{"None", AutoSize::None, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextAutoSizeWrap, WrappingFieldKeepsWidthAndGrowsDown) {
    auto t = field("one two three four five six seven eight", 24);
    t->setMultiline(true);
    t->setWordWrap(true);
    // Height 10 is too low for even one line at size 24, so the box has to grow. The width is what
    // the lines break at, so it stays fixed, and with it x, even in Center mode.
    t->setBoxSize(120, 10);
    t->setAutoSize(AutoSize::Center);
    EXPECT_DOUBLE_EQ(t->boxWidth(), 120);
    EXPECT_DOUBLE_EQ(t->x(), 0);
    EXPECT_GT(t->numLines(), 1);
    EXPECT_NEAR(t->boxHeight(), t->textHeight() + 2 * TextField::GUTTER, 1e-9);
}

// Widths of one text in different families and weights.
double widthIn(const std::string& family, FontWeight weight) {
    auto t = field("Postpone your worries", 40);
    t->setFontFamily(family);
    t->setWeight(weight);
    return t->textWidth();
}

TEST(TextFonts, PlatformNamesMapToRobotoFaces) {
    double thin = widthIn("Roboto", FontWeight::Thin);
    double regular = widthIn("Roboto", FontWeight::Normal);
    double bold = widthIn("Roboto", FontWeight::Bold);
    // Different widths prove that different faces were picked; had a weight been ignored, the
    // numbers would match.
    EXPECT_NE(thin, regular);
    EXPECT_NE(bold, regular);
    // The weight can come from the family name: "-thin" selects the thin face although the weight
    // asked for is Normal.
    EXPECT_DOUBLE_EQ(widthIn("sans-serif-thin", FontWeight::Normal), thin);
    EXPECT_DOUBLE_EQ(widthIn("HelveticaNeue-Thin", FontWeight::Normal), thin);
    EXPECT_DOUBLE_EQ(widthIn("sans-serif", FontWeight::Normal), regular);
    EXPECT_NE(widthIn("Roboto", FontWeight::Light), regular);
    EXPECT_NE(widthIn("Roboto", FontWeight::Medium), regular);
}

// Texts in many scripts, as a worry may hold them.
struct ScriptCase {
    const char* name;
    const char* text;
};
// The name goes into the failure message. The last entry mixes scripts in one string, so the font
// has to change several times within a line.
const ScriptCase SCRIPTS[] = {
    {"Latin", "Worry less, live more"},
    {"Chinese", "\u660e\u5929\u7684\u8003\u8bd5"},
    {"Japanese", "\u660e\u65e5\u306e\u30c6\u30b9\u30c8"},
    {"Korean", "\ub0b4\uc77c \uc2dc\ud5d8"},
    {"Arabic", "\u0623\u0646\u0627 \u0642\u0644\u0642 \u0628\u0634\u0623\u0646 "
               "\u0627\u0644\u0639\u0645\u0644"},
    {"Hebrew", "\u05de\u05d7\u05e8"},
    {"Devanagari", "\u092a\u0930\u0940\u0915\u094d\u0937\u093e"},
    {"Thai", "\u0e1e\u0e23\u0e38\u0e48\u0e07\u0e19\u0e35\u0e49"},
    {"Cyrillic and Greek", "\u0437\u0430\u0432\u0442\u0440\u0430 \u03b1\u03cd\u03c1\u03b9\u03bf"},
    {"emoji", "\U0001F61F \U0001F389 \U0001F44D\U0001F3FD \u2764\uFE0F"},
    {"symbols", "\u2764 \u2713 \u2605 \u2192"},
    {"all at once",
     "the exam \U0001F61F \u8003\u8bd5 \u0627\u0644\u0627\u0645\u062a\u062d\u0627\u0646 \u2713"},
};

// Roboto draws what it covers; every other script and emoji comes from the Noto fonts, so no
// character of a worry shows as a box, in any of the app's weights.
TEST(TextFonts, EveryScriptAndEmojiHasAGlyph) {
    for (const ScriptCase& c : SCRIPTS) {
        for (FontWeight weight : {FontWeight::Thin, FontWeight::Light, FontWeight::Medium}) {
            auto t = field(c.text);
            t->setFontFamily("sans-serif-thin");
            t->setWeight(weight);
            EXPECT_EQ(t->layout().unknownGlyphCount(), 0) << c.name;
            // Guards the check above, which would also pass if nothing had been laid out at all.
            EXPECT_GT(t->textWidth(), 0) << c.name;
        }
    }
}

// The families that draw each run of a text, in order.
std::vector<std::string> runFamilies(const TextField& t) {
    std::vector<std::string> families;
    PangoLayoutIter* iter = pango_layout_get_iter(t.layout().pangoLayout());
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // Pango returns a null run at the end of each line. In a do-while loop, continue jumps to
        // the condition, so the iterator still advances and the loop ends.
        if (!run) continue;
        PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
        // The family name belongs to the description, so it is copied into the vector before the
        // description is freed.
        families.push_back(pango_font_description_get_family(d));
        pango_font_description_free(d);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return families;
}

TEST(TextFonts, RobotoFirstThenTheNotoFaceForTheScript) {
    auto t = field("Exam \u8003\u8bd5 \U0001F61F ok");
    t->setFontFamily("sans-serif-thin");
    std::vector<std::string> families = runFamilies(*t);
    ASSERT_FALSE(families.empty());
    // The text starts and ends with Latin words, so both outer runs must be Roboto even though
    // other faces draw the middle.
    EXPECT_EQ(families.front(), "Roboto");
    EXPECT_EQ(families.back(), "Roboto");
    EXPECT_NE(std::find(families.begin(), families.end(), "Noto Color Emoji"), families.end());
    // Matches the start of the name, because the Noto CJK families add a region after it.
    bool cjk = std::any_of(families.begin(), families.end(),
                           [](const std::string& f) { return f.rfind("Noto Sans CJK", 0) == 0; });
    EXPECT_TRUE(cjk);
}

TEST(TextFonts, UnknownFamilyFallsBackWithOneLogLine) {
    log::Capture capture;
    // The static counter survives when the test is repeated within one process, so the name
    // differs each time and is reported anew.
    static int run = 0;  // reported once per process: a fresh name per run
    std::string family = "FrettleMissingFont" + std::to_string(++run);
    double w1 = widthIn(family, FontWeight::Normal);
    // The second field asks for the same family to show that the message is not repeated, while
    // the fallback still gives the same width.
    double w2 = widthIn(family, FontWeight::Normal);
    EXPECT_GT(w1, 0);
    EXPECT_DOUBLE_EQ(w1, widthIn("Roboto", FontWeight::Normal));
    EXPECT_DOUBLE_EQ(w1, w2);
    int mentions = 0;
    for (const auto& l : capture.lines())
        if (l.find(family) != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1);
}

TEST(TextChanges, InvalidateContentOnlyWhenSomethingChanged) {
    auto stage = Stage::create(100, 100);
    auto t = field("Hello");
    stage->addChild(t);
    stage->takeDirtyItems();
    auto& rec = t->renderRecord();
    auto check = [&](const char* what, auto&& change, bool expectDirty) {
        // Cleared before each change; otherwise a mark left by the previous step would make a step
        // that expects none fail. Just the content bit is tested, so a change may set others.
        rec.dirty = DirtyNone;
        change();
        EXPECT_EQ((rec.dirty & DirtyContent) != 0, expectDirty) << what;
    };
    check(
        "text", [&] { t->setText("Hello!"); }, true);
    // Depends on the step before, which left the text at "Hello!". The steps share one field and
    // must keep their order.
    check(
        "same text", [&] { t->setText("Hello!"); }, false);
    check(
        "colour", [&] { t->setColor(0x0072CE); }, true);
    check(
        "size", [&] { t->setFontSize(12); }, true);
    check(
        "align", [&] { t->setAlign(TextAlign::Center); }, true);
    check(
        "box", [&] { t->setBoxSize(10, 10); }, true);
    check(
        "multiline", [&] { t->setMultiline(true); }, true);
    check(
        "posture", [&] { t->setPosture(FontPosture::Italic); }, true);
    // Read back from the field after all the changes above, so setting it again alters nothing. A
    // single changed member then has to be enough to mark the content.
    TextFormat f = t->format();
    check(
        "same format", [&] { t->setFormat(f); }, false);
    f.leading = 4;
    check(
        "leading", [&] { t->setFormat(f); }, true);
}

TEST(TextChanges, BadBoxAndFontSizesAreHandled) {
    log::Capture capture;
    auto t = field("Hello");
    // Both sides are bad in different ways. NaN fails ordered comparisons, so a plain "less than
    // zero" test would let it through.
    t->setBoxSize(-1, std::nan(""));
    EXPECT_DOUBLE_EQ(t->boxWidth(), 100);
    t->setFontSize(std::nan(""));
    t->setFontSize(-3);
    // This also catches a NaN that reached the layout, since NaN >= 0 is false.
    EXPECT_GE(t->textWidth(), 0);
    EXPECT_TRUE(capture.contains("box size"));
    EXPECT_TRUE(capture.contains("font size"));
}

TEST(TextLayoutAlign, OffsetsPlaceLinesInTheArea) {
    auto t = field("Hi");
    double w = t->textWidth();
    struct Case {
        TextAlign align;
        double offset;
    };
    // The offset is the free room times 0, one half or 1: a text 30 wide in an area of 100 starts
    // at 0, 35 or 70.
    for (Case c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, (100 - w) / 2},
                   Case{TextAlign::Right, 100 - w}}) {
        t->setAlign(c.align);
        EXPECT_NEAR(t->layout().alignOffset(100), c.offset, 1e-9);
    }
}

}  // namespace
