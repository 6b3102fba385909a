// Which worry texts are worth keeping, and what is kept of them.

#include <gtest/gtest.h>

#include <string>

#include "src/view/addworry/AddWorryView.h"
#include "src/view/addworry/WorryTextRules.h"

namespace frettle {
namespace {

TEST(AddWorryTextRules, TrimsWhiteSpaceOfEveryKindAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Blank texts come out empty, and line breaks or double spaces inside a text survive. The last
    // rows guard against matching on single bytes: in UTF-8 the euro sign is E2 82 AC and U+2009
    // is E2 80 89, so a trimmer that looked only at the first byte would eat the sign.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \n\r\n\t ", ""},
        {"  rent  ", "rent"},
        {"\nrent\n\n", "rent"},
        {"rent is due\non Monday", "rent is due\non Monday"},
        {"  two  spaces  inside  ", "two  spaces  inside"},
        {"\u00A0no-break\u00A0", "no-break"},
        {"\u3000\u2009thin and wide\u2028", "thin and wide"},
        {"\uFEFFbom", "bom"},
        // Letters that share bytes with the spaces stay.
        {"\u00E9t\u00E9", "\u00E9t\u00E9"},
        {"\u20ACmoney\u20AC", "\u20ACmoney\u20AC"},
        {"x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WorryTextRules::trimmed(c.text), c.trimmed);
    }
}

TEST(AddWorryTextRules, ValidIsSomethingOtherThanNothingOrThePrompt) {
    const std::string& prompt = AddWorryView::PROMPT;
    struct Case {
        std::string text;
        bool valid;
    };
    // The prompt is compared after trimming, so two spaces before it and a line break after it
    // don't make it a worry. The comparison itself is exact: three dots in place of the ellipsis,
    // or a small i, already count as a text of the user's own.
    const Case cases[] = {
        {"", false},
        {" \n \n ", false},
        {prompt, false},
        {"  " + prompt + "\n", false},
        {prompt + " the rent", true},
        {"I'm worried about...", true},
        {"i'm worried about\u2026", true},
        {"a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WorryTextRules::isValid(c.text, prompt), c.valid);
    }
}

}  // namespace
}  // namespace frettle
