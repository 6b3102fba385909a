/*
 * Pins down how the text model of an input field edits, cleans, limits, undoes and composes text,
 * with no layout or screen involved. Each model test gets a fresh model from one helper, feeds it
 * text as typed, pasted or set by a program, and compares the text, selection and return values.
 * Positions are byte offsets into UTF-8 while counts and limits are in characters, and the cases
 * with accents, a dash and kana tell the two apart. The last two tests drive the character filter
 * on its own, the same type the model's rules carry.
 */
#include "runtime/textinput/TextEditModel.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/util/Log.h"

using namespace rt;

namespace {

using Source = TextEditModel::Source;

// Types each character on its own, as keys do.
void typeEach(TextEditModel& m, const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        // The lead byte tells how long the UTF-8 sequence is, so "été" goes in as three inserts of
        // 2, 1 and 2 bytes. The string has to be well formed, because a stray continuation byte
        // would be sent alone as a character.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        m.insert(s.substr(i, n), Source::Typed);
        i += n;
    }
}

// Changes only the line mode of the default rules. A test that needs a limit or a filter copies
// m.rules(), alters the copy and sets it again, which keeps this line mode.
TextEditModel model(TextInputLines lines = TextInputLines::Multi) {
    TextEditModel m;
    TextEditRules rules;
    rules.lines = lines;
    m.setRules(rules);
    return m;
}

// A field never changes what was typed: capitalisation is the keyboard's business.
TEST(TextEditTyping, KeepsTheTextExactlyAsTyped) {
    // Each string has places where a field that capitalised would interfere: a small letter at the
    // start, after a full stop, a question mark or a line break, or an accented first letter.
    const char* const cases[] = {
        "eBay refund. iPhone broke. ok",
        "what? yes! no... maybe",
        "one\ntwo",
        "   will the boiler hold?   ",
        "\xC3\xA9t\xC3\xA9. \xC3\xA0 bient\xC3\xB4t",  // été. à bientôt
        "CALM down. Mixed CaSe",
        "i. i! i?",
    };
    for (const char* typed : cases) {
        auto m = model();
        typeEach(m, typed);
        EXPECT_EQ(m.text(), typed);
        // The same text committed at once by an input method, and pasted, come out the same.
        auto whole = model();
        whole.insert(typed, Source::Typed);
        EXPECT_EQ(whole.text(), typed);
        auto pasted = model();
        pasted.insert(typed, Source::Pasted);
        EXPECT_EQ(pasted.text(), typed);
    }
}

TEST(TextEditInsert, ReplacesTheSelectionAndKeepsTheCharacterCount) {
    auto m = model();
    m.setText("I worry about money");
    EXPECT_EQ(m.charCount(), 19u);
    m.select(14, 19);
    EXPECT_EQ(m.selectedText(), "money");
    EXPECT_TRUE(m.insert("exams", Source::Typed));
    EXPECT_EQ(m.text(), "I worry about exams");
    EXPECT_EQ(m.active(), 19u);
    EXPECT_FALSE(m.hasSelection());
    // Bytes 2 to 7 are "worry". Five characters become one, so the count falls from 19 to 15, and
    // the caret lands at byte 2 + 3 = 5, which is character 3.
    m.select(2, 7);
    m.insert("\xE2\x80\x94", Source::Typed);  // an em dash: 3 bytes, 1 character
    EXPECT_EQ(m.text(), "I \xE2\x80\x94 about exams");
    EXPECT_EQ(m.charCount(), 15u);
    EXPECT_EQ(m.charIndex(m.active()), 3u);
    EXPECT_EQ(m.byteOffset(3), 5u);
}

TEST(TextEditInsert, CleansWhatComesIn) {
    struct Case {
        TextInputLines lines;
        std::string in;
        std::string out;
    };
    // CR LF counts as one break, and a lone CR or U+2028 is a break too; a single-line field turns
    // each into a space. Control characters go, except the tab. A byte that is not UTF-8 becomes
    // U+FFFD. The literals are split before "byte" because the b would otherwise be read as part
    // of the hex escape.
    const Case cases[] = {
        {TextInputLines::Multi, "a\r\nb\rc\nd", "a\nb\nc\nd"},
        {TextInputLines::Single, "a\r\nb\nc", "a b c"},
        {TextInputLines::Multi, "tab\there\x01\x7F", "tab\there"},
        {TextInputLines::Multi,
         std::string("bad\xFF"
                     "byte"),
         "bad\xEF\xBF\xBD"
         "byte"},
        {TextInputLines::Multi, "line\xE2\x80\xA8sep", "line\nsep"},
    };
    rt::log::Capture capture;
    for (const auto& c : cases) {
        auto m = model(c.lines);
        m.insert(c.in, Source::Pasted);
        EXPECT_EQ(m.text(), c.out);
        m.setText(c.in);  // a program's text is kept as the field can show it, too
        EXPECT_EQ(m.text(), c.out);
    }
    EXPECT_TRUE(capture.contains("invalid UTF-8"));
}

