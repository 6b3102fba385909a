/*
 * Exercises rt::AtkBridge from both ends: the test changes display objects or their accessible
 * records on one side and calls ATK's own functions on the other, as an assistive client would.
 * Two mapping tests need no ATK objects, while the fixture's tests build a small stage, start a
 * bridge on it and walk the mirrored objects down from the root. Changes to the tree or to an
 * entry's text are followed by bridge->sync() before the mirror is checked. Actions take one more
 * step, because they wait for the GLib main context to run. The last test needs neither stage nor
 * bridge and works through environment variables.
 */
#include "runtime/a11y/AtkBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/a11y/AtkLibrary.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

namespace {

using rt::AccessibleRole;
using rt::AtkNodeFacts;

TEST(AtkBridgeMapping, EveryRoleHasItsAtkRole) {
    const std::vector<std::pair<AccessibleRole, AtkRole>> table = {
        {AccessibleRole::Frame, ATK_ROLE_FRAME},
        {AccessibleRole::PushButton, ATK_ROLE_PUSH_BUTTON},
        {AccessibleRole::ToggleButton, ATK_ROLE_TOGGLE_BUTTON},
        {AccessibleRole::TextEntry, ATK_ROLE_ENTRY},
        {AccessibleRole::List, ATK_ROLE_LIST},
        {AccessibleRole::ListItem, ATK_ROLE_LIST_ITEM},
        {AccessibleRole::PageTab, ATK_ROLE_PAGE_TAB},
        {AccessibleRole::Slider, ATK_ROLE_SLIDER},
        {AccessibleRole::Label, ATK_ROLE_LABEL},
    };
    for (auto [role, atk] : table) EXPECT_EQ(rt::atkRoleFor(role), atk) << static_cast<int>(role);
}

// Each case names just the facts that matter and leaves the rest at their defaults, which is why
// cases silent about `enabled` still expect ENABLED and SENSITIVE. Turning `enabled` off drops
// both of those but keeps VISIBLE. The same `checked = true` reads as CHECKED on a toggle and as
// SELECTED on a page tab, and a toggle that is off still says CHECKABLE.
TEST(AtkBridgeMapping, StatesFollowTheFacts) {
    struct Case {
        const char* what;
        AtkNodeFacts facts;
        std::vector<AtkStateType> states;
    };
    const std::vector<Case> cases = {
        {"an enabled button on screen with the focus",
         {.role = AccessibleRole::PushButton, .focusable = true, .focused = true, .showing = true},
         {ATK_STATE_ENABLED, ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED, ATK_STATE_SENSITIVE,
          ATK_STATE_SHOWING, ATK_STATE_VISIBLE}},
        {"a disabled button off screen",
         {.role = AccessibleRole::PushButton, .enabled = false, .focusable = true},
         {ATK_STATE_FOCUSABLE, ATK_STATE_VISIBLE}},
        {"a toggle that is on",
         {.role = AccessibleRole::ToggleButton, .checked = true, .showing = true},
         {ATK_STATE_CHECKED, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING,
          ATK_STATE_VISIBLE, ATK_STATE_CHECKABLE}},
        {"a toggle that is off",
         {.role = AccessibleRole::ToggleButton, .checked = false},
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_CHECKABLE}},
        {"the selected page",
         {.role = AccessibleRole::PageTab, .checked = true},
         {ATK_STATE_ENABLED, ATK_STATE_SELECTABLE, ATK_STATE_SELECTED, ATK_STATE_SENSITIVE,
          ATK_STATE_VISIBLE}},
        {"a text entry",
         {.role = AccessibleRole::TextEntry, .focusable = true},
         {ATK_STATE_EDITABLE, ATK_STATE_ENABLED, ATK_STATE_FOCUSABLE, ATK_STATE_SENSITIVE,
          ATK_STATE_SINGLE_LINE, ATK_STATE_VISIBLE}},
        {"the frame on top",
         {.role = AccessibleRole::Frame, .showing = true, .active = true},
         {ATK_STATE_ACTIVE, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING,
          ATK_STATE_VISIBLE}},
        {"a frame below it",
         {.role = AccessibleRole::Frame, .showing = true},
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING, ATK_STATE_VISIBLE}},
    };
    for (const auto& c : cases) {
        auto expected = c.states;
        // The comparison is between whole vectors, so atkStatesFor must return its states in
        // ascending enum order and without duplicates. Sorting here lets the cases above list them
        // in any order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rt::atkStatesFor(c.facts), expected) << c.what;
    }
}

