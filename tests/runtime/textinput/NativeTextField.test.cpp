/*
 * Drives NativeTextField through HeadlessHost as a user would, with keys, mouse, touch, clipboard,
 * an input method and a soft keyboard. The host's input reaches the field that has the focus by
 * way of the runtime's text input service; the field edits its model, lays the text out again and
 * sends events, which the fixture logs. A test therefore gives a field the focus, by assignFocus()
 * or a press, before it types. Blinking, long presses, click counting and the keyboard's slide
 * depend on time, which the tests move on with host.advance().
 */
#include "runtime/textinput/NativeTextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"

using namespace rt;

namespace {

// Holds addresses and not copies, because the names are string objects that might not be
// constructed yet when this array is initialised.
const std::string* const FIELD_EVENTS[] = {
    &TextInputEvents::CHANGE,
    &TextInputEvents::FOCUS_IN,
    &TextInputEvents::FOCUS_OUT,
    &TextInputEvents::SOFT_KEYBOARD_ACTIVATE,
    &TextInputEvents::SOFT_KEYBOARD_ACTIVATING,
    &TextInputEvents::SOFT_KEYBOARD_DEACTIVATE,
};

// A field on a headless screen, with a log of the events it sends (keys apart).
class FieldTest : public ::testing::Test {
protected:
    // The view port covers x 20 to 320 and y 100 to 170; the pointer tests rely on these edges.
    FieldTest() { field = make(TextInputLines::Multi, {20, 100, 300, 70}); }

    // Makes a field, attaches it to the runtime and logs its events. All fields of a test write to
    // the same log, so a line tells the type of an event but not which field sent it.
    NativeTextFieldPtr make(TextInputLines lines, Rect viewPort) {
        auto f = NativeTextField::create(lines);
        f->setFontFamily("Roboto");
        f->setFontSize(24);
        f->setViewPort(viewPort);
        f->attach(host.runtime().textInput());
        for (const std::string* type : FIELD_EVENTS)
            connections.push_back(f->connect(*type, [this, type](Event& e) {
                std::string line = *type;
                // Soft keyboard events also record who caused them, so a line reads as the event's
                // name followed by " user" or " content".
                if (auto* k = dynamic_cast<SoftKeyboardEvent*>(&e))
                    line += k->trigger == SoftKeyboardTrigger::User ? " user" : " content";
                events.push_back(line);
            }));
        return f;
    }

    // Where the caret would stand before a character, in stage coordinates.
    Point at(std::size_t charIndex, const NativeTextFieldPtr& f) const {
        // The layout works with byte offsets, hence the conversion from a character index. Half a
        // unit to the right puts the point just inside the character, and half the height puts it
        // in the middle of the line.
        Rect c = f->layout().caretRect(f->model().byteOffset(charIndex));
        return {f->viewPort().x + c.x + 0.5, f->viewPort().y + c.y + c.height / 2};
    }
    Point at(std::size_t charIndex) const { return at(charIndex, field); }

    std::size_t changes() const {
        return static_cast<std::size_t>(
            std::count(events.begin(), events.end(), TextInputEvents::CHANGE));
    }
    // Anchor first, then the moving end, so a selection made backwards from 10 to 6 reads (10, 6).
    std::pair<std::size_t, std::size_t> selection() const {
        return {field->selectionAnchorIndex(), field->selectionActiveIndex()};
    }

