/*
 * Checks that text is shortened with "..." exactly as the simple loops in TextFitLoops.h would do
 * it, but with far fewer measurements. The loops serve as the reference: the same text, limits and
 * measure go to both sides and the results must be equal. The first tests use an artificial column
 * measure that can give a good, misleading or absent hint; the later ones use real text fields,
 * where the reference measures on a scratch field of its own.
 */
#include "src/toolkit/util/TextFitUtil.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/DisplayContainer.h"
#include "src/PaperFoldAnimationAsset.h"
#include "tests/support/TextFitLoops.h"

using namespace frettle;
using Probe = TextFitUtil::Probe;
using frettle_test::loopCharacters;
using frettle_test::loopLines;
using frettle_test::loopWords;

namespace {

// A measure of "at most `room` columns", where a non-ASCII character takes two; the fit end it
// reports is off by `hintError` bytes, to show that a poor guide changes only the cost.
struct Columns {
    std::size_t room;
    // Signed, so that the reported end can lie before the true one as well as after it.
    long hintError = 0;
    bool giveHint = true;
    // Mutable because operator() is const. fits() does not count, so the reference loops can share
    // a Columns without adding to the number.
    mutable int calls = 0;

    static std::size_t width(const std::string& s) {
        std::size_t w = 0;
        for (const auto& c : frettle_test::utf8Characters(s)) w += c.size() == 1 ? 1 : 2;
        return w;
    }
    bool fits(const std::string& s) const { return width(s) <= room; }
    // Besides the verdict, gives the byte length of the longest prefix that fits. With room 3,
    // "日本" takes four columns, so the end is 3 bytes, after the first character. The shifted end
    // is held at zero or above, as a negative value would turn huge in size_t; it may still point
    // past the text or inside a character.
    Probe operator()(const std::string& s) const {
        ++calls;
        std::size_t end = 0, w = 0;
        for (const auto& c : frettle_test::utf8Characters(s)) {
            w += c.size() == 1 ? 1 : 2;
            if (w > room) break;
            end += c.size();
        }
        long guided = std::max(0L, static_cast<long>(end) + hintError);
        return {fits(s), giveHint ? static_cast<std::size_t>(guided) : TextFitUtil::UNKNOWN};
    }
};

// Covers empty text, text shorter than the dots, a first word longer than most rooms, no blanks at
// all, and leading and doubled blanks.
const std::vector<std::string> TEXTS = {
    "",
    "a",
    "abc",
    "abcd",
    "abcdefgh",
    "one two three four five six seven eight nine ten",
    "Ça m'inquiète énormément, vraiment beaucoup trop",
    "Worried 😟 about the exam 📚 tomorrow morning 🙈",
    "日本語のテキストには空白がありません",
    " leading space and  double  spaces ",
    "Supercalifragilisticexpialidocious is long",
};

// Runs 288 combinations per text, with rooms too small for even the dots, zero passes and a
// character limit that cuts before measuring starts.
TEST(TextFitUtil, CutsGiveWhatThePassByPassLoopsGive) {
    for (const auto& text : TEXTS) {
        for (std::size_t room : {0, 1, 3, 4, 5, 9, 17, 30, 200}) {
            for (int passes : {0, 1, 3, 500}) {
                for (std::size_t maxChars : {std::size_t{500}, std::size_t{10}}) {
                    for (long hintError : {0L, -7L, 9L, 1000L}) {
                        Columns measure{room, hintError};
                        auto fits = [&](const std::string& s) { return measure.fits(s); };
                        SCOPED_TRACE("\"" + text + "\" room " + std::to_string(room) + " passes " +
                                     std::to_string(passes) + " chars " + std::to_string(maxChars) +
                                     " hint " + std::to_string(hintError));
                        EXPECT_EQ(TextFitUtil::cutCharacters(text, maxChars, passes, measure),
                                  loopCharacters(text, maxChars, passes, fits));
                        EXPECT_EQ(TextFitUtil::cutWords(text, maxChars, passes, measure),
                                  loopWords(text, maxChars, passes, fits));
                    }
                }
            }
        }
    }
}

TEST(TextFitUtil, SearchesInsteadOfMeasuringEveryPass) {
    std::string words;
    while (words.size() < 480) words += "worry ";
    // The words make 80 times 6, or 480 characters, and the letters 500, so neither exceeds the
    // limit of 500 and the measure alone decides the cut.
    std::string letters(500, 'w');
    for (bool giveHint : {true, false}) {
        for (const auto& text : {words, letters}) {
            Columns measure{40, 0, giveHint};
            auto fits = [&](const std::string& s) { return measure.fits(s); };
            std::string cut = text == words ? TextFitUtil::cutWords(text, 500, 500, measure)
                                            : TextFitUtil::cutCharacters(text, 500, 500, measure);
            EXPECT_EQ(cut, text == words ? loopWords(text, 500, 500, fits)
                                         : loopCharacters(text, 500, 500, fits));
            // The loops would measure some 80 or 460 times.
            EXPECT_LE(measure.calls, giveHint ? 3 : 20)
                << (giveHint ? "with" : "without") << " a guide";
        }
    }
}

TEST(TextFitUtil, CutsOnlyBetweenWholeCharacters) {
    // A stray continuation byte and a truncated sequence each count as one character.
    const std::string broken = "ab\x80"
                               "cd\xE2\x82";
    EXPECT_EQ(TextFitUtil::firstCharacters(broken, 3), "ab\x80");
    EXPECT_EQ(TextFitUtil::firstCharacters(broken, 5), "ab\x80"
                                                       "cd");
    EXPECT_EQ(TextFitUtil::firstCharacters(broken, 6), "ab\x80"
                                                       "cd\xE2");
    EXPECT_EQ(TextFitUtil::firstCharacters("é😟x", 2), "é😟");
    EXPECT_EQ(TextFitUtil::firstCharacters("é😟x", 0), "");
    // Probe gets just its verdict here, without a guide. The inner lambda copies the byte count
    // because it outlives the call that made it.
    auto byBytes = [](std::size_t bytes) {
        return [bytes](const std::string& s) { return Probe{s.size() <= bytes}; };
    };
    // The dots count towards the limit: é has 2 bytes, the emoji 4 and the dots 3, which fills the
    // 9 exactly. In the next case one emoji and the dots take 7 of 10 bytes, and a second emoji
    // would need 11.
    EXPECT_EQ(TextFitUtil::cutCharacters("é😟xyzé😟", 500, 500, byBytes(9)), "é😟...");
    EXPECT_EQ(TextFitUtil::cutCharacters("😟😟😟😟😟😟", 500, 500, byBytes(10)), "😟...");
    EXPECT_EQ(TextFitUtil::cutCharacters("日本語テキスト", 500, 500, byBytes(12)), "日本語...");
    EXPECT_EQ(TextFitUtil::cutCharacters(broken, 500, 500, byBytes(6)), "ab\x80...");
}

// The worry page's own text field, from the art.
struct TextFitUtilOnThePage : ::testing::Test {
    // The comma expression registers the generators before the library is constructed, and the
    // static does both once. A missing field is reported with ADD_FAILURE because ASSERT macros
    // cannot be used in a function that returns a value; callers must check for null.
    static std::shared_ptr<rt::TextField> pageText() {
        static const rt::SymbolLibrary library =
            (frettle::PaperFoldAnimationAsset::registerGenerators(), rt::SymbolLibrary());
        auto card = library.create("ReviewWorryContentAsset");
        auto text = std::dynamic_pointer_cast<rt::TextField>(card->getChildByName("text"));
        if (!text) ADD_FAILURE() << "ReviewWorryContentAsset has no text field 'text'";
        return text;
    }
};

TEST_F(TextFitUtilOnThePage, FitsGiveWhatTheLoopsGive) {
    auto field = pageText();
    ASSERT_TRUE(field);
    // The reference measures on a copy with the same format, box and wrapping, so its setText
    // calls leave the field given to fitLines untouched.
    auto scratch = rt::TextField::create();
    scratch->setFormat(field->format());
    scratch->setBoxSize(field->boxWidth(), field->boxHeight());
    scratch->setMultiline(field->multiline());
    scratch->setWordWrap(field->wordWrap());
    auto fits = [&](const std::string& s) {
        scratch->setText(s);
        return !scratch->overflows();
    };

    std::string sentence = "I keep thinking about what she said at the meeting on Tuesday ";
    std::string longWorry;
    while (frettle_test::utf8Characters(longWorry).size() < 620) longWorry += sentence;
    std::string accents;
    while (frettle_test::utf8Characters(accents).size() < 400)
        accents += "Ça m'inquiète énormément, vraiment ";
    std::string emoji;
    while (frettle_test::utf8Characters(emoji).size() < 300)
        emoji += "exam 📚 tomorrow 😟 and résumé 🙈 ";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"short enough", "I'm worried about the car."},
        {"over 500 characters", longWorry},
        {"a first word too long", std::string(700, 'W') + " and more"},
        {"a first word of accents too long", std::string(160, 'e') + "éèêëçàâ" + " x"},
        {"accents", accents},
        {"emoji", emoji},
        {"no spaces at all", std::string(90, 'x') + "😟" + std::string(90, 'y')},
        {"lines of their own", "first\nsecond\nthird\nfourth\nfifth\nsixth\nseventh\neighth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fitted = TextFitUtil::fitLines(c.text, *field, 500, 500);
        EXPECT_EQ(fitted, loopLines(c.text, 500, 500, fits));
        EXPECT_TRUE(fits(fitted));
        // A cut inside a multi-byte character would leave invalid UTF-8, which this catches
        // independently of the reference loops.
        EXPECT_TRUE(g_utf8_validate(fitted.data(), fitted.size(), nullptr));
    }