// ATK's public calls, as a screen reader's bridge makes them.
struct AtkCalls {
    gint (*nChildren)(AtkObject*);
    gint (*indexInParent)(AtkObject*);
    AtkObject* (*refChild)(AtkObject*, gint);
    const gchar* (*name)(AtkObject*);
    AtkRole (*role)(AtkObject*);
    AtkObject* (*parent)(AtkObject*);
    AtkStateSet* (*refStates)(AtkObject*);
    gboolean (*hasState)(AtkStateSet*, AtkStateType);
    gint (*nActions)(AtkAction*);
    const gchar* (*actionName)(AtkAction*, gint);
    gboolean (*doAction)(AtkAction*, gint);
    void (*extents)(AtkComponent*, gint*, gint*, gint*, gint*, AtkCoordType);
    void (*valueAndText)(AtkValue*, gdouble*, gchar**);
    void (*setValue)(AtkValue*, gdouble);
    AtkObject* (*root)();
    const gchar* (*toolkit)();
    gchar* (*getText)(AtkText*, gint, gint);
    gint (*characterCount)(AtkText*);
    gint (*caretOffset)(AtkText*);
    gunichar (*characterAt)(AtkText*, gint);
    void (*setTextContents)(AtkEditableText*, const gchar*);
    void (*insertText)(AtkEditableText*, const gchar*, gint, gint*);
    void (*deleteText)(AtkEditableText*, gint, gint);

    template <class F>
    static void get(F& f, const char* name) {
        // The cast is unchecked: the compiler can't compare a member's signature with the function
        // that the name finds, so each member must be declared just as ATK declares its function.
        // A name that isn't found ends this one call, and load() goes on to report any others.
        f = reinterpret_cast<F>(rt::AtkLibrary::symbol(name));
        ASSERT_NE(f, nullptr) << name;
    }
    void load() {
        get(nChildren, "atk_object_get_n_accessible_children");
        get(indexInParent, "atk_object_get_index_in_parent");
        get(refChild, "atk_object_ref_accessible_child");
        get(name, "atk_object_get_name");
        get(role, "atk_object_get_role");
        get(parent, "atk_object_get_parent");
        get(refStates, "atk_object_ref_state_set");
        get(hasState, "atk_state_set_contains_state");
        get(nActions, "atk_action_get_n_actions");
        get(actionName, "atk_action_get_name");
        get(doAction, "atk_action_do_action");
        get(extents, "atk_component_get_extents");
        get(valueAndText, "atk_value_get_value_and_text");
        get(setValue, "atk_value_set_value");
        get(root, "atk_get_root");
        get(toolkit, "atk_get_toolkit_name");
        get(getText, "atk_text_get_text");
        get(characterCount, "atk_text_get_character_count");
        get(caretOffset, "atk_text_get_caret_offset");
        get(characterAt, "atk_text_get_character_at_offset");
        get(setTextContents, "atk_editable_text_set_text_contents");
        get(insertText, "atk_editable_text_insert_text");
        get(deleteText, "atk_editable_text_delete_text");
    }
    // ATK hands the caller a new reference to the state set, so the answer is taken first and the
    // set is let go afterwards.
    bool has(AtkObject* o, AtkStateType s) const {
        AtkStateSet* set = refStates(o);
        bool in = hasState(set, s);
        g_object_unref(set);
        return in;
    }
};

// The rectangle starts at the shape's own origin, so the box's bounds begin exactly at (x, y) and
// measure w by h. The extents test counts on that.
std::shared_ptr<rt::Shape> atkTestBox(double x, double y, double w, double h) {
    auto box = rt::Shape::create();
    box->graphics().beginFill(0x808080);
    box->graphics().drawRect(0, 0, w, h);
    box->graphics().endFill();
    box->setPosition(x, y);
    return box;
}