    // Declared first and so destroyed last: the field and its connections go while the runtime
    // still exists.
    HeadlessHost host;
    NativeTextFieldPtr field;
    std::vector<std::string> events;
    std::vector<Connection> connections;
};

using Sel = std::pair<std::size_t, std::size_t>;

TEST_F(FieldTest, ACapitalisationHintGoesToTheKeyboardNeverIntoTheText) {
    field->setAutoCapitalize(AutoCapitalize::Sentence);
    field->assignFocus();
    EXPECT_EQ(host.textPlatform().hints().autoCapitalize, AutoCapitalize::Sentence);
    EXPECT_TRUE(host.typeText("hello. world"));
    EXPECT_EQ(field->text(), "hello. world");
    EXPECT_EQ(changes(), 12u) << "one change per character typed";
}

// The field lays out with the same fonts as every other text: Roboto, then Noto for the rest.
TEST_F(FieldTest, TypedEmojiChineseAndArabicHaveGlyphs) {
    field->setFontFamily("sans-serif-thin");
    field->assignFocus();
    EXPECT_TRUE(host.typeText(
        "exam \U0001F61F \u8003\u8bd5 \u0627\u0644\u0627\u0645\u062a\u062d\u0627\u0646 \u2764"));
    // A width above zero shows that something was laid out, so the count of zero below does not
    // come from an empty layout.
    EXPECT_GT(field->layout().contentWidth(), 0);
    EXPECT_EQ(field->layout().unknownGlyphCount(), 0);
    // A character no font has still counts, so the check can fail.
    field->setText("\U0010FFFD");
    EXPECT_GT(field->layout().unknownGlyphCount(), 0);
}

TEST_F(FieldTest, TypingWhileAFieldIsOnItsWayReachesItInOrder) {
    auto& text = host.runtime().textInput();
    EXPECT_FALSE(host.typeText("lost ")) << "nothing waits for it";
    text.holdTypingForNextField();
    EXPECT_TRUE(text.holdingTyping());
    EXPECT_TRUE(host.typeText("at0.05 "));
    // The two waits add up to 1150 ms, during which the hold must not run out.
    host.advance(550);
    EXPECT_TRUE(host.typeText("at0.6x"));
    // The Backspace is kept in its place among the typed text. Played back in order, it takes away
    // the x, and "at0.05 ", "at0.6" and the Enter make "at0.05 at0.6" with a line break.
    EXPECT_FALSE(host.key(Keys::BACKSPACE)) << "kept for the field";
    host.key(Keys::ENTER);
    host.advance(600);
    EXPECT_EQ(changes(), 0u);
    field->assignFocus();
    EXPECT_EQ(field->text(), "at0.05 at0.6\n");
    EXPECT_FALSE(text.holdingTyping());
    EXPECT_TRUE(host.typeText("at1.2"));
    EXPECT_EQ(field->text(), "at0.05 at0.6\nat1.2");
}

TEST_F(FieldTest, TypingHeldForAFieldThatNeverComesIsDroppedInTime) {
    auto& text = host.runtime().textInput();
    text.holdTypingForNextField();
    EXPECT_TRUE(host.typeText("nobody"));
    // After this time the held text is thrown away and holding ends, so the later typing is
    // refused and a field focused afterwards starts empty.
    host.advance(TextInputService::TYPE_AHEAD_MS);
    EXPECT_FALSE(text.holdingTyping());
    EXPECT_FALSE(host.typeText("late"));
    field->assignFocus();
    EXPECT_EQ(field->text(), "");
}

TEST_F(FieldTest, TheMouseOverAFieldShowsTheTextCursor) {
    host.mouseMove(100, 130);  // inside the view port (20, 100, 300 × 70)
    EXPECT_EQ(host.runtime().pointerCursor(), Cursor::Text);
    // y = 190 is below the field's lower edge at 170.
    host.mouseMove(100, 190);
    EXPECT_EQ(host.runtime().pointerCursor(), Cursor::Arrow);
    field->setVisible(false);
    host.mouseMove(100, 130);
    EXPECT_EQ(host.runtime().pointerCursor(), Cursor::Arrow);
}

TEST_F(FieldTest, WithASoftKeyboardNothingIsHeld) {
    host.simulateSoftKeyboard(300);
    host.runtime().textInput().holdTypingForNextField();
    EXPECT_FALSE(host.runtime().textInput().holdingTyping());
    EXPECT_FALSE(host.typeText("x"));
}

TEST_F(FieldTest, ChangeComesFromTheUserNeverFromTheProgram) {
    field->setText("Set by the app");
    field->selectRange(0, 3);
    field->assignFocus();
    EXPECT_EQ(changes(), 0u);
    // Moves the caret first so that Home has something to undo; Delete then takes the S at the
    // start.
    host.key(EditKeys::RIGHT);
    host.key(EditKeys::HOME);
    EXPECT_EQ(changes(), 0u) << "moving the caret changes nothing";
    host.key(EditKeys::DELETE);
    EXPECT_EQ(changes(), 1u);
    host.key('z', KeyMod::Ctrl);
    EXPECT_EQ(field->text(), "Set by the app");
    EXPECT_EQ(changes(), 2u) << "an undo is the user's edit";
    host.key(Keys::BACKSPACE);  // nothing before the caret
    EXPECT_EQ(changes(), 2u);
}

TEST_F(FieldTest, ShiftArrowsSelectAndTypingReplaces) {
    field->assignFocus();
    host.typeText("worry less");
    // The ten characters end with "less", which begins at 6. The anchor stays at 10 while the
    // moving end goes to 6, and typing then replaces that range.
    host.key(EditKeys::LEFT, KeyMod::Ctrl | KeyMod::Shift);
    EXPECT_EQ(selection(), Sel(10, 6));
    host.typeText("more");
    EXPECT_EQ(field->text(), "worry more");
    host.key(EditKeys::LEFT, KeyMod::Shift);
    host.key(EditKeys::LEFT, KeyMod::Shift);
    EXPECT_EQ(selection(), Sel(10, 8));
    host.key(EditKeys::LEFT);  // collapses to the selection's start
    EXPECT_EQ(selection(), Sel(8, 8));
    // Selects from 8 to 10; the plain Right that follows collapses the selection to its end, as
    // Left collapsed it to its start.
    host.key(EditKeys::END, KeyMod::Shift);
    host.key(EditKeys::RIGHT);
    EXPECT_EQ(selection(), Sel(10, 10));
    host.key(EditKeys::HOME, KeyMod::Shift);
    host.key(Keys::BACKSPACE);
    EXPECT_EQ(field->text(), "");
}

TEST_F(FieldTest, WordAndLineMovement) {
    field->setText("first line\nsecond line here");
    field->assignFocus();
    host.key(EditKeys::HOME, KeyMod::Ctrl);
    EXPECT_EQ(selection(), Sel(0, 0));
    // Ctrl+Right stops at the end of the word, 5, and not at the start of the next one. The first
    // line ends at 10, the second begins at 11 after the line break, and the whole text ends at
    // 27.
    host.key(EditKeys::RIGHT, KeyMod::Ctrl);
    EXPECT_EQ(field->selectionActiveIndex(), 5u);
    host.key(EditKeys::END);
    EXPECT_EQ(field->selectionActiveIndex(), 10u) << "the end of the first line";
    double x = field->caretStageRect().x;
    host.key(EditKeys::DOWN);
    EXPECT_GT(field->selectionActiveIndex(), 11u) << "in the second line";
    // Letters of the two lines do not line up exactly, so the caret may be off by up to 8 units.
    EXPECT_NEAR(field->caretStageRect().x, x, 8) << "straight below";
    host.key(EditKeys::HOME);
    EXPECT_EQ(field->selectionActiveIndex(), 11u);
    host.key(EditKeys::END, KeyMod::Ctrl);
    EXPECT_EQ(field->selectionActiveIndex(), 27u);
    host.key(EditKeys::UP);
    host.key(EditKeys::UP);
    EXPECT_EQ(field->selectionActiveIndex(), 0u) << "up from the first line goes to the start";
    // At the very start there is nothing to delete. From the end the same keys remove "here" but
    // leave the space before it, and Ctrl+Delete at the start removes "first" but leaves the space
    // after it.
    host.key(Keys::BACKSPACE, KeyMod::Ctrl);
    host.key(EditKeys::END, KeyMod::Ctrl);
    host.key(Keys::BACKSPACE, KeyMod::Ctrl);
    EXPECT_EQ(field->text(), "first line\nsecond line ");
    host.key(EditKeys::HOME, KeyMod::Ctrl);
    host.key(EditKeys::DELETE, KeyMod::Ctrl);
    EXPECT_EQ(field->text(), " line\nsecond line ");
}

TEST_F(FieldTest, UpAndDownKeepTheColumnOverShortLines) {
    field->setText("a long first line\nab\na long third line");
    field->assignFocus();
    // Index 10 is in the first line, which ends at 17. The short line covers 18 to 20, so Down
    // stops at its end, 20. The wanted x must be remembered from the first line; taken anew from
    // the short one, the second Down would land too far left.
    field->selectRange(10, 10);
    double x = field->caretStageRect().x;
    host.key(EditKeys::DOWN);
    EXPECT_EQ(field->selectionActiveIndex(), 20u) << "the end of the short line";
    host.key(EditKeys::DOWN);
    EXPECT_GT(field->selectionActiveIndex(), 21u);
    EXPECT_NEAR(field->caretStageRect().x, x, 8) << "back in the first column";
}

TEST_F(FieldTest, WrappedLinesMoveByWhatIsShown) {
    field->setText("one two three four five six seven eight nine ten eleven twelve");
    field->assignFocus();
    // The text has no line breaks, so more than one line means the layout wrapped it, and Home,
    // End and Down have to follow the wrapped lines.
    ASSERT_GT(field->layout().lineCount(), 1);
    host.key(EditKeys::HOME, KeyMod::Ctrl);
    host.key(EditKeys::END);
    std::size_t end = field->selectionActiveIndex();
    EXPECT_GT(end, 0u);
    EXPECT_LT(end, field->text().size()) << "End stops at the end of the visual line";
    EXPECT_EQ(field->text()[end], ' ') << "before the space the line wraps at";
    host.key(EditKeys::DOWN, KeyMod::Shift);
    host.key(EditKeys::HOME, KeyMod::Shift);
    EXPECT_EQ(field->selectionActiveIndex(), end + 1)
        << "the second visual line starts after the space";
}

TEST_F(FieldTest, EnterBreaksTheLineInMultiLineFieldsOnly) {
    field->assignFocus();
    host.typeText("one\ntwo");
    EXPECT_EQ(field->text(), "one\ntwo");

    int stageEnters = 0;
    // Connected after the multi-line typing, so the count covers the single-line field's Enter
    // alone.
    auto onKey = host.stage().connect(KeyEvents::KEY_DOWN, [&](Event& e) {
        if (e.as<KeyEvent>().keyCode == Keys::ENTER) ++stageEnters;
    });
    auto single = make(TextInputLines::Single, {20, 300, 300, 40});
    single->assignFocus();
    host.typeText("a");
    host.key(Keys::ENTER);
    EXPECT_EQ(single->text(), "a");
    EXPECT_EQ(stageEnters, 1) << "a single-line field leaves Enter to the app";
    // A single-line field turns a line break in a set text into a space, whereas a typed Enter
    // adds nothing.
    single->setText("pasted\nlines");
    EXPECT_EQ(single->text(), "pasted lines");
}

TEST_F(FieldTest, MouseDragSelectsAndShiftClickExtends) {
    field->setText("Worry less, live more");
    host.mouseDown(at(0).x, at(0).y);
    EXPECT_TRUE(field->focused());
    host.mouseMove(at(5).x, at(5).y);
    host.mouseMove(at(10).x, at(10).y);
    host.mouseUp(at(10).x, at(10).y);
    EXPECT_EQ(selection(), Sel(0, 10));
    // Lets the multi-click time pass, so that the next click does not count as the second one of a
    // double click.
    host.advance(1000);
    // With Shift the anchor from the drag, 0, stays and just the active end moves to 17.
    host.mouseClick(at(17).x, at(17).y, KeyMod::Shift);
    EXPECT_EQ(selection(), Sel(0, 17));
    host.advance(1000);
    host.mouseClick(at(3).x, at(3).y);
    EXPECT_EQ(selection(), Sel(3, 3));
}

TEST_F(FieldTest, DoubleClickSelectsAWordAndTripleClickTheParagraph) {
    field->setText("Worry less, live more\nnext");
    Point p = at(8);  // inside "less"
    host.mouseClick(p.x, p.y);
    host.mouseClick(p.x, p.y);
    // "less" covers 6 to 10 without the comma. The third click takes the paragraph, 0 to 21, which
    // stops before the line break.
    EXPECT_EQ(selection(), Sel(6, 10));
    host.mouseClick(p.x, p.y);
    EXPECT_EQ(selection(), Sel(0, 21));
    host.advance(TextInputService::MULTI_CLICK_MS + 1);
    host.mouseClick(p.x, p.y);
    EXPECT_EQ(selection(), Sel(8, 8)) << "too slow for a double click";
    // A double click and a drag select whole words.
    host.advance(1000);
    // The drag starts in "Worry", 0 to 5, and ends at 13 inside "live", 12 to 16. Both words are
    // taken whole, which gives 0 to 16.
    Point q = at(1);
    host.mouseClick(q.x, q.y);
    host.mouseDown(q.x, q.y);
    host.mouseMove(at(13).x, at(13).y);
    host.mouseUp(at(13).x, at(13).y);
    EXPECT_EQ(selection(), Sel(0, 16));
}

TEST_F(FieldTest, TouchTapsPlaceTheCaretLongPressSelectsAndDragScrolls) {
    field->setText("Worry less, live more");
    host.tap(at(3).x, at(3).y);
    EXPECT_TRUE(field->focused());
    EXPECT_EQ(selection(), Sel(3, 3));
    host.advance(1000);
    host.press(at(8).x, at(8).y);
    // Held longer than the limit, the press selects the word at 8, and letting go must not
    // collapse it to a caret.
    host.advance(NativeTextField::LONG_PRESS_MS + 10);
    host.release(at(8).x, at(8).y);
    EXPECT_EQ(selection(), Sel(6, 10));

    std::string many;
    // Forty lines are far taller than the 70 units of the view port, so there is something to
    // scroll.
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
    field->setText(many);
    field->selectRange(0, 0);
    ASSERT_EQ(field->layout().scrollY(), 0);
    host.advance(1000);
    // The finger goes from y = 160 to 110, which is 50 upwards, and the text scrolls by the same
    // 50.
    host.press(200, 160);
    host.move(200, 140);
    host.move(200, 110);
    host.release(200, 110);
    EXPECT_EQ(field->layout().scrollY(), 50) << "the text follows the finger";
    EXPECT_EQ(selection(), Sel(0, 0)) << "a scroll is not a tap";
    EXPECT_TRUE(host.wheel(100, 120, 1));
    EXPECT_GT(field->layout().scrollY(), 50);
}

TEST_F(FieldTest, CopyCutAndPasteUseTheClipboard) {
    field->setText("keep this part");
    field->assignFocus();
    field->selectRange(5, 9);
    host.key('c', KeyMod::Ctrl);
    EXPECT_EQ(host.clipboardText(), "this");
    // The word goes but the spaces on both sides stay, which is why two spaces are left in a row.
    host.key('x', KeyMod::Ctrl);
    EXPECT_EQ(field->text(), "keep  part");
    host.key(EditKeys::END, KeyMod::Ctrl);
    host.key('v', KeyMod::Ctrl);
    EXPECT_EQ(field->text(), "keep  partthis");
    // The carriage return is dropped on pasting: the field receives a single line break.
    host.setClipboardText("Line one\r\nline two");
    host.key(EditKeys::INSERT, KeyMod::Shift);
    EXPECT_EQ(field->text(), "keep  partthisLine one\nline two");
    host.key('a', KeyMod::Ctrl);
    host.key(EditKeys::INSERT, KeyMod::Ctrl);
    EXPECT_EQ(host.clipboardText(), field->text());
    // One cut and two pastes. Copying and selecting all do not count.
    EXPECT_EQ(changes(), 3u);
}

TEST_F(FieldTest, UndoAndRedoTheLastEdits) {
    field->assignFocus();
    host.typeText("I worry about");
    host.setClipboardText(" money");
    host.key('v', KeyMod::Ctrl);
    host.key(Keys::BACKSPACE);
    host.key(Keys::BACKSPACE);
    EXPECT_EQ(field->text(), "I worry about mon");
    // The two Backspaces come back in one step and the paste goes in one step, while typed text is
    // taken back a word at a time.
    const char* steps[] = {"I worry about money", "I worry about", "I worry ", "I ", ""};
    for (const char* expected : steps) {
        host.key('z', KeyMod::Ctrl);
        EXPECT_EQ(field->text(), expected);
    }
    host.key('y', KeyMod::Ctrl);
    host.key('z', KeyMod::Ctrl | KeyMod::Shift);
    EXPECT_EQ(field->text(), "I worry ");
}

TEST_F(FieldTest, CompositionShowsInPlaceAndCommits) {
    field->assignFocus();
    host.typeText("Go to ");
    std::size_t before = changes();
    EXPECT_TRUE(host.compose("\xE3\x81\xAB\xE3\x81\xBB", 2));  // にほ
    // Text being composed appears in the layout but not in text(), so the app does not see it
    // before it is committed.
    EXPECT_EQ(field->text(), "Go to ");
    EXPECT_EQ(field->layout().shownText(), "Go to \xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(changes(), before) << "a composition is not yet an edit";
    // The input method's window follows the caret at the end of the composition.
    Rect candidate = host.textPlatform().textInputRect();
    EXPECT_GT(candidate.x, at(6).x);
    EXPECT_NEAR(candidate.y, field->caretStageRect().y, 0.5);
    // If the field acted on this key itself, the caret would move and the committed text would
    // land before the space.
    host.key(EditKeys::LEFT);                                         // the input method's key
    EXPECT_TRUE(host.commitComposition("\xE6\x97\xA5\xE6\x9C\xAC"));  // 日本
    // An empty composition after the commit clears the preview and must not take away what was
    // committed.
    host.compose("", 0);
    EXPECT_EQ(field->text(), "Go to \xE6\x97\xA5\xE6\x9C\xAC");
    // Indexes count characters and not bytes: 6 for "Go to " and 2 more, although those two take
    // six bytes.
    EXPECT_EQ(field->selectionActiveIndex(), 8u);
    EXPECT_EQ(changes(), before + 1);
    EXPECT_EQ(field->layout().shownText(), field->text());
}

TEST_F(FieldTest, FocusLossDropsAnUnfinishedComposition) {
    field->assignFocus();
    host.compose("abc", 3);
    host.runtime().textInput().clearFocus();
    EXPECT_FALSE(field->model().composing());
    EXPECT_EQ(field->layout().shownText(), "");
    EXPECT_FALSE(host.compose("x", 1)) << "nothing is composing without a focused field";
}

TEST_F(FieldTest, TwentyThousandCharactersPasteIntoTwoLinesAndScroll) {
    std::string big;
    while (big.size() < 20000) big += "worry ";
    // The loop runs past the goal, to 20,004 characters, so the text is cut to the exact size.
    big.resize(20000);
    field->assignFocus();
    host.setClipboardText(big);
    host.key('v', KeyMod::Ctrl);
    EXPECT_EQ(field->model().charCount(), 20000u);
    EXPECT_EQ(field->text(), big) << "nothing is lost";
    EXPECT_GT(field->layout().lineCount(), 300);
    EXPECT_GT(field->layout().scrollY(), 0);
    // Pasting leaves the caret at the end, so the field must have scrolled far enough to show it
    // between its upper and lower edges.
    Rect caret = field->caretStageRect();
    EXPECT_GE(caret.y, field->viewPort().y);
    EXPECT_LE(caret.bottom(), field->viewPort().bottom()) << "the caret is in view";
    // And it stays editable from either end.
    host.typeText("!");
    host.key(EditKeys::HOME, KeyMod::Ctrl);
    EXPECT_EQ(field->layout().scrollY(), 0);
    host.typeText("A");
    EXPECT_EQ(field->model().charCount(), 20002u);
    EXPECT_EQ(field->text().front(), 'A');
    EXPECT_EQ(field->text().back(), '!');
}

TEST_F(FieldTest, SingleLineFieldsScrollSideways) {
    auto single = make(TextInputLines::Single, {20, 300, 120, 40});
    single->assignFocus();
    host.typeText("a sentence far longer than the field is wide");
    EXPECT_GT(single->layout().scrollX(), 0);
    Rect caret = single->caretStageRect();
    // The caret has to fit inside the right edge as a whole, not just with its left side.
    EXPECT_LE(caret.right(), single->viewPort().right());
    host.key(EditKeys::HOME);
    EXPECT_EQ(single->layout().scrollX(), 0);
}

TEST_F(FieldTest, RulesForWhatTheUserEnters) {
    field->setMaxChars(6);
    field->setRestrict(std::string("a-z "));
    field->assignFocus();
    // The capital H is not in the allowed set and is dropped. "i ther" then makes six characters,
    // the maximum, so the rest is refused. setText() below is bound by neither rule.
    host.typeText("Hi there, you");
    EXPECT_EQ(field->text(), "i ther");
    field->setText("The program is not limited");
    EXPECT_EQ(field->text(), "The program is not limited");

    // A maximum of 0 and an empty restriction switch the two rules off, as the next typing shows
    // with a digit.
    field->setMaxChars(0);
    field->setRestrict(std::nullopt);
    field->setText("");
    field->setDisplayAsPassword(true);
    host.typeText("s3cret");
    EXPECT_EQ(field->text(), "s3cret");
    // Six bullets of three bytes each, one for each character typed. The layout alone is masked;
    // text() still returns what was entered.
    EXPECT_EQ(field->layout().shownText(),
              "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    host.setClipboardText("before");
    host.key('a', KeyMod::Ctrl);
    host.key('c', KeyMod::Ctrl);
    // Cutting is refused as a whole: the clipboard keeps its old text and the field keeps its own.
    host.key('x', KeyMod::Ctrl);
    EXPECT_EQ(host.clipboardText(), "before") << "a password never reaches the clipboard";
    EXPECT_EQ(field->text(), "s3cret");
    EXPECT_TRUE(host.textPlatform().hints().password);
}

TEST_F(FieldTest, AReadOnlyFieldSelectsAndCopiesButDoesNotChange) {
    field->setText("Read me");
    field->setEditable(false);
    field->assignFocus();
    EXPECT_FALSE(host.textPlatform().textInputActive()) << "no keyboard for a read-only field";
    host.typeText("x");
    host.key(Keys::BACKSPACE);
    host.key('v', KeyMod::Ctrl);
    EXPECT_EQ(field->text(), "Read me");
    // The caret stands at the end after setText(), so one word to the left selects "me".
    host.key(EditKeys::LEFT, KeyMod::Ctrl | KeyMod::Shift);
    host.key('c', KeyMod::Ctrl);
    EXPECT_EQ(host.clipboardText(), "me");
    EXPECT_FALSE(field->blinking());
    EXPECT_EQ(changes(), 0u);
    // The field has kept its focus, so text input must start as soon as it becomes editable,
    // without focusing it again.
    field->setEditable(true);
    EXPECT_TRUE(host.textPlatform().textInputActive());
}

TEST_F(FieldTest, KeysReachListenersFirstAndTheStageOnlyWhenTheFieldLeavesThem) {
    std::vector<std::string> keys;
    bool cancelBack = false;
    auto down = field->connect(TextInputEvents::KEY_DOWN, [&](Event& e) {
        auto& k = e.as<KeyEvent>();
        keys.push_back("down " + std::to_string(k.keyCode) + (k.ctrl ? " ctrl" : "") +
                       (k.shift ? " shift" : ""));
        // With cancelBack set, the listener both prevents the default and stops the event. The key
        // then does not reach the stage, and host.key() returns false.
        if (k.keyCode == Keys::BACK && cancelBack) {
            e.preventDefault();
            e.stopImmediatePropagation();
        }
    });
    auto up = field->connect(TextInputEvents::KEY_UP, [&](Event& e) {
        keys.push_back("up " + std::to_string(e.as<KeyEvent>().keyCode));
    });
    std::vector<int> stageKeys;
    auto onStage = host.stage().connect(
        KeyEvents::KEY_DOWN, [&](Event& e) { stageKeys.push_back(e.as<KeyEvent>().keyCode); });
    field->assignFocus();
    host.key('a', KeyMod::Ctrl | KeyMod::Shift);
    // 97 is the code of the letter a; one host.key() call sends the press and the release.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 97 ctrl shift", "up 97"}));
    EXPECT_TRUE(stageKeys.empty()) << "keys the field takes stay with it";

    EXPECT_TRUE(host.key(Keys::BACK)) << "back is the app's to decide";
    EXPECT_EQ(stageKeys, std::vector<int>{Keys::BACK});
    cancelBack = true;
    EXPECT_FALSE(host.key(Keys::BACK)) << "cancelled in the field, it stops there";
    EXPECT_EQ(stageKeys.size(), 1u);
    host.key(EditKeys::TAB);
    EXPECT_EQ(stageKeys.size(), 2u);

    host.runtime().textInput().clearFocus();
    keys.clear();
    // Without a focused field the key goes straight to the stage, and the field's listeners hear
    // nothing.
    host.key('b');
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(stageKeys.size(), 3u);
}

TEST_F(FieldTest, FocusMovesBetweenFieldsAndStaysOnPressesElsewhere) {
    auto other = make(TextInputLines::Single, {20, 300, 300, 40});
    field->assignFocus();
    EXPECT_EQ(events, std::vector<std::string>{TextInputEvents::FOCUS_IN});
    EXPECT_TRUE(host.textPlatform().textInputActive());
    other->assignFocus();
    EXPECT_FALSE(field->focused());
    EXPECT_TRUE(other->focused());
    // The old field is told that it lost the focus before the new one is told that it has it.
    EXPECT_EQ(events,
              (std::vector<std::string>{TextInputEvents::FOCUS_IN, TextInputEvents::FOCUS_OUT,
                                        TextInputEvents::FOCUS_IN}));
    int stagePresses = 0;
    auto onPress = host.stage().connect(PointerEvents::DOWN, [&](Event&) { ++stagePresses; });
    // This point is below both fields, which end at y = 170 and y = 340.
    host.tap(200, 600);
    EXPECT_EQ(stagePresses, 1);
    EXPECT_TRUE(other->focused()) << "a press elsewhere leaves the focus where it is";
    host.tap(at(0).x, at(0).y);
    EXPECT_TRUE(field->focused());
    EXPECT_EQ(stagePresses, 1) << "a press on a field is the field's";
    host.runtime().textInput().clearFocus();
    EXPECT_FALSE(host.textPlatform().textInputActive());
    field->setVisible(false);
    host.tap(at(0).x, at(0).y);
    EXPECT_EQ(stagePresses, 2) << "a hidden field takes no presses";
}

TEST_F(FieldTest, CaretBlinksOnlyWhileFocused) {
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    // An hour passes with no timer pending and no frame run, so the field costs nothing until it
    // gets the focus.
    host.advance(3'600'000);
    EXPECT_EQ(host.framesRun(), 0u) << "an idle screen with an unfocused field sleeps";
    field->assignFocus();
    EXPECT_TRUE(field->caretVisible());
    // One interval flips the caret. After three of them it is off, which is the state in which
    // typing has to bring it back.
    host.advance(NativeTextField::BLINK_MS);
    EXPECT_FALSE(field->caretVisible());
    host.advance(NativeTextField::BLINK_MS);
    EXPECT_TRUE(field->caretVisible());
    host.advance(NativeTextField::BLINK_MS);
    host.typeText("a");
    EXPECT_TRUE(field->caretVisible()) << "typing shows the caret at once";
    // Left alone, the caret stops blinking and stays on.
    host.advance(NativeTextField::BLINK_IDLE_MS + 2 * NativeTextField::BLINK_MS);
    EXPECT_FALSE(field->blinking());
    EXPECT_TRUE(field->caretVisible());
    // A key starts the blinking again after the idle time has stopped it.
    host.key(EditKeys::LEFT);
    EXPECT_TRUE(field->blinking());
    host.runtime().textInput().clearFocus();
    EXPECT_FALSE(field->blinking());
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    EXPECT_EQ(host.framesRun(), 0u) << "blinking draws on timers, it asks for no frames";
}

TEST_F(FieldTest, HardwareKeyboardSitsAtTheBottomEdge) {
    field->assignFocus();
    // An empty rectangle on the lower edge of the 375 × 667 stage. A simulated soft keyboard that
    // is down reports y = 0 instead, so the two cases can be told apart.
    EXPECT_EQ(host.softKeyboardRect(), (Rect{0, 667, 375, 0}));
    EXPECT_EQ(events, std::vector<std::string>{TextInputEvents::FOCUS_IN})
        << "no soft keyboard, no events";
}

TEST_F(FieldTest, ASimulatedSoftKeyboardRisesMovesAndGoes) {
    host.simulateSoftKeyboard(260, 250);
    EXPECT_TRUE(host.softKeyboardRect().isEmpty()) << "down: nothing covered";
    EXPECT_EQ(host.softKeyboardRect().y, 0);
    field->assignFocus();
    EXPECT_EQ(events,
              (std::vector<std::string>{TextInputEvents::FOCUS_IN,
                                        TextInputEvents::SOFT_KEYBOARD_ACTIVATING + " content"}));
    host.advance(100);
    // Part of the way up: below the stage's height, 667, but not yet at its resting place, 667 -
    // 260 = 407.
    double rising = host.softKeyboardRect().y;
    EXPECT_LT(rising, 667);
    EXPECT_GT(rising, 407);
    host.advance(200);
    EXPECT_EQ(host.softKeyboardRect(), (Rect{0, 407, 375, 260}));
    EXPECT_EQ(events.back(), TextInputEvents::SOFT_KEYBOARD_ACTIVATE + " content");
    host.setSoftKeyboardHeight(300);  // a suggestion bar appears
    // 667 - 300 = 367: a new height takes effect at once while the keyboard is up.
    EXPECT_EQ(host.softKeyboardRect().y, 367);

    host.runtime().textInput().clearFocus();
    EXPECT_EQ(events.back(), TextInputEvents::SOFT_KEYBOARD_DEACTIVATE + " content");
    EXPECT_TRUE(host.softKeyboardRect().isEmpty());

    field->assignFocus();
    host.advance(300);
    // Empties the log so that just the events of the dismissal are compared. Dismissing counts as
    // the user's act and takes the focus along, while clearFocus() above was reported as "
    // content".
    events.clear();
    host.dismissSoftKeyboard();
    EXPECT_EQ(events, (std::vector<std::string>{TextInputEvents::SOFT_KEYBOARD_DEACTIVATE + " user",
                                                TextInputEvents::FOCUS_OUT}));
    EXPECT_FALSE(field->focused());
    host.useHardwareKeyboard();
    EXPECT_EQ(host.softKeyboardRect().y, 667);
}

TEST_F(FieldTest, TheHostMayReportAnyKeyboardRectangle) {
    host.setSoftKeyboardRect({20, 300, 335, 200});  // a floating keyboard
    EXPECT_TRUE(host.softKeyboardRect().isEmpty()) << "down until a field wants text";
    field->assignFocus();
    // A rectangle set by the host is reported as it is, even when it does not touch the lower
    // edge.
    EXPECT_EQ(host.softKeyboardRect(), (Rect{20, 300, 335, 200}));
    EXPECT_EQ(events.back(), TextInputEvents::SOFT_KEYBOARD_ACTIVATE + " content");
    host.setSoftKeyboardRect({0, 350, 375, 317});
    EXPECT_EQ(host.softKeyboardRect(), (Rect{0, 350, 375, 317}));
}

TEST_F(FieldTest, DrawsOnlyWhereItChanged) {
    field->setText("Draw me");
    host.render();
    field->assignFocus();
    // Draws the change of focus first, so that the next damage comes from the blink alone.
    host.render();
    host.advance(NativeTextField::BLINK_MS);  // the caret goes off
    host.render();
    Rect blink = host.renderer().stats().lastDamage;
    EXPECT_FALSE(blink.isEmpty());
    EXPECT_LT(blink.width, 12) << "a blink redraws the caret, not the field";
    EXPECT_TRUE(
        Rect(field->viewPort()).contains(blink.x + blink.width / 2, blink.y + blink.height / 2));
    std::uint64_t rendered = host.renderer().stats().framesRendered;
    host.render();
    EXPECT_EQ(host.renderer().stats().framesRendered, rendered) << "nothing changed, nothing drawn";
    host.typeText("!");
    host.render();
    Rect typed = host.renderer().stats().lastDamage;
    // Allows 4 units beyond the field's own size; anything wider would mean that more than the
    // field was redrawn.
    EXPECT_LE(typed.width, field->viewPort().width + 4);
    EXPECT_LE(typed.height, field->viewPort().height + 4);
}

TEST_F(FieldTest, ADisposedFieldIsSilentAndGone) {
    field->assignFocus();
    int afterDispose = 0;
    auto onChange = field->connect(TextInputEvents::CHANGE, [&](Event&) {
        field->dispose();  // the owner gives up in the middle of an edit
    });
    // The listener disposes the field while "a" is being entered, so the "b" that follows in the
    // same call must not be added.
    host.typeText("ab");
    EXPECT_TRUE(field->disposed());
    EXPECT_EQ(field->text(), "a");
    auto late = field->connect(TextInputEvents::FOCUS_IN, [&](Event&) { ++afterDispose; });
    // Focusing and attaching a disposed field have no effect, and the listener connected just
    // before is not called.
    field->assignFocus();
    field->attach(host.runtime().textInput());
    EXPECT_FALSE(field->attached());
    EXPECT_EQ(afterDispose, 0);
    EXPECT_EQ(host.runtime().textInput().focusedField(), nullptr);
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    EXPECT_FALSE(host.typeText("c"));
}

TEST_F(FieldTest, ViewPortsThatMakeNoSenseAreRefused) {
    rt::log::Capture capture;
    // Both a negative and an infinite width are refused; the view port from the fixture stays and
    // a message is logged. The font size behaves alike: -3 leaves the 24 set by make().
    field->setViewPort({0, 0, -10, 20});
    field->setViewPort({0, 0, std::numeric_limits<double>::infinity(), 20});
    EXPECT_EQ(field->viewPort(), (Rect{20, 100, 300, 70}));
    EXPECT_TRUE(capture.contains("view port"));
    field->setFontSize(-3);
    EXPECT_EQ(field->fontSize(), 24);
}

// The test holds the field by a shared pointer beyond the life of the host. When the runtime goes,
// it must dispose the field and stop its blinking, while the text itself can still be set and
// read.
TEST(NativeTextFieldLifetime, AFieldMayOutliveItsRuntime) {
    NativeTextFieldPtr kept;
    {
        HeadlessHost host;
        kept = NativeTextField::create(TextInputLines::Multi);
        kept->setViewPort({0, 0, 100, 40});
        kept->attach(host.runtime().textInput());
        kept->assignFocus();
        ASSERT_TRUE(kept->blinking());
    }
    EXPECT_TRUE(kept->disposed());
    EXPECT_FALSE(kept->blinking());
    kept->setText("still usable as a value");
    EXPECT_EQ(kept->text(), "still usable as a value");
}

}  // namespace
