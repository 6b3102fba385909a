#include "runtime/textinput/TextBoundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::textbounds;

namespace {

// Every caret stop walking forward from the start, and walking back from the end.
std::vector<std::size_t> stopsForward(const std::string& s) {
    std::vector<std::size_t> out{0};
    std::size_t p = 0;
    while (p < s.size()) out.push_back(p = nextCursorPosition(s, p));
    return out;
}
std::vector<std::size_t> stopsBackward(const std::string& s) {
    std::vector<std::size_t> out{s.size()};
    std::size_t p = s.size();
    while (p > 0) out.insert(out.begin(), p = previousCursorPosition(s, p));
    return out;
}

TEST(TextBoundaries, CaretStepsOverWholeCharactersAsPeopleSeeThem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> stops;
    };
    const Case cases[] = {
        {"ascii", "ab", {0, 1, 2}},
        {"two-byte", "\xC3\xA9x", {0, 2, 3}},
        // e + combining acute accent is one letter.
        {"combining", "e\xCC\x81x", {0, 3, 4}},
        // woman + zero-width joiner + laptop: one emoji of 11 bytes.
        {"emoji sequence", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB!", {0, 11, 12}},
        {"line break", "a\nb", {0, 1, 2, 3}},
        {"empty", "", {0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stopsForward(c.text), c.stops) << c.name;
        EXPECT_EQ(stopsBackward(c.text), c.stops) << c.name;
    }
}

TEST(TextBoundaries, CaretStepsCostTheSameInALongText) {
    std::string s(200000, 'a');
    s.replace(100000, 1, "e\xCC\x81");
    EXPECT_EQ(nextCursorPosition(s, 100000), 100003u);
    EXPECT_EQ(previousCursorPosition(s, 100003), 100000u);
    EXPECT_EQ(nextCursorPosition(s, s.size()), s.size());
}

TEST(TextBoundaries, WordMovesSkipSpacesAndPunctuation) {
    const std::string s = "don't  worry, be happy";
    struct Case {
        std::size_t from;
        std::size_t nextEnd;
        std::size_t previousStart;
    };
    const Case cases[] = {
        {0, 5, 0},                 // "don't" is one word
        {2, 5, 0},    {5, 12, 0},  // over the spaces to the end of "worry"
        {12, 16, 7},               // the comma is not a word
        {22, 22, 17}, {17, 22, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextWordEnd(s, c.from), c.nextEnd) << c.from;
        EXPECT_EQ(previousWordStart(s, c.from), c.previousStart) << c.from;
    }
}

TEST(TextBoundaries, DoubleAndTripleClickRanges) {
    const std::string s = "first line, here\nsecond   line";
    struct Case {
        std::size_t at;
        Range word;
    };
    const Case cases[] = {
        {2, {0, 5}},     // inside "first"
        {5, {5, 6}},     // the space
        {10, {10, 11}},  // the comma alone
        {16, {12, 16}},  // at the line break: the word before it
        {24, {23, 26}},  // the run of spaces
        {30, {26, 30}},  // at the end: the last word
    };
    for (const auto& c : cases) EXPECT_EQ(wordAt(s, c.at), c.word) << c.at;
    EXPECT_EQ(paragraphAt(s, 3), (Range{0, 16}));
    EXPECT_EQ(paragraphAt(s, 16), (Range{0, 16}));
    EXPECT_EQ(paragraphAt(s, 17), (Range{17, 30}));
    EXPECT_EQ(wordAt("", 0), (Range{0, 0}));
    EXPECT_EQ(snapToCharacter("\xC3\xA9", 1), 0u);
    EXPECT_EQ(snapToCharacter("ab", 9), 2u);
}

}  // namespace