void atkTestRunMainContext() {
    // FALSE means don't wait: each call dispatches what is ready and the loop ends at the first
    // call that finds nothing to do. With TRUE an idle context would block the test.
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

// A frame with a button, a toggle and a slider, mirrored without D-Bus.
class AtkBridgeObjects : public ::testing::Test {
protected:
    // The tree is built in full before the bridge starts, so the objects are there without a
    // sync(). A skip or a failed assertion returns from here early and leaves `bridge` null.
    void SetUp() override {
        std::string why;
        if (!rt::AtkLibrary::load(false, &why))
            GTEST_SKIP() << why << "; tools/install-deps.sh installs it (package libatk1.0-0)";
        atk.load();
        stage = rt::Stage::create(200, 300);
        frame = rt::DisplayContainer::create();
        frame->makeAccessible(AccessibleRole::Frame, "Home");
        stage->addChild(frame);
        button = atkTestBox(10, 20, 100, 40);
        button->makeAccessible(AccessibleRole::PushButton, "Add worry").addAction("Press", [this] {
            ++presses;
        });
        frame->addChild(button);
        toggle = atkTestBox(10, 80, 100, 40);
        toggle->makeAccessible(AccessibleRole::ToggleButton, "Sound").setChecked(false);
        frame->addChild(toggle);
        slider = atkTestBox(10, 140, 100, 40);
        // The value is 10 and the limits are 5 and 30. The callback merely logs what it is given
        // and leaves the record alone, so the slider still reads 10 after a set.
        slider->makeAccessible(AccessibleRole::Slider, "Length")
            .setRange(rt::AccessibleRange{10, 5, 30, 5, "10 minutes",
                                          [this](double v) { set.push_back(v); }});
        frame->addChild(slider);
        bridge = rt::AtkBridge::start(*stage,
                                      {.windowPosition =
                                           [] {
                                               // A fixed window origin makes screen coordinates
                                               // predictable without a real window.
                                               return rt::Point{100, 50};
                                           },
                                       .connect = false},
                                      &why);
        ASSERT_TRUE(bridge) << why;
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped, hence the null check. Members are destroyed in
        // reverse order, so `set` would go before `bridge`; releasing here ends the mirror while
        // everything the callbacks write to still exists. A test may have released the bridge
        // already, so release() has to bear a second call.
        if (bridge) bridge->release();
    }

    // The pointer returned is borrowed and good while its item stays mirrored. A test that uses an
    // object after its item has gone, or after release(), must take its own g_object_ref first. A
    // null child is passed on as null.
    AtkObject* child(AtkObject* parent, int i) {
        AtkObject* c = atk.refChild(parent, i);
        if (c) g_object_unref(c);  // the bridge keeps its own reference
        return c;
    }

    AtkCalls atk{};
    rt::StagePtr stage;
    std::shared_ptr<rt::DisplayContainer> frame;
    std::shared_ptr<rt::Shape> button, toggle, slider;
    // Declared after the stage and the shapes, so it is destroyed before them.
    std::unique_ptr<rt::AtkBridge> bridge;
    // Counts the runs of the button's "Press" callback, not the requests for it.
    int presses = 0;
    // What the slider's callback was given, in the order of the calls.
    std::vector<double> set;
};

TEST_F(AtkBridgeObjects, TheRootIsTheApplicationAndItsChildrenMirrorTheTree) {
    AtkObject* root = atk.root();
    ASSERT_EQ(root, bridge->root());
    EXPECT_STREQ(atk.toolkit(), "Frettle");
    EXPECT_EQ(atk.role(root), ATK_ROLE_APPLICATION);
    EXPECT_STREQ(atk.name(root), "Frettle");
    ASSERT_EQ(atk.nChildren(root), 1);
    AtkObject* home = child(root, 0);
    EXPECT_EQ(atk.role(home), ATK_ROLE_FRAME);
    EXPECT_STREQ(atk.name(home), "Home");
    EXPECT_EQ(atk.parent(home), root);
    EXPECT_TRUE(atk.has(home, ATK_STATE_ACTIVE));
    ASSERT_EQ(atk.nChildren(home), 3);
    const std::vector<std::pair<const char*, AtkRole>> children = {
        {"Add worry", ATK_ROLE_PUSH_BUTTON},
        {"Sound", ATK_ROLE_TOGGLE_BUTTON},
        {"Length", ATK_ROLE_SLIDER}};
    // The mirror keeps the order in which SetUp added the children, so the position in the table
    // is also the index that each object must give for itself.
    for (int i = 0; i < 3; ++i) {
        AtkObject* c = child(home, i);
        EXPECT_STREQ(atk.name(c), children[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(atk.role(c), children[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(atk.parent(c), home);
        EXPECT_EQ(atk.indexInParent(c), i);
    }
    // Only sliders answer as values, only frames as windows.
    const rt::AtkLibrary* lib = rt::AtkLibrary::load(false);
    // In GObject an interface belongs to a type, not to a single object. Items that answer
    // differently here must therefore be instances of different types.
    EXPECT_FALSE(G_TYPE_CHECK_INSTANCE_TYPE(child(home, 0), lib->valueGetType()));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(child(home, 2), lib->valueGetType()));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(home, lib->windowGetType()));
    EXPECT_FALSE(G_TYPE_CHECK_INSTANCE_TYPE(child(home, 1), lib->windowGetType()));
}

TEST_F(AtkBridgeObjects, ChangesAreToldAndObjectsKeptForItemsThatStay) {
    AtkObject* home = child(bridge->root(), 0);
    AtkObject* sound = child(home, 1);
    std::vector<std::string> told;
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs. It
    // can't capture anything, so the log travels as the signal's user data.
    auto onState = +[](AtkObject*, gchar* state, gboolean on, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(state) +
                                                                (on ? " on" : " off"));
    };
    auto onChildren = +[](AtkObject*, guint index, gpointer, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back("added at " +
                                                                std::to_string(index));
    };
    auto onName = +[](GObject*, GParamSpec*, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back("renamed");
    };
    gulong a = g_signal_connect(sound, "state-change", G_CALLBACK(onState), &told);
    gulong b = g_signal_connect(home, "children-changed::add", G_CALLBACK(onChildren), &told);
    gulong c = g_signal_connect(sound, "notify::accessible-name", G_CALLBACK(onName), &told);

    // The three changes are made in the order checked, renamed, added, and then told by one
    // sync().
    toggle->accessible()->setChecked(true);
    toggle->accessible()->setName("Sounds");
    auto label = atkTestBox(10, 200, 100, 20);
    label->makeAccessible(AccessibleRole::Label, "3 worries");
    frame->addChildAt(label, 0);
    bridge->sync();

    // The label went in at index 0, so the toggle moved from 1 to 2. A reader holding the old
    // pointer must still be holding the right item.
    EXPECT_EQ(child(home, 2), sound) << "the toggle keeps its object";
    EXPECT_STREQ(atk.name(sound), "Sounds");
    EXPECT_TRUE(atk.has(sound, ATK_STATE_CHECKED));
    EXPECT_STREQ(atk.name(child(home, 0)), "3 worries");
    // The order is that of the sync, not of the changes: the frame's new child comes first, then
    // the toggle's name, then its state.
    EXPECT_EQ(told, (std::vector<std::string>{"added at 0", "renamed", "checked on"}));
    // `told` is a local, while the objects live on until the bridge is released. A signal sent
    // after this test returns would write into a vector that is gone.
    g_signal_handler_disconnect(sound, a);
    g_signal_handler_disconnect(home, b);
    g_signal_handler_disconnect(sound, c);
}

TEST_F(AtkBridgeObjects, AnActionRunsFromTheMainContextAndNotOnAGoneItem) {
    AtkObject* home = child(bridge->root(), 0);
    auto* press = reinterpret_cast<AtkAction*>(child(home, 0));
    ASSERT_EQ(atk.nActions(press), 1);
    EXPECT_STREQ(atk.actionName(press, 0), "Press");
    // There is one action, so index 1 is just past the end and is refused.
    EXPECT_FALSE(atk.doAction(press, 1));
    // TRUE means that the request was accepted. The callback runs later, from the main context.
    EXPECT_TRUE(atk.doAction(press, 0));
    EXPECT_EQ(presses, 0) << "the reader's call returns first";
    atkTestRunMainContext();
    EXPECT_EQ(presses, 1);

    button->accessible()->setEnabled(false);
    // There was no sync() after setEnabled, so the call has to look at the record as it is now and
    // not at the state last mirrored.
    EXPECT_FALSE(atk.doAction(press, 0)) << "disabled";
    button->accessible()->setEnabled(true);

    // Asked for, then the item goes before the action's turn: nothing runs.
    EXPECT_TRUE(atk.doAction(press, 0));
    // The bridge gives up its reference once the item has gone, so the test needs one of its own
    // to go on asking the object.
    g_object_ref(press);
    frame->removeChild(button.get());
    // The frame and the fixture each held the button, and both must let go for it to be really
    // gone when the action's turn comes.
    button.reset();
    bridge->sync();
    atkTestRunMainContext();
    EXPECT_EQ(presses, 1);
    // A reader still holding the object finds it defunct, without actions.
    EXPECT_TRUE(atk.has(reinterpret_cast<AtkObject*>(press), ATK_STATE_DEFUNCT));
    EXPECT_EQ(atk.nActions(press), 0);
    EXPECT_FALSE(atk.doAction(press, 0));
    EXPECT_EQ(atk.parent(reinterpret_cast<AtkObject*>(press)), nullptr);
    // Of the frame's three children, the toggle and the slider are left.
    EXPECT_EQ(atk.nChildren(home), 2);
    g_object_unref(press);
}

TEST_F(AtkBridgeObjects, ActionsStillWaitingAreDroppedOnRelease) {
    auto* press = reinterpret_cast<AtkAction*>(child(child(bridge->root(), 0), 0));
    g_object_ref(press);
    EXPECT_TRUE(atk.doAction(press, 0));
    bridge->release();
    // Gives a leftover action its chance to run; without this turn of the context the count would
    // be zero whether or not the action had been dropped.
    atkTestRunMainContext();
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(atk.has(reinterpret_cast<AtkObject*>(press), ATK_STATE_DEFUNCT));
    EXPECT_FALSE(atk.doAction(press, 0));
    g_object_unref(press);
}

TEST_F(AtkBridgeObjects, ExtentsInTheWindowOnTheScreenAndInTheParent) {
    auto* c = reinterpret_cast<AtkComponent*>(child(child(bridge->root(), 0), 1));
    struct Case {
        AtkCoordType type;
        gint x, y;
    };
    // No sync() follows, so the extents must come from where the items are at the time of the
    // call.
    frame->setPosition(5, 7);
    // The frame is at (5, 7) and the toggle at (10, 80) inside it, which gives (15, 87) in the
    // window. Adding the window's (100, 50) gives (115, 137) on the screen. Parent coordinates
    // count from the corner of the frame's contents, which is the button's (10, 20), so the toggle
    // is at (0, 60).
    for (auto [type, x, y] :
         {Case{ATK_XY_WINDOW, 15, 87}, Case{ATK_XY_SCREEN, 115, 137}, Case{ATK_XY_PARENT, 0, 60}}) {
        // Starting from -1, which no case expects, shows up a result that was left unwritten.
        gint ex = -1, ey = -1, w = -1, h = -1;
        atk.extents(c, &ex, &ey, &w, &h, type);
        EXPECT_EQ(std::vector<gint>({ex, ey, w, h}), std::vector<gint>({x, y, 100, 40}))
            << "coordinate type " << type;
    }
}

TEST_F(AtkBridgeObjects, ASliderGivesItsValueWithTextAndTakesANewOneInRange) {
    auto* v = reinterpret_cast<AtkValue*>(child(child(bridge->root(), 0), 2));
    double value = 0;
    gchar* text = nullptr;
    atk.valueAndText(v, &value, &text);
    EXPECT_EQ(value, 10);
    EXPECT_STREQ(text, "10 minutes");
    // The text is a copy that belongs to the caller.
    g_free(text);
    atk.setValue(v, 20);
    atk.setValue(v, 99);
    atk.setValue(v, 0);
    // With limits of 5 and 30, 20 passes as it is, 99 becomes 30 and 0 becomes 5. Unlike an
    // action, a new value reaches the callback without a turn of the main context.
    EXPECT_EQ(set, (std::vector<double>{20, 30, 5}));
}

// An entry whose edits keep at most eight characters, as a field's limit does, and that takes
// no typing while `typing` is off.
struct AtkTestEntry {
    std::string text;
    bool typing = true;
    // Accepted edits as "start-end:text", with the text as it was asked for, before the limit cuts
    // it.
    std::vector<std::string> edits;

    // The lambdas point to this entry, so it must stay in place for as long as they can be called.
    // The caret is reported at the end of the text, so it moves whenever the number of characters
    // changes.
    rt::AccessibleText record() {
        return {
            .read = [this] { return text; },
            .caret = [this] { return static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1)); },
            .edit =
                [this](std::size_t start, std::size_t end, const std::string& in) {
                    // A refusal comes before the logging, so `edits` holds nothing that was turned
                    // away here.
                    if (!typing) return false;
                    edits.push_back(std::to_string(start) + "-" + std::to_string(end) + ":" + in);
                    const char* t = text.c_str();
                    // Offsets count characters while std::string counts bytes. In "Café" offset 3
                    // is byte 3 but offset 4 is byte 5, because é takes two bytes. The GLib call
                    // does not check for the end of the string, so `start` and `end` must lie
                    // within the text.
                    std::string before(t, static_cast<const char*>(g_utf8_offset_to_pointer(
                                              t, static_cast<glong>(start))));
                    std::string after(g_utf8_offset_to_pointer(t, static_cast<glong>(end)));
                    // What stays of the old text is counted first and the new text gets the rest
                    // of the eight. Inserting into "Rent due" leaves room for 0 characters, into
                    // "Rent" for 4.
                    glong room = 8 - g_utf8_strlen((before + after).c_str(), -1);
                    // A text already over the limit would make the room negative, so it is held at
                    // zero.
                    gchar* kept = g_utf8_substring(in.c_str(), 0, std::max<glong>(0, room));
                    text = before + kept + after;
                    g_free(kept);
                    // The edit counts as done even if the limit kept none of it, so a caller can't
                    // tell from the result how much went in.
                    return true;
                }};
    }
};

