/*
 * Checks that text laid out in pieces breaks into the same lines as one Pango layout of the whole,
 * and that an edit lays out only a few pieces again. The fixture joins a model, which holds the
 * text, to a layout that reads it; textChanged() has to follow each change to the model before the
 * layout is asked for anything. Random but repeatable edits are compared with a reference after
 * they are made, while the counters in stats() bound the work. The remaining tests cover carets,
 * presses, passwords, compositions and alignment.
 */
#include "runtime/textinput/TextInputLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <pango/pango.h>

#include "runtime/text/TextLayout.h"

using namespace rt;

namespace {

// Used for both the fixture's view and the reference layout, whose lines can only agree at the
// same width.
constexpr double VIEW_WIDTH = 300;

// The lines one Pango layout of the whole text would have.
std::vector<std::size_t> referenceLineStarts(const std::string& text, const TextFormat& format) {
    // The text gets the view's width less a gutter on each side. Pango's start_index is a byte
    // offset, the same unit that lineStarts() returns.
    TextLayout whole;
    whole.update(text, format, true, VIEW_WIDTH - 2 * TextInputLayout::GUTTER);
    std::vector<std::size_t> starts;
    for (int i = 0; i < whole.lineCount(); ++i)
        starts.push_back(static_cast<std::size_t>(
            pango_layout_get_line_readonly(whole.pangoLayout(), i)->start_index));
    return starts;
}

class LayoutTest : public ::testing::Test {
protected:
    LayoutTest() {
        format.fontFamily = "Roboto";
        format.fontSize = 20;
        rules.lines = TextInputLines::Multi;
        model.setRules(rules);
        layout.setLines(TextInputLines::Multi);
        layout.setFormat(format);
        layout.setViewSize(VIEW_WIDTH, 60);
    }
    void set(const std::string& text) {
        model.setText(text);
        layout.textChanged();
        layout.stats();  // laid out now, so that edits are measured alone
    }
    // Replaces a byte range through the selection, as a user's edit would. Nothing is laid out
    // here on purpose of measuring, so the next stats() call reports the cost of this edit.
    void edit(std::size_t at, std::size_t remove, const std::string& insert) {
        model.select(at, at + remove);
        if (insert.empty())
            model.deleteSelection();
        else
            model.insert(insert, TextEditModel::Source::Pasted);
        layout.textChanged();
    }

    TextFormat format;
    TextEditRules rules;
    TextEditModel model;
    // Reads the model it is given, so it is declared after it and destroyed before it.
    TextInputLayout layout{model};
};

std::string prose(std::size_t bytes, unsigned seed) {
    static const char* words[] = {
        "worry",      "about",   "the",    "exam", "tomorrow",
        "and",        "whether", "I",      "will", "remember",
        "everything", "I",       "learnt", "a",    "supercalifragilisticexpialidocious",
        "x"};
    // A fixed seed gives the same text on each run and platform, since the standard fixes the
    // output of mt19937. About one separator in forty is a line break and one in forty a full
    // stop; the text ends with a separator, at or a little past the size asked for.
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < bytes) {
        s += words[rng() % 16];
        unsigned r = rng() % 40;
        s += r == 0 ? "\n" : r == 1 ? ". " : " ";
    }
    return s;
}

TEST_F(LayoutTest, PiecesBreakLinesExactlyAsOneLayout) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::string text = prose(12000, seed);
        set(text);
        // Makes sure the text really was split; with a single piece the comparison below would
        // prove little.
        EXPECT_GT(layout.stats().blocks, 5u);
        EXPECT_EQ(layout.lineStarts(), referenceLineStarts(text, format)) << seed;
    }
    // One paragraph, far longer than a piece.
    std::string flat(20000, 'w');
    // Spaces at 7, 16, 25 and so on give words of eight letters after a first one of seven. With
    // no line break in 20,000 bytes, pieces have to meet in the middle of a paragraph.
    for (std::size_t i = 7; i < flat.size(); i += 9) flat[i] = ' ';
    set(flat);
    EXPECT_EQ(layout.lineStarts(), referenceLineStarts(flat, format));
}

TEST_F(LayoutTest, ASpaceBeforeALineBreakWrapsAsInOneLayout) {
    // Pango lets the line break decide whether a space at a full line's end wraps, so each
    // paragraph is laid out together with its break.
    for (const char* word : {"worry ", "supercalifragilisticexpialidocious ", "a "}) {
        std::string text;
        // Adding one word at a time sweeps the space before the break along the line, so no exact
        // length for a full line has to be known.
        for (int n = 0; n < 40; ++n) {
            text += word;
            std::string probe = text + "\nnext";
            set(probe);
            ASSERT_EQ(layout.lineStarts(), referenceLineStarts(probe, format))
                << n << " x " << word;
        }
    }
}

