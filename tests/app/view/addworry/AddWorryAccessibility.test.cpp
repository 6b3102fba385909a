// The add-worry page as a keyboard and a screen reader meet it: the frame named by its title,
// the text entry named by its prompt, OK disabled until the text is worth keeping, and presses
// that do what taps do.

#include <gtest/gtest.h>

#include "tests/app/view/addworry/AddWorryScenario.h"
#include "tests/support/AccessibleItems.h"

namespace frettle::addworrytest {
namespace {

using frettle_test::AccessibleItems;
using Role = rt::AccessibleRole;

struct AddWorryAccessibility : AddWorryScenario {
    AccessibleItems items() { return AccessibleItems(host.stage()); }
};

TEST_F(AddWorryAccessibility, ThePageIsAFrameWithTheEntryAndItsTwoButtons) {
    openAddWorry();
    host.advance(1000);
    auto seen = items();
    EXPECT_EQ(seen.topFrameName(), "A new worry") << seen.listing();
    auto& entry = seen.get(Role::TextEntry, AddWorryView::PROMPT);
    ASSERT_FALSE(entry.actions().empty());
    EXPECT_EQ(entry.actions().front().name, TextEntry::FOCUS_ACTION);
    EXPECT_TRUE(seen.has(Role::PushButton, "Back"));
    EXPECT_FALSE(seen.get(Role::PushButton, "OK").enabled()) << "nothing is written yet";
    // The confirmation panel waits out of sight; the card art is drawn only.
    EXPECT_FALSE(seen.has(Role::PushButton, "Tap to go home"));
    EXPECT_TRUE(screen().okButton()->clip()->accessibilityHidden());
}

TEST_F(AddWorryAccessibility, TheEntrysActionHandsTheKeyboardBackToTheField) {
    openAddWorry();
    textInput().clearFocus();
    ASSERT_FALSE(fieldFocused());
    ASSERT_TRUE(items().get(Role::TextEntry, AddWorryView::PROMPT).performDefault());
    EXPECT_TRUE(fieldFocused());
    type("The boiler");
    EXPECT_EQ(field().text(), "The boiler");
}

TEST_F(AddWorryAccessibility, OkFollowsTheTextAndItsPressKeepsTheWorryAsATapWould) {
    openAddWorry();
    type("The boiler's noise");
    auto& ok = items().get(Role::PushButton, "OK");
    EXPECT_TRUE(ok.enabled());
    heard.clear();
    ASSERT_TRUE(ok.performDefault());
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 1);
    ASSERT_EQ(activeList().getWorries().size(), 1u);
    EXPECT_EQ(activeList().getWorries().front()->text(), "The boiler's noise");
    host.advance(1500);

    auto done = items();
    auto& home = done.get(Role::PushButton, "Tap to go home");
    EXPECT_EQ(home.description(),
              "Worry saved. It can wait until your Frettle time. You can let it go for now.");
    ASSERT_TRUE(home.performDefault());
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

TEST_F(AddWorryAccessibility, AReadersEditsGoTheWayTypingGoesAndOkFollowsThem) {
    openAddWorry();
    textInput().clearFocus();
    auto& entry = items().get(Role::TextEntry, AddWorryView::PROMPT);
    ASSERT_TRUE(entry.text());
    const rt::AccessibleText text = *entry.text();
    auto okEnabled = [&] { return items().get(Role::PushButton, "OK").enabled(); };

    // An edit takes the keyboard as a tap does, then types.
    ASSERT_TRUE(text.edit(0, 0, "  The boiler  "));
    EXPECT_TRUE(fieldFocused());
    EXPECT_EQ(field().text(), "  The boiler  ");
    EXPECT_EQ(text.read(), "  The boiler  ");
    EXPECT_EQ(text.caret(), 14u);
    EXPECT_TRUE(okEnabled());
    // The prompt itself is not worth keeping; an emptied entry neither.
    ASSERT_TRUE(text.edit(0, 14, AddWorryView::PROMPT));
    EXPECT_FALSE(okEnabled());
    ASSERT_TRUE(text.edit(0, text.read().size(), ""));
    EXPECT_EQ(field().text(), "");
    EXPECT_FALSE(okEnabled());
    // One step of undo, as for a typed word.
    ASSERT_TRUE(text.edit(0, 0, "Rent"));
    ASSERT_TRUE(text.edit(4, 4, " and bills"));
    ASSERT_TRUE(field().nativeField()->undo());
    EXPECT_EQ(field().text(), "Rent");

    // No typing under a menu: the text stays.
    send(AppEvent::MENU_OPENING);
    EXPECT_FALSE(text.edit(0, 4, "Other"));
    EXPECT_EQ(field().text(), "Rent");
    send(AppEvent::MENU_CLOSED);

    // What OK keeps is trimmed as for typed text.
    ASSERT_TRUE(text.edit(0, 4, " The rent  "));
    ASSERT_TRUE(items().get(Role::PushButton, "OK").performDefault());
    ASSERT_EQ(activeList().getWorries().size(), 1u);
    EXPECT_EQ(activeList().getWorries().front()->text(), "The rent");
}

TEST_F(AddWorryAccessibility, BackLeavesWithoutKeepingAndTheRecordsGoWithThePage) {
    openAddWorry();
    type("Not this one");
    auto seen = items();
    int entry = seen.find(Role::TextEntry, AddWorryView::PROMPT);
    ASSERT_TRUE(seen.get(Role::PushButton, "Back").performDefault());
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(count(AppEvent::ADD_WORRY), 0);
    host.advance(3000);
    EXPECT_EQ(seen.tree.record(entry), nullptr);
}

}  // namespace
}  // namespace frettle::addworrytest