TEST_F(AtkBridgeObjects, ATextEntryIsReadAndEditedInCharactersThroughItsOwnRules) {
    AtkTestEntry typed{.text = "Café"};
    auto box = atkTestBox(10, 200, 100, 40);
    box->makeAccessible(AccessibleRole::TextEntry, "Type here").setText(typed.record());
    frame->addChild(box);
    bridge->sync();
    AtkObject* entry = bridge->objectFor(box.get());
    ASSERT_NE(entry, nullptr);
    auto* text = reinterpret_cast<AtkText*>(entry);
    auto* editable = reinterpret_cast<AtkEditableText*>(entry);
    // A null result and an empty string both come out as "". The copy from ATK is the caller's to
    // free.
    auto read = [&](gint start, gint end) {
        gchar* got = atk.getText(text, start, end);
        std::string out = got ? got : "";
        g_free(got);
        return out;
    };
    // An end of -1 means the end of the text, and an end beyond it is cut back: 3 to 99 reads the
    // one character at 3.
    EXPECT_EQ(read(0, -1), "Café");
    EXPECT_EQ(read(2, 4), "fé");
    EXPECT_EQ(read(3, 99), "é");
    EXPECT_EQ(atk.characterCount(text), 4);
    EXPECT_EQ(atk.caretOffset(text), 4);
    EXPECT_EQ(atk.characterAt(text, 3), g_utf8_get_char("é"));
    EXPECT_EQ(atk.characterAt(text, 4), 0u);

    atk.setTextContents(editable, "Rent due");
    EXPECT_EQ(typed.text, "Rent due");
    // The position moves past what the rules let in, not past what was asked for.
    gint at = 4;
    // A length of -1 means that the string ends at its null. "Rent due" already fills the eight
    // characters, so nothing goes in and the position stays at 4.
    atk.insertText(editable, " is", -1, &at);
    EXPECT_EQ(typed.text, "Rent due");
    EXPECT_EQ(at, 4);
    atk.deleteText(editable, 4, -1);
    EXPECT_EQ(typed.text, "Rent");
    at = 4;
    // The length of 2 passes on just "!!", both of which fit after "Rent", so the position goes
    // from 4 to 6.
    atk.insertText(editable, "!!? ", 2, &at);
    EXPECT_EQ(typed.text, "Rent!!");
    EXPECT_EQ(at, 6);

    // Outside the text, or while the entry takes no typing, nothing changes.
    const auto editsBefore = typed.edits.size();
    // An end beyond the text is cut back when reading but refuses a deletion, so a mistaken range
    // removes nothing.
    atk.deleteText(editable, 3, 99);
    at = 9;
    atk.insertText(editable, "x", 1, &at);
    // These bytes can't occur in valid UTF-8.
    atk.setTextContents(editable, "\xff\xfe");
    // The log has not grown, so these three calls were turned down before they got to the entry's
    // own edit function.
    EXPECT_EQ(typed.edits.size(), editsBefore);
    typed.typing = false;
    atk.setTextContents(editable, "Other");
    EXPECT_EQ(typed.text, "Rent!!");

    // Gone from the tree: the object reads as empty and edits nothing.
    typed.typing = true;
    // Typing is on again, so the refusal below can come only from the item being gone. The extra
    // reference keeps the object alive past the sync() that drops it.
    g_object_ref(entry);
    box->removeFromParent();
    bridge->sync();
    EXPECT_EQ(read(0, -1), "");
    atk.setTextContents(editable, "Late");
    EXPECT_EQ(typed.text, "Rent!!");
    g_object_unref(entry);
}