TEST_F(LayoutTest, ShorteningAWordAtALinesStartLetsTheLineBeforeTakeIt) {
    // Short words, so that a line has room for a shortened one.
    std::string text;
    for (std::string w : {"worry", "about", "the", "exam", "tomorrow", "and", "whether", "I"})
        for (int i = 0; i < 50; ++i) text += w + (i % 3 ? " " : "s ");
    set(text);
    // These offsets stay valid for the whole loop, because each round ends by setting the original
    // text again.
    std::vector<std::size_t> starts = layout.lineStarts();
    // Every line start, the places where pieces meet among them.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        std::size_t at = starts[i];
        std::size_t wordEnd = text.find(' ', at);
        // A word of one letter has nothing to cut.
        if (wordEnd == std::string::npos || wordEnd - at < 2) continue;
        std::string shorter = text;
        // Keeps only the first letter: "worry " loses the 4 bytes after its w and becomes "w ".
        // The line before may now have room for it, so the layout has to look back past the line
        // that was edited.
        shorter.erase(at + 1, wordEnd - at - 1);
        edit(at + 1, wordEnd - at - 1, "");
        ASSERT_EQ(layout.lineStarts(), referenceLineStarts(shorter, format)) << "line " << i;
        set(text);
    }
}

TEST_F(LayoutTest, EditsKeepTheLinesOfOneLayoutAndLayOutLittle) {
    std::string text = prose(4500, 7);
    set(text);
    std::mt19937 rng(42);
    const char* inserts[] = {"",
                             "a",
                             "  ",
                             "word ",
                             "\n",
                             "long insertion of several words here ",
                             "supercalifragilisticexpialidocious"};
    for (int step = 0; step < 150; ++step) {
        // The end of the text is a possible place too, so appending is covered. The text and the
        // inserts are plain ASCII, so each byte offset is a character boundary, and the string
        // kept beside the model can be edited with the same numbers.
        std::size_t at = rng() % (text.size() + 1);
        at = std::min(at, text.size());
        // Removes 0 to 11 bytes, but no more than remain after the position.
        std::size_t remove = std::min<std::size_t>(rng() % 12, text.size() - at);
        if (step % 5 == 0) remove = 0;
        std::string insert = inserts[rng() % 7];
        edit(at, remove, insert);
        text.replace(at, remove, insert);
        ASSERT_EQ(model.text(), text);
        ASSERT_EQ(layout.lineStarts(), referenceLineStarts(text, format))
            << "step " << step << ": " << remove << " removed and '" << insert << "' put at " << at;
        EXPECT_LE(layout.stats().blocksLaidOut, 6u)
            << "step " << step << ": an edit lays out a few pieces";
    }
    // Edits leave about as many pieces as laying the text out afresh does.
    std::size_t pieces = layout.stats().blocks;
    layout.setLocale("en-GB");  // a style change lays everything out again
    // Allows a quarter more pieces than a fresh layout, plus two: 8 fresh pieces would permit 8 +
    // 2 + 2 = 12.
    EXPECT_LE(pieces, layout.stats().blocks + layout.stats().blocks / 4 + 2);
}

TEST_F(LayoutTest, ManySmallEditsInOneLongParagraphKeepThePiecesWhole) {
    std::string text = prose(8000, 5);
    // Without line breaks the whole text is one paragraph, so pieces can only be divided inside
    // it.
    std::replace(text.begin(), text.end(), '\n', ' ');
    set(text);
    std::mt19937 rng(3);
    for (int step = 0; step < 300; ++step) {
        std::size_t at = rng() % text.size();
        // Even steps remove a byte and odd steps add one, so the text ends as long as it began.
        // Any rise in the number of pieces would come from splitting them and not joining them
        // again.
        if (step % 2) {
            edit(at, 0, "e");
            text.insert(at, "e");
        } else {
            edit(at, 1, "");
            text.erase(at, 1);
        }
        EXPECT_LE(layout.stats().blocksLaidOut, 4u) << "step " << step;
    }
    EXPECT_EQ(layout.lineStarts(), referenceLineStarts(text, format));
    std::size_t pieces = layout.stats().blocks;
    layout.setLocale("en-GB");
    EXPECT_LE(pieces, layout.stats().blocks + layout.stats().blocks / 4 + 2);
}