TEST(TextEditInsert, MaxCharsCutsUserInputButNotTheProgramsText) {
    auto m = model();
    TextEditRules rules = m.rules();
    rules.maxChars = 5;
    m.setRules(rules);
    typeEach(m, "abcdefg");
    EXPECT_EQ(m.text(), "abcde");
    // The field is full, so nothing gets in, and insert() returns false to say that the text did
    // not change.
    EXPECT_FALSE(m.insert("x", Source::Typed));
    m.select(1, 3);  // replacing two characters leaves room for two
    // The cut counts characters, not bytes: two of the three é get in, although they take four
    // bytes. Text that is too long is shortened rather than refused whole.
    m.insert("\xC3\xA9\xC3\xA9\xC3\xA9", Source::Pasted);
    EXPECT_EQ(m.text(), "a\xC3\xA9\xC3\xA9"
                        "de");
    m.setText("a program may set a longer text");
    EXPECT_EQ(m.charCount(), 31u);
}

TEST(TextEditInsert, RestrictFiltersUserInputButLineBreaksPass) {
    auto m = model();
    TextEditRules rules = m.rules();
    rules.restrict = CharacterFilter(std::string("0-9"));
    m.setRules(rules);
    typeEach(m, "a1b2\n3c");
    EXPECT_EQ(m.text(), "12\n3");
    // No character passes the filter, so nothing is inserted and the result is false.
    EXPECT_FALSE(m.insert("abc", Source::Pasted));
}

TEST(TextEditDelete, BackwardForwardAndSelection) {
    auto m = model();
    m.setText("worry time");
    // The delete calls take the position to delete up to, not a count. setText() has left the
    // caret at byte 10, the end, so this range is empty.
    EXPECT_FALSE(m.deleteForwardTo(10)) << "nothing after the caret";
    EXPECT_TRUE(m.deleteBackwardTo(9));
    EXPECT_EQ(m.text(), "worry tim");
    m.moveTo(0, TextEditModel::Extend::No);
    EXPECT_FALSE(m.deleteBackwardTo(0));
    EXPECT_TRUE(m.deleteForwardTo(1));
    EXPECT_EQ(m.text(), "orry tim");
    // The anchor is 4 and the caret 0. The target passed next equals the caret, yet "orry" goes,
    // because a selection takes precedence over the target.
    m.select(4, 0);
    EXPECT_TRUE(m.deleteBackwardTo(0)) << "a selection goes whatever the direction";
    EXPECT_EQ(m.text(), " tim");
}

TEST(TextEditUndo, TypingUndoesWordByWordAndRedoes) {
    auto m = model();
    typeEach(m, "one two");
    // A typed space closes the step of the word before it, so the history holds "one " and "two".
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.text(), "one ");
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.text(), "");
    EXPECT_FALSE(m.undo());
    EXPECT_TRUE(m.redo());
    EXPECT_EQ(m.text(), "one ");
    EXPECT_TRUE(m.redo());
    EXPECT_EQ(m.text(), "one two");
    EXPECT_FALSE(m.redo());
}

TEST(TextEditUndo, StepsBreakAtMovesPastesAndDeletes) {
    auto m = model();
    typeEach(m, "abc");
    m.moveTo(1, TextEditModel::Extend::No);
    m.breakUndoGroup();
    // From here the history grows to four steps: "abc", "X", the paste, and the two backspaces
    // together. The undos below take them back in reverse.
    typeEach(m, "X");
    m.insert("PASTE", Source::Pasted);
    m.deleteBackwardTo(m.active() - 1);
    m.deleteBackwardTo(m.active() - 1);  // backspaces group
    EXPECT_EQ(m.text(), "aXPASbc");
    m.undo();
    EXPECT_EQ(m.text(), "aXPASTEbc");
    EXPECT_EQ(m.active(), 7u) << "the caret goes back where it was";
    m.undo();
    EXPECT_EQ(m.text(), "aXbc");
    m.undo();
    EXPECT_EQ(m.text(), "abc");
    EXPECT_EQ(m.active(), 1u);
    m.undo();
    EXPECT_EQ(m.text(), "");
    // Brings "abc" back and leaves three steps to redo, which the insert then discards.
    m.redo();
    m.insert("new", Source::Typed);
    EXPECT_FALSE(m.canRedo()) << "a new edit drops what could be redone";
}