// The text signals a reader hears while someone types, as "position length text" lines.
struct AtkTestTextSignals {
    std::vector<std::string> heard;
    // The signal's arguments don't say which signal it was, so the two handlers below add the word
    // and share the rest.
    static void onChange(AtkText*, gint position, gint length, gchar* text, gpointer self,
                         const char* what) {
        static_cast<AtkTestTextSignals*>(self)->heard.push_back(
            std::string(what) + " " + std::to_string(position) + " " + std::to_string(length) +
            " " + text);
    }
    static void onInsert(AtkText* t, gint p, gint l, gchar* text, gpointer self) {
        onChange(t, p, l, text, self, "insert");
    }
    static void onRemove(AtkText* t, gint p, gint l, gchar* text, gpointer self) {
        onChange(t, p, l, text, self, "remove");
    }
    static void onCaret(AtkText*, gint at, gpointer self) {
        static_cast<AtkTestTextSignals*>(self)->heard.push_back("caret " + std::to_string(at));
    }
    // The object itself is the user data, so it must stay in place while the signals can still
    // arrive.
    void listen(AtkObject* entry) {
        g_signal_connect(entry, "text-insert", G_CALLBACK(onInsert), this);
        g_signal_connect(entry, "text-remove", G_CALLBACK(onRemove), this);
        g_signal_connect(entry, "text-caret-moved", G_CALLBACK(onCaret), this);
    }
};