TEST_F(LayoutTest, TypingAtTheEndOfALongTextLaysOutTheLastPieceOnly) {
    set(prose(20000, 9));
    model.moveTo(model.text().size(), TextEditModel::Extend::No);
    ASSERT_GT(layout.stats().blocks, 10u);
    for (char c : std::string("more words")) {
        model.insert(std::string(1, c), TextEditModel::Source::Typed);
        layout.textChanged();
        EXPECT_LE(layout.stats().blocksLaidOut, 2u);
    }
    // A composition redraws only where it is.
    model.setComposition("ab", 2);
    // The model's text is the same as before, but the shown text now includes the composition, so
    // the layout still has to be told.
    layout.textChanged();
    EXPECT_LE(layout.stats().blocksLaidOut, 2u);
    model.commitComposition("ab");
    layout.textChanged();
    EXPECT_LE(layout.stats().blocksLaidOut, 2u);
}

TEST_F(LayoutTest, GeometryIsContinuousAcrossPieces) {
    set(prose(6000, 11));
    ASSERT_GT(layout.stats().blocks, 3u);
    std::vector<std::size_t> starts = layout.lineStarts();
    ASSERT_EQ(static_cast<int>(starts.size()), layout.lineCount());
    double lastTop = -1;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        Rect c = layout.caretRect(starts[i]);
        EXPECT_GT(c.y, lastTop) << "line " << i << " lies below the one before";
        lastTop = c.y;
        EXPECT_EQ(layout.lineStart(starts[i]), starts[i]);
        // A press at the start of a line finds its first position.
        EXPECT_EQ(layout.positionAt({c.x + 0.1, c.y + c.height / 2}), starts[i]) << "line " << i;
        if (i + 1 < starts.size()) {
            EXPECT_EQ(layout.verticalMove(starts[i], 1, c.x + 0.1), starts[i + 1]) << "line " << i;
            EXPECT_LE(layout.lineEnd(starts[i]), starts[i + 1]);
        }
    }
    // Caret tops include the gutter above the first line and the content height does not, so it is
    // taken off. One format throughout means that the first line's caret height serves for the
    // last line.
    EXPECT_NEAR(layout.contentHeight(),
                lastTop + layout.caretRect(0).height - TextInputLayout::GUTTER, 0.01);
}

TEST_F(LayoutTest, PasswordsAndCompositionsMapBackToTheText) {
    layout.setPassword(true);
    set("p\xC3\xA4ss");
    EXPECT_EQ(layout.shownText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    // ä takes two bytes, so byte 3 of the text follows two characters. In the shown text that is
    // byte 6, after two bullets of three bytes each, and a press there has to come back as 3.
    Rect third = layout.caretRect(3);  // after "pä"
    EXPECT_EQ(layout.positionAt({third.x + 0.1, third.y + 5}), 3u);
    layout.setPassword(false);
    set("ab");
    model.moveTo(1, TextEditModel::Extend::No);
    model.setComposition("xyz", 1);
    layout.textChanged();
    EXPECT_EQ(layout.shownText(), "axyzb");
    // The caret is after x, at byte 2 of "axyzb", while the model's own caret stays at 1.
    // caretRect() takes positions in the model's text, so 1 lies to its left and 2, after the b,
    // to its right.
    Rect caret = layout.activeCaretRect();
    EXPECT_GT(caret.x, layout.caretRect(1).x) << "the caret stands inside the composition";
    EXPECT_LT(caret.x, layout.caretRect(2).x);
    // A press inside the composition lands where it is being written.
    EXPECT_EQ(layout.positionAt({caret.x + 1, caret.y + 5}), 1u);
}

TEST_F(LayoutTest, SingleLineTextIsAlignedInItsWidth) {
    TextEditModel single;
    TextInputLayout line(single);
    line.setFormat(format);
    line.setViewSize(200, 30);
    struct Case {
        TextAlign align;
        double caretX;  // of an empty text
    };
    // With no text, alignment shows in the caret alone: in a view 200 wide it stands at the left
    // gutter, at 200 / 2 = 100, or one gutter short of the right edge.
    for (const Case& c :
         {Case{TextAlign::Left, TextInputLayout::GUTTER}, Case{TextAlign::Center, 100},
          Case{TextAlign::Right, 200 - TextInputLayout::GUTTER}}) {
        TextFormat f = format;
        f.align = c.align;
        line.setFormat(f);
        EXPECT_NEAR(line.caretRect(0).x, c.caretX, 0.5);
    }
}

}  // namespace