TEST(TextEditUndo, ProgramsTextStartsANewHistoryAndLongHistoriesAreBounded) {
    auto m = model();
    typeEach(m, "typed");
    m.setText("set");
    EXPECT_FALSE(m.canUndo());
    // Pasted, because each paste is a step of its own, whereas typed letters would join into one
    // word. The 50 oldest steps fall out of the history, so undoing everything still leaves "set"
    // and 50 letters.
    for (std::size_t i = 0; i < TextEditModel::MAX_UNDO_STEPS + 50; ++i)
        m.insert("p", Source::Pasted);
    int steps = 0;
    while (m.undo()) ++steps;
    EXPECT_EQ(steps, static_cast<int>(TextEditModel::MAX_UNDO_STEPS));
    EXPECT_EQ(m.charCount(), 3u + 50u);
}

TEST(TextEditComposition, ShownApartFromTheTextUntilCommitted) {
    auto m = model();
    m.setText("Go ");
    // False, since the text itself is unchanged. The cursor goes in as characters and is read back
    // in bytes: one kana is 3.
    EXPECT_FALSE(m.setComposition("\xE3\x81\xAB\xE3\x81\xBB", 1));  // にほ, cursor after に
    EXPECT_TRUE(m.composing());
    EXPECT_EQ(m.text(), "Go ");
    EXPECT_EQ(m.compositionCursor(), 3u);
    m.setComposition("", 0);
    EXPECT_FALSE(m.composing());
    m.setComposition("ni", 2);
    EXPECT_TRUE(m.commitComposition("\xE6\x97\xA5\xE6\x9C\xAC"));  // 日本
    EXPECT_EQ(m.text(), "Go \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_FALSE(m.composing());
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.text(), "Go ");
}

TEST(TextEditComposition, StartingOverASelectionDeletesIt) {
    auto m = model();
    m.setText("replace me");
    m.select(8, 10);
    // True here, because deleting the selected "me" did change the text.
    EXPECT_TRUE(m.setComposition("you", 3));
    EXPECT_EQ(m.text(), "replace ");
    m.commitComposition("you");
    EXPECT_EQ(m.text(), "replace you");
}

TEST(TextEditSelection, PositionsAreClampedAndSnappedToCharacters) {
    auto m = model();
    m.setText("\xC3\xA9t\xC3\xA9");  // été: 5 bytes, 3 characters
    m.select(1, 99);
    EXPECT_EQ(m.anchor(), 0u) << "inside é snaps to its start";
    EXPECT_EQ(m.active(), 5u);
    EXPECT_EQ(m.charIndex(m.active()), 3u);
    EXPECT_EQ(m.byteOffset(7), 5u);
    m.selectAll();
    EXPECT_EQ(m.selectedText(), "\xC3\xA9t\xC3\xA9");
}

TEST(CharacterFilter, RangesCaretsAndEscapes) {
    struct Case {
        std::optional<std::string> pattern;
        std::string in;
        std::string out;
    };
    // Without a pattern everything passes. A caret switches to taking characters away: at the
    // start it takes them from the full set, later from what was allowed so far, so "A-Z^Q" turns
    // "QUIZ" into "UIZ". A backslash makes the next character literal, and a dash with nothing
    // before it stands for itself.
    const Case cases[] = {
        {std::nullopt, "anything 123", "anything 123"},
        {std::string(""), "nothing", ""},
        {std::string("A-Z"), "aBcD", "BD"},
        {std::string("a-z 0-9"), "Hi there 42!", "i there 42"},
        {std::string("^0-9"), "a1b2", "ab"},
        {std::string("A-Z^Q"), "QUIZ", "UIZ"},
        {std::string("0-9\\-"), "12-34+5", "12-345"},
        {std::string("\\^\\\\"), "a^\\b", "^\\"},
        {std::string("-a"), "-ab", "-a"},
        {std::string("\xC3\xA0-\xC3\xBF"), "caf\xC3\xA9!", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        CharacterFilter f(c.pattern);
        EXPECT_EQ(f.filter(c.in), c.out) << (c.pattern ? *c.pattern : "(none)");
    }
}

TEST(CharacterFilter, ReportsPatternsItCannotRead) {
    rt::log::Capture capture;
    // The unreadable range is skipped and logged, but the rest of the pattern still counts, so 0
    // is accepted.
    CharacterFilter backwards(std::string("z-a0"));
    EXPECT_TRUE(backwards.accepts(U'0'));
    EXPECT_FALSE(backwards.accepts(U'm'));
    EXPECT_TRUE(capture.contains("backwards"));
    CharacterFilter lone(std::string("ab\\"));
    EXPECT_TRUE(lone.accepts(U'a'));
    EXPECT_TRUE(capture.contains("lone backslash"));
}

}  // namespace