TEST_F(AtkBridgeObjects, TypingIsToldAsTheCharactersInsertedAndRemovedAndTheCaretsMove) {
    AtkTestEntry typed{.text = "Rent"};
    auto box = atkTestBox(10, 200, 100, 40);
    box->makeAccessible(AccessibleRole::TextEntry, "Type here").setText(typed.record());
    frame->addChild(box);
    bridge->sync();
    AtkTestTextSignals signals;
    signals.listen(bridge->objectFor(box.get()));

    struct Step {
        const char* text;
        std::vector<std::string> heard;
    };
    // Each step starts from the text of the one before, and what the two share at the start and
    // the end is left out. From "Rent due" to "Rant due" one character goes and one comes at 1;
    // the length stays 8, so the caret is not mentioned. Lengths are in characters: ä counts as 1
    // though it takes two bytes.
    const std::vector<Step> steps = {
        {"Rent", {}},
        {"Rent due", {"insert 4 4  due", "caret 8"}},
        {"Rant due", {"remove 1 1 e", "insert 1 1 a"}},
        {"Ränt due", {"remove 1 1 a", "insert 1 1 ä"}},
        {"Ränt", {"remove 4 4  due", "caret 4"}},
        {"", {"remove 0 4 Ränt", "caret 0"}},
    };
    for (const auto& step : steps) {
        signals.heard.clear();
        // The text is set directly and not through the record's edit function, as when the change
        // comes from the keyboard.
        typed.text = step.text;
        // Typing leaves the record as it was: the bridge looks at the text on its own pass.
        bridge->sync();
        EXPECT_EQ(signals.heard, step.heard) << step.text;
    }
}