    // What the loops give, spelled out: the long text ends after its last whole word that fits.
    std::string fitted = TextFitUtil::fitLines(longWorry, *field, 500, 500);
    // Must stop the test here: below 3 bytes, size() - 3 would wrap round and substr would throw.
    ASSERT_GE(fitted.size(), 4u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
    std::string kept = fitted.substr(0, fitted.size() - 3);
    EXPECT_EQ(longWorry.compare(0, kept.size(), kept), 0);
    // The byte after the kept part is a blank, so the cut falls at the end of a word and the blank
    // itself is dropped.
    EXPECT_EQ(longWorry[kept.size()], ' ');
    // A first word too long is cut character by character.
    std::string word = TextFitUtil::fitLines(std::string(700, 'W') + " and more", *field, 500, 500);
    // The first character that is not a W is the first dot, so nothing of " and more" survived.
    EXPECT_EQ(word.find_first_not_of('W'), word.size() - 3);
    // The result is n letters and three dots, so size() - 2 is n + 1 letters. That one overflows,
    // which proves the cut is the longest possible.
    EXPECT_FALSE(fits(std::string(word.size() - 2, 'W') + "..."));
}

TEST_F(TextFitUtilOnThePage, OneLineFitsGiveWhatTheLoopGives) {
    rt::TextFormat format;
    format.fontSize = 30;
    format.weight = rt::FontWeight::Thin;
    auto line = rt::TextField::create();
    line->setFormat(format);
    // Ranges from no room at all to ample room; the 300 letters also exceed the limit of 200
    // characters.
    for (double width : {0.0, 20.0, 120.0, 500.0, 2000.0}) {
        auto fits = [&](const std::string& s) {
            line->setText(s);
            return line->textWidth() <= width;
        };
        for (const std::string& text :
             {std::string("A worry that goes on and on about the rent and the car"),
              std::string("Ça m'inquiète énormément 😟 vraiment"), std::string("ab"),
              std::string(300, 'm')}) {
            SCOPED_TRACE(text + " in " + std::to_string(width));
            EXPECT_EQ(TextFitUtil::fitOneLine(text, format, width, 200, 200),
                      loopCharacters(text, 200, 200, fits));
        }
    }
}

}  // namespace