TEST_F(AtkBridgeObjects, FocusAndTheScreenOnTopAreStates) {
    AtkObject* home = child(bridge->root(), 0);
    AtkObject* sound = child(home, 1);
    // Focus is told to the bridge directly and shows in the states without a sync().
    bridge->setFocused(toggle.get());
    EXPECT_TRUE(atk.has(sound, ATK_STATE_FOCUSED));
    EXPECT_FALSE(atk.has(child(home, 0), ATK_STATE_FOCUSED));
    bridge->setFocused(nullptr);
    EXPECT_FALSE(atk.has(sound, ATK_STATE_FOCUSED));

    auto before = bridge->announcements();
    auto sheet = rt::DisplayContainer::create();
    sheet->makeAccessible(AccessibleRole::Frame, "Settings");
    // Added last, so it is drawn above "Home" and becomes the active frame.
    stage->addChild(sheet);
    bridge->sync();
    ASSERT_EQ(atk.nChildren(bridge->root()), 2);
    AtkObject* settings = child(bridge->root(), 1);
    EXPECT_TRUE(atk.has(settings, ATK_STATE_ACTIVE));
    EXPECT_FALSE(atk.has(home, ATK_STATE_ACTIVE));
    // One new screen makes exactly one announcement, though two frames changed their state.
    EXPECT_EQ(bridge->announcements(), before + 1);
}

TEST_F(AtkBridgeObjects, OneBridgeAtATime) {
    std::string why;
    // The fixture's bridge is still running, so a second start must return null and give the
    // reason.
    EXPECT_EQ(rt::AtkBridge::start(*stage, {.connect = false}, &why), nullptr);
    EXPECT_NE(why.find("another"), std::string::npos) << why;
}

TEST(AtkBridgeSession, TheEnvironmentSwitchDecidesFirst) {
    struct Case {
        const char* value;
        bool on;
    };
    const char* saved = std::getenv("FRETTLE_ACCESSIBILITY");
    // setenv may invalidate the pointer that getenv returned, so the value is copied at once.
    // After this `saved` serves only to tell whether the variable was set.
    std::string keep = saved ? saved : "";
    for (auto [value, on] : {Case{"1", true}, Case{"0", false}, Case{"off", false}}) {
        setenv("FRETTLE_ACCESSIBILITY", value, 1);
        std::string how;
        EXPECT_EQ(rt::AtkBridge::sessionWantsAccessibility(&how), on) << value;
        // The reason must quote the value, so that a log shows which setting decided.
        EXPECT_NE(how.find(value), std::string::npos) << how;
    }
    // No bus to ask: off, and said so.
    unsetenv("FRETTLE_ACCESSIBILITY");
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string keepBus = bus ? bus : "";
    // Nothing listens at this path, so the question fails whatever session the test runs in.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/frettle-test-bus", 1);
    std::string how;
    EXPECT_FALSE(rt::AtkBridge::sessionWantsAccessibility(&how));
    EXPECT_NE(how.find("unreachable"), std::string::npos) << how;
    // A variable that was not set before is removed again, since an empty one would not be the
    // same.
    if (bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", keepBus.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The switch was unset above, so it needs putting back only if it had a value.
    if (saved) setenv("FRETTLE_ACCESSIBILITY", keep.c_str(), 1);
}

}  // namespace
