/*
 * Shows the stage's accessible items to screen readers as a tree of ATK objects. sync() builds a
 * fresh AccessibilityTree when the stage's version has changed, matches it against the objects it
 * already has, and signals the differences. Each object carries a Mirror with what was last told,
 * while states, positions, values and text are read from the live item when ATK asks. Requests
 * travel the other way, through the interface functions to the item's record or the bridge's
 * options. One bridge can run at a time, and the C callbacks find it through a global that start()
 * sets and release() clears.
 */
#include "runtime/a11y/AtkBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <gio/gio.h>

#include "runtime/a11y/AtkLibrary.h"
#include "runtime/a11y/AtkSessionWatch.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Stage.h"
#include "runtime/util/Log.h"

namespace rt {

// The switch has no default, so a compiler that checks enum switches can point out a role added
// without a case. A value outside the enum falls through to ATK_ROLE_UNKNOWN.
AtkRole atkRoleFor(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame:
            return ATK_ROLE_FRAME;
        case AccessibleRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::ToggleButton:
            return ATK_ROLE_TOGGLE_BUTTON;
        case AccessibleRole::TextEntry:
            return ATK_ROLE_ENTRY;
        case AccessibleRole::List:
            return ATK_ROLE_LIST;
        case AccessibleRole::ListItem:
            return ATK_ROLE_LIST_ITEM;
        case AccessibleRole::PageTab:
            return ATK_ROLE_PAGE_TAB;
        case AccessibleRole::Slider:
            return ATK_ROLE_SLIDER;
        case AccessibleRole::Label:
            return ATK_ROLE_LABEL;
    }
    return ATK_ROLE_UNKNOWN;
}

// Turns plain facts into ATK states without touching ATK objects or the bridge. The meaning of
// "checked" depends on the role: for a page tab it becomes SELECTED, for other roles that reach
// the default case it becomes CHECKED.
std::vector<AtkStateType> atkStatesFor(const AtkNodeFacts& f) {
    // Everything in the tree is visible: hidden items are left out of it.
    std::vector<AtkStateType> out{ATK_STATE_VISIBLE};
    if (f.enabled) {
        out.push_back(ATK_STATE_ENABLED);
        out.push_back(ATK_STATE_SENSITIVE);
    }
    if (f.focusable) out.push_back(ATK_STATE_FOCUSABLE);
    if (f.focused) out.push_back(ATK_STATE_FOCUSED);
    if (f.showing) out.push_back(ATK_STATE_SHOWING);
    switch (f.role) {
        case AccessibleRole::PageTab:
            out.push_back(ATK_STATE_SELECTABLE);
            if (f.checked.value_or(false)) out.push_back(ATK_STATE_SELECTED);
            break;
        case AccessibleRole::TextEntry:
            out.push_back(ATK_STATE_EDITABLE);
            out.push_back(ATK_STATE_SINGLE_LINE);
            break;
        case AccessibleRole::Frame:
            if (f.active) out.push_back(ATK_STATE_ACTIVE);
            break;
        default:
            // A toggle button is checkable even when its record gives no checked value. Another
            // role is checkable only if it has one, so a checked value of false still adds
            // CHECKABLE but not CHECKED.
            if (f.role == AccessibleRole::ToggleButton || f.checked) {
                out.push_back(ATK_STATE_CHECKABLE);
                if (f.checked.value_or(false)) out.push_back(ATK_STATE_CHECKED);
            }
            break;
    }
    // notifyChanges compares two of these lists as a whole and searches them with binary_search,
    // so the order must be fixed and sorted.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- The GObject side

namespace {

enum class AtkMirrorKind { Application, Node, Slider, Frame, Entry };

// Set once by atkRegisterTypes and not cleared with the bridge: an object that a client still
// holds can be asked for its states after release(), and that answer needs the library.
const AtkLibrary* g_atkLib = nullptr;
AtkBridge* g_atkBridge = nullptr;
GType g_atkAppType = 0, g_atkNodeType = 0, g_atkSliderType = 0, g_atkFrameType = 0,
      g_atkEntryType = 0;
// The class above our own, whose finalize has to run after ours. The application and node types
// share this one variable, which works because both derive directly from ATK's object type.
gpointer g_atkNodeParentClass = nullptr;

}  // namespace

// The C++ side of one ATK object. The remembered values are what notifyChanges and notifyText
// compare with the live record, so a value changed here without its signal would never be told.
struct AtkBridge::Mirror {
    AtkMirrorKind kind = AtkMirrorKind::Node;
    // Weak, so a screen reader that holds on to the ATK object does not keep the display item
    // alive.
    std::weak_ptr<DisplayObject> item;
    AtkObject* parent = nullptr;       // not owned
    std::vector<AtkObject*> children;  // not owned: the bridge holds one reference of each
    int index = -1;
    AtkRole role = ATK_ROLE_UNKNOWN;
    std::string name, description;     // as last told
    std::vector<AtkStateType> states;  // as last told
    std::optional<double> value;
    std::string valueText;
    std::optional<std::string> text;  // a text entry's, as last told
    std::size_t caret = 0;
    // Once set, atkLiveRecord gives no record, and the interface functions answer with their
    // fallbacks.
    bool defunct = false;
};

namespace {

using Mirror = AtkBridge::Mirror;

// GObject casts between a type and its parent by address, so the ATK object has to be the first
// member. GObject allocates the memory without running C++ constructors, so the Mirror sits behind
// a pointer that instance init fills and finalize deletes.
struct FrettleAtkObject {
    AtkObject parent;
    Mirror* mirror;
};
struct FrettleAtkObjectClass {
    AtkObjectClass parent;
};

Mirror& atkMirrorOf(AtkObject* object) {
    return *reinterpret_cast<FrettleAtkObject*>(object)->mirror;
}
Mirror& atkMirrorOf(gpointer object) { return atkMirrorOf(static_cast<AtkObject*>(object)); }

// The live record of a mirrored item, with the item kept alive while it is used.
struct AtkLiveRecord {
    std::shared_ptr<DisplayObject> item;
    Accessible* record = nullptr;
};
// The result is empty for a defunct object, for one whose item has died and for the application
// root, which has no item. The shared pointer in it must be kept as long as the record is used,
// since the record is reached through the item.
AtkLiveRecord atkLiveRecord(AtkObject* object) {
    Mirror& m = atkMirrorOf(object);
    AtkLiveRecord live;
    if (m.defunct) return live;
    live.item = m.item.lock();
    live.record = live.item ? live.item->accessible() : nullptr;
    return live;
}

// Collects the live facts that atkStatesFor needs. Focus and the active screen are known to the
// bridge and not to the record, so both are false when no bridge is running.
AtkNodeFacts atkFactsFor(const DisplayObject& item, const Accessible& record) {
    AtkNodeFacts f;
    f.role = record.role();
    f.enabled = record.enabled();
    f.focusable = record.focusable();
    f.checked = record.checked();
    AtkBridge* bridge = AtkBridge::current();
    f.focused = bridge && bridge->isFocused(&item);
    f.active = bridge && bridge->isTopFrame(&item);
    // An item is showing when it is on a stage and its bounds overlap the stage's area. On a stage
    // 375 wide, an item at x = 400 is still visible in ATK's sense but not showing.
    if (Stage* stage = item.stage()) {
        Rect b = item.getBounds(nullptr);
        Rect s{0, 0, static_cast<double>(stage->stageWidth()),
               static_cast<double>(stage->stageHeight())};
        f.showing = b.intersects(s);
    }
    return f;
}

std::vector<AtkStateType> atkCurrentStates(AtkObject* object) {
    auto live = atkLiveRecord(object);
    if (!live.record) return {ATK_STATE_DEFUNCT};
    return atkStatesFor(atkFactsFor(*live.item, *live.record));
}

// Name, description, parent, children, index and role come from the Mirror, so a client sees the
// tree as it was last synced. The strings belong to the Mirror and stay valid until the next
// change of that field.
const gchar* atkNodeGetName(AtkObject* o) { return atkMirrorOf(o).name.c_str(); }
const gchar* atkNodeGetDescription(AtkObject* o) { return atkMirrorOf(o).description.c_str(); }
AtkObject* atkNodeGetParent(AtkObject* o) { return atkMirrorOf(o).parent; }
gint atkNodeGetNChildren(AtkObject* o) { return static_cast<gint>(atkMirrorOf(o).children.size()); }
// ATK expects ref_child to hand the caller a reference of its own, hence the g_object_ref.
// get_parent above gives a borrowed pointer instead.
AtkObject* atkNodeRefChild(AtkObject* o, gint i) {
    auto& children = atkMirrorOf(o).children;
    if (i < 0 || i >= static_cast<gint>(children.size())) return nullptr;
    return static_cast<AtkObject*>(g_object_ref(children[static_cast<std::size_t>(i)]));
}
gint atkNodeGetIndexInParent(AtkObject* o) { return atkMirrorOf(o).index; }
AtkRole atkNodeGetRole(AtkObject* o) { return atkMirrorOf(o).role; }

AtkStateSet* atkNodeRefStateSet(AtkObject* o) {
    AtkStateSet* set = g_atkLib->stateSetNew();
    // The root has no display item, so atkCurrentStates would report it as defunct. It answers
    // with an empty set instead.
    if (atkMirrorOf(o).kind == AtkMirrorKind::Application) return set;
    for (AtkStateType s : atkCurrentStates(o)) g_atkLib->stateSetAddState(set, s);
    return set;
}

// GObject runs this for derived types too, as part of building their parent. That is why the
// slider, frame and entry types are registered without an init of their own: a second one would
// replace this Mirror and leak it.
void atkNodeInstanceInit(GTypeInstance* instance, gpointer) {
    reinterpret_cast<FrettleAtkObject*>(instance)->mirror = new Mirror();
}

void atkNodeFinalize(GObject* object) {
    auto* self = reinterpret_cast<FrettleAtkObject*>(object);
    delete self->mirror;
    self->mirror = nullptr;
    G_OBJECT_CLASS(g_atkNodeParentClass)->finalize(object);
}

// Only for types directly below ATK's object type. Given to a type derived from the node type, it
// would store the node class as the parent class, and atkNodeFinalize would then call itself.
// Derived types inherit these functions from the node class instead.
void atkNodeClassInit(gpointer klass, gpointer) {
    g_atkNodeParentClass = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = atkNodeFinalize;
    auto* k = static_cast<AtkObjectClass*>(klass);
    k->get_name = atkNodeGetName;
    k->get_description = atkNodeGetDescription;
    k->get_parent = atkNodeGetParent;
    k->get_n_children = atkNodeGetNChildren;
    k->ref_child = atkNodeRefChild;
    k->get_index_in_parent = atkNodeGetIndexInParent;
    k->get_role = atkNodeGetRole;
    k->ref_state_set = atkNodeRefStateSet;
}

// Every interface asks the item's live record; a defunct object answers with the fallback.
template <class Iface>
AtkObject* atkObjectOf(Iface* iface) {
    // In GObject an interface pointer is the address of the instance itself, so a cast is all that
    // is needed.
    return reinterpret_cast<AtkObject*>(iface);
}

template <class Iface, class T, class Read>
T atkReadRecord(Iface* iface, T fallback, Read&& read) {
    auto live = atkLiveRecord(atkObjectOf(iface));
    return live.record ? read(*live.record) : fallback;
}

// AtkComponent: where an item is, read live (tweens move items without changing the tree).
void atkComponentGetExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h,
                            AtkCoordType type) {
    // All four numbers stay 0 for an item that is gone or off the stage. Bounds are taken in stage
    // coordinates and shifted by ox and oy to suit the requested system, with window coordinates
    // needing no shift.
    gint ix = 0, iy = 0, iw = 0, ih = 0;
    auto object = atkObjectOf(c);
    auto live = atkLiveRecord(object);
    AtkBridge* bridge = AtkBridge::current();
    if (live.item && live.item->stage()) {
        Rect b = live.item->getBounds(nullptr);
        double ox = 0, oy = 0;
        if (type == ATK_XY_SCREEN && bridge && bridge->options().windowPosition) {
            Point p = bridge->options().windowPosition();
            ox = p.x;
            oy = p.y;
        } else if (type == ATK_XY_PARENT) {
            AtkObject* parent = atkMirrorOf(object).parent;
            // The application root has no bounds, so a top-level item keeps its stage coordinates.
            // Otherwise the parent's corner is subtracted: an item at x = 120 in a parent at x =
            // 100 is reported at 20.
            if (parent && atkMirrorOf(parent).kind != AtkMirrorKind::Application) {
                if (auto p = atkMirrorOf(parent).item.lock(); p && p->stage()) {
                    Rect pb = p->getBounds(nullptr);
                    ox = -pb.x;
                    oy = -pb.y;
                }
            }
        }
        ix = static_cast<gint>(std::lround(b.x + ox));
        iy = static_cast<gint>(std::lround(b.y + oy));
        iw = static_cast<gint>(std::lround(b.width));
        ih = static_cast<gint>(std::lround(b.height));
    }
    if (x) *x = ix;
    if (y) *y = iy;
    if (w) *w = iw;
    if (h) *h = ih;
}

gboolean atkComponentGrabFocus(AtkComponent* c) {
    auto live = atkLiveRecord(atkObjectOf(c));
    AtkBridge* bridge = AtkBridge::current();
    // Moving the focus is left to the requestFocus callback in the options. Without that callback,
    // or for an item that is gone, the client is told that nothing happened.
    if (!live.record || !bridge || !bridge->options().requestFocus) return FALSE;
    return bridge->options().requestFocus(live.item.get()) ? TRUE : FALSE;
}

AtkLayer atkComponentGetLayer(AtkComponent* c) {
    return atkMirrorOf(c).kind == AtkMirrorKind::Frame ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void atkComponentIfaceInit(gpointer iface, gpointer) {
    auto* i = static_cast<AtkComponentIface*>(iface);
    i->get_extents = atkComponentGetExtents;
    i->grab_focus = atkComponentGrabFocus;
    i->get_layer = atkComponentGetLayer;
}

// AtkAction: the record's actions by their own names. They run from the main context soon
// after the call returns, so a screen reader's request is answered before the app acts.
const AccessibleAction* atkActionAt(const Accessible& record, gint i) {
    const auto& actions = record.actions();
    if (i < 0 || i >= static_cast<gint>(actions.size())) return nullptr;
    return &actions[static_cast<std::size_t>(i)];
}

gboolean atkActionDo(AtkAction* a, gint i) {
    // Only the name is taken from the record. The action is looked up again by that name when it
    // runs, so a list that was reordered meanwhile does not run another action in its place. A
    // disabled item or an action without a function gives no name.
    auto name = atkReadRecord(a, std::optional<std::string>(),
                              [i](const Accessible& r) -> std::optional<std::string> {
                                  const AccessibleAction* action = atkActionAt(r, i);
                                  if (!r.enabled() || !action || !action->perform) return {};
                                  return action->name;
                              });
    AtkBridge* bridge = AtkBridge::current();
    if (!name || !bridge) return FALSE;
    bridge->queueAction(atkMirrorOf(a).item, std::move(*name));
    // TRUE means queued, not done: the item may still vanish or be disabled before the action
    // runs.
    return TRUE;
}

gint atkActionCount(AtkAction* a) {
    return atkReadRecord(a, 0,
                         [](const Accessible& r) { return static_cast<gint>(r.actions().size()); });
}

const gchar* atkActionName(AtkAction* a, gint i) {
    return atkReadRecord(a, static_cast<const gchar*>(nullptr),
                         [i](const Accessible& r) -> const gchar* {
                             const AccessibleAction* action = atkActionAt(r, i);
                             return action ? action->name.c_str() : nullptr;
                         });
}

const gchar* atkActionKeybinding(AtkAction*, gint) { return nullptr; }

void atkActionIfaceInit(gpointer iface, gpointer) {
    auto* i = static_cast<AtkActionIface*>(iface);
    i->do_action = atkActionDo;
    i->get_n_actions = atkActionCount;
    // Name, localized name and description all give the same string, the action's own name.
    i->get_name = atkActionName;
    i->get_localized_name = atkActionName;
    i->get_description = atkActionName;
    i->get_keybinding = atkActionKeybinding;
}

// AtkValue: a slider's range, in its own units, with the words the app says for its value.
template <class T, class Read>
T atkReadRange(AtkValue* v, T fallback, Read&& read) {
    // A record without a range gives the fallback, just as a defunct object does.
    return atkReadRecord(
        v, fallback, [&](const Accessible& r) { return r.range() ? read(*r.range()) : fallback; });
}

void atkValueGetValueAndText(AtkValue* v, gdouble* value, gchar** text) {
    // Either output pointer may be null. The text is set to null first, so a range without words
    // leaves the caller a defined answer.
    if (value) *value = atkReadRange(v, 0.0, [](const AccessibleRange& r) { return r.value; });
    if (!text) return;
    *text = nullptr;
    auto words =
        atkReadRange(v, std::optional<std::string>(),
                     [](const AccessibleRange& r) -> std::optional<std::string> { return r.text; });
    if (!words) return;
    // The caller frees it (g_free is free). Allocated here, not in GLib, so that the leak
    // checker can name this function in the one leak it excuses: the AT-SPI bridge of this
    // release drops the text it asks for along with CurrentValue.
    auto* copy = static_cast<gchar*>(std::malloc(words->size() + 1));
    if (!copy) return;
    std::memcpy(copy, words->c_str(), words->size() + 1);
    *text = copy;
}

AtkRange* atkValueGetRange(AtkValue* v) {
    return atkReadRange(v, static_cast<AtkRange*>(nullptr), [](const AccessibleRange& r) {
        return g_atkLib->rangeNew(r.min, r.max, nullptr);
    });
}

gdouble atkValueGetIncrement(AtkValue* v) {
    return atkReadRange(v, 0.0, [](const AccessibleRange& r) { return r.step; });
}

bool atkValueSet(AtkValue* v, double value) {
    using Setting = std::pair<std::function<void(double)>, double>;
    // NaN has to be stopped here, because std::clamp compares with < and would hand it on
    // unchanged. Finite values outside the range are not refused but clamped: 12 on a range from 0
    // to 10 sets 10.
    if (!std::isfinite(value)) return false;
    // A copy of the setter: it may replace the range it belongs to.
    auto [set, clamped] = atkReadRecord(v, Setting(), [value](const Accessible& r) {
        if (!r.enabled() || !r.range() || !r.range()->set) return Setting();
        return Setting(r.range()->set, std::clamp(value, r.range()->min, r.range()->max));
    });
    // An empty function stands for each refusal above: a defunct object, a disabled item, no range
    // or no setter.
    if (!set) return false;
    set(clamped);
    return true;
}

void atkValueSetValue(AtkValue* v, gdouble value) { atkValueSet(v, value); }

void atkValueDouble(GValue* out, double d) {
    // g_value_init requires zero-filled memory, and the caller's GValue may not have been
    // initialised.
    std::memset(out, 0, sizeof(GValue));
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, d);
}

// The older per-number getters, one field of the range each.
template <double AccessibleRange::*Field>
void atkValueGetField(AtkValue* v, GValue* out) {
    atkValueDouble(out, atkReadRange(v, 0.0, [](const AccessibleRange& r) { return r.*Field; }));
}

gboolean atkValueSetCurrent(AtkValue* v, const GValue* value) {
    if (!G_VALUE_HOLDS_DOUBLE(value)) return FALSE;
    return atkValueSet(v, g_value_get_double(value)) ? TRUE : FALSE;
}

void atkValueIfaceInit(gpointer iface, gpointer) {
    auto* i = static_cast<AtkValueIface*>(iface);
    i->get_value_and_text = atkValueGetValueAndText;
    i->get_range = atkValueGetRange;
    i->get_increment = atkValueGetIncrement;
    i->set_value = atkValueSetValue;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    i->get_current_value = atkValueGetField<&AccessibleRange::value>;
    i->get_minimum_value = atkValueGetField<&AccessibleRange::min>;
    i->get_maximum_value = atkValueGetField<&AccessibleRange::max>;
    i->get_minimum_increment = atkValueGetField<&AccessibleRange::step>;
    i->set_current_value = atkValueSetCurrent;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// AtkText and AtkEditableText: a text entry's text, counted in characters as ATK counts them.
// Edits go through the entry's own typing path.
template <class T, class Read>
T atkReadText(AtkObject* o, T fallback, Read&& read) {
    // A record without text, or whose text has no read function, gives the fallback.
    return atkReadRecord(o, fallback, [&](const Accessible& r) {
        return r.text() && r.text()->read ? read(*r.text()) : fallback;
    });
}
std::string atkTextContents(AtkObject* o) {
    return atkReadText(o, std::string(), [](const AccessibleText& t) { return t.read(); });
}
glong atkTextLength(const std::string& text) {
    // Counts characters, not bytes: "é" is two bytes in UTF-8 but has length 1. Offsets exchanged
    // with ATK are in this unit.
    return g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
}

gchar* atkTextGetText(AtkText* t, gint start, gint end) {
    std::string text = atkTextContents(atkObjectOf(t));
    glong length = atkTextLength(text);
    // Out-of-range offsets are clamped, and a negative end means the end of the text. For "Hello",
    // 2 to -1 gives "llo", and 4 to 2 gives an empty string, since the end is not let below the
    // start. The caller frees the result with g_free.
    glong from = std::clamp<glong>(start, 0, length);
    glong to = end < 0 ? length : std::clamp<glong>(end, from, length);
    return g_utf8_substring(text.c_str(), from, to);
}

gint atkTextGetCharacterCount(AtkText* t) {
    return static_cast<gint>(atkTextLength(atkTextContents(atkObjectOf(t))));
}

gint atkTextGetCaretOffset(AtkText* t) {
    return atkReadText(atkObjectOf(t), 0, [](const AccessibleText& text) {
        return text.caret ? static_cast<gint>(text.caret()) : 0;
    });
}

gunichar atkTextGetCharacterAtOffset(AtkText* t, gint offset) {
    std::string text = atkTextContents(atkObjectOf(t));
    // Checked before the pointer is moved, because g_utf8_offset_to_pointer does not look for the
    // end of the string.
    if (offset < 0 || offset >= atkTextLength(text)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset));
}

void atkTextIfaceInit(gpointer iface, gpointer) {
    auto* i = static_cast<AtkTextIface*>(iface);
    i->get_text = atkTextGetText;
    i->get_character_count = atkTextGetCharacterCount;
    i->get_caret_offset = atkTextGetCaretOffset;
    i->get_character_at_offset = atkTextGetCharacterAtOffset;
}

// Character positions as the entry counts them, or nothing for a range outside the text.
bool atkTextEdit(AtkObject* o, gint start, gint end, const std::string& replacement) {
    glong length = atkTextLength(atkTextContents(o));
    if (start < 0 || end < start || end > length) return false;
    // The edit function is copied out before it is called, as in atkValueSet, so it may replace
    // the record's text while it runs. A missing edit function makes the edit fail.
    auto edit = atkReadText(o, decltype(AccessibleText::edit)(),
                            [](const AccessibleText& t) { return t.edit; });
    return edit &&
           edit(static_cast<std::size_t>(start), static_cast<std::size_t>(end), replacement);
}

void atkEditableSetTextContents(AtkEditableText* t, const gchar* text) {
    auto o = atkObjectOf(t);
    // Invalid UTF-8 is turned away before it reaches the entry, since the character counts here
    // rely on valid text. Replacing the whole text is an edit from 0 to its length.
    if (!text || !g_utf8_validate(text, -1, nullptr)) return;
    atkTextEdit(o, 0, static_cast<gint>(atkTextLength(atkTextContents(o))), text);
}

void atkEditableInsertText(AtkEditableText* t, const gchar* text, gint length, gint* position) {
    if (!text || !position) return;
    // The length is in bytes, while the position is in characters. A negative length means the
    // text ends at its NUL. A length that cuts a character in half fails the validation below.
    std::string inserted =
        length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    if (!g_utf8_validate(inserted.c_str(), static_cast<gssize>(inserted.size()), nullptr)) return;
    auto o = atkObjectOf(t);
    // The entry may accept less than it was given, so the caret is moved by the measured growth.
    // If 3 of 5 characters get in at position 2, the position becomes 5.
    glong before = atkTextLength(atkTextContents(o));
    if (!atkTextEdit(o, *position, *position, inserted)) return;
    // After what the entry's rules let in.
    *position += static_cast<gint>(atkTextLength(atkTextContents(o)) - before);
}

void atkEditableDeleteText(AtkEditableText* t, gint start, gint end) {
    auto o = atkObjectOf(t);
    // A negative end means up to the end of the text. An empty or reversed range does nothing.
    if (end < 0) end = static_cast<gint>(atkTextLength(atkTextContents(o)));
    if (start < end) atkTextEdit(o, start, end, {});
}

void atkEditableTextIfaceInit(gpointer iface, gpointer) {
    auto* i = static_cast<AtkEditableTextIface*>(iface);
    i->set_text_contents = atkEditableSetTextContents;
    i->insert_text = atkEditableInsertText;
    i->delete_text = atkEditableDeleteText;
}

// AtkUtil: this process's root and toolkit, and the global event listeners the AT-SPI bridge
// hangs on our objects' signals ("Gtk:AtkObject:state-change" and so on).
struct AtkGlobalListener {
    // GLib needs both the signal and the hook number to remove an emission hook, so the id given
    // to ATK maps to the pair.
    guint signal;
    gulong hook;
};
std::map<guint, AtkGlobalListener>& atkGlobalListeners() {
    static std::map<guint, AtkGlobalListener> listeners;
    return listeners;
}

guint atkUtilAddGlobalListener(GSignalEmissionHook listener, const gchar* eventType) {
    // "Gtk:AtkObject:state-change" splits into toolkit, type and signal, and the toolkit part is
    // not looked at. An unknown type or signal leaves the id at 0, which stands for no listener.
    gchar** parts = g_strsplit(eventType, ":", 3);
    guint id = 0;
    // "window:..." is the older spelling of AtkWindow's signals, which the bridge also asks for
    // as "Atk:AtkWindow:...": answering only the latter sends each window event once.
    if (g_strv_length(parts) == 3) {
        GType type = g_type_from_name(parts[1]);
        if (type) {
            // A type's signals are created when its class or interface is first set up, so without
            // this reference the lookup below could find nothing. The reference is kept, so the
            // type stays loaded while hooks exist.
            if (G_TYPE_IS_INTERFACE(type))
                g_type_default_interface_ref(type);
            else if (G_TYPE_IS_CLASSED(type))
                g_type_class_ref(type);
            guint signal = g_signal_lookup(parts[2], type);
            if (signal) {
                // Detail 0 hooks the signal for all its details, such as both
                // "children-changed::add" and "children-changed::remove".
                gulong hook = g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr);
                static guint nextId = 0;
                id = ++nextId;
                atkGlobalListeners()[id] = {signal, hook};
            }
        }
    }
    g_strfreev(parts);
    return id;
}

void atkUtilRemoveGlobalListener(guint id) {
    auto& listeners = atkGlobalListeners();
    auto it = listeners.find(id);
    if (it == listeners.end()) return;
    g_signal_remove_emission_hook(it->second.signal, it->second.hook);
    listeners.erase(it);
}

guint atkUtilAddKeyListener(AtkKeySnoopFunc, gpointer) { return 0; }
void atkUtilRemoveKeyListener(guint) {}
AtkObject* atkUtilGetRoot() { return g_atkBridge ? g_atkBridge->root() : nullptr; }
const gchar* atkUtilToolkitName() { return "Frettle"; }
const gchar* atkUtilToolkitVersion() {
    // Static, so the returned pointer stays valid after the call and after the bridge has gone.
    // Without a bridge it gives the last version it knew.
    static std::string version;
    if (g_atkBridge) version = g_atkBridge->options().toolkitVersion;
    return version.c_str();
}

GType atkRegister(GType parent, const char* name, GClassInitFunc classInit,
                  GInstanceInitFunc instanceInit) {
    GTypeInfo info{};
    // All our types use the same instance and class structs. With a null class init a derived type
    // keeps the functions GObject copies from its parent class.
    info.class_size = sizeof(FrettleAtkObjectClass);
    info.class_init = classInit;
    info.instance_size = sizeof(FrettleAtkObject);
    info.instance_init = instanceInit;
    return g_type_register_static(parent, name, &info, GTypeFlags(0));
}

void atkAddInterface(GType type, GType iface, GInterfaceInitFunc init) {
    GInterfaceInfo info{init, nullptr, nullptr};
    g_type_add_interface_static(type, iface, &info);
}

void atkRegisterTypes(const AtkLibrary& lib) {
    // A GObject type name can be registered once in a process and is not taken back, so a later
    // bridge reuses these types.
    static std::once_flag once;
    std::call_once(once, [&] {
        g_atkLib = &lib;
        // The application root shares the node's class functions and nothing else.
        g_atkAppType = atkRegister(lib.objectGetType(), "FrettleAtkApplication", atkNodeClassInit,
                                   atkNodeInstanceInit);
        g_atkNodeType = atkRegister(lib.objectGetType(), "FrettleAtkNode", atkNodeClassInit,
                                    atkNodeInstanceInit);
        atkAddInterface(g_atkNodeType, lib.componentGetType(), atkComponentIfaceInit);
        atkAddInterface(g_atkNodeType, lib.actionGetType(), atkActionIfaceInit);
        g_atkSliderType = atkRegister(g_atkNodeType, "FrettleAtkSlider", nullptr, nullptr);
        atkAddInterface(g_atkSliderType, lib.valueGetType(), atkValueIfaceInit);
        g_atkFrameType = atkRegister(g_atkNodeType, "FrettleAtkFrame", nullptr, nullptr);
        // No init function: the window interface is added for its signals, which screenChanged
        // emits.
        atkAddInterface(g_atkFrameType, lib.windowGetType(), nullptr);
        g_atkEntryType = atkRegister(g_atkNodeType, "FrettleAtkEntry", nullptr, nullptr);
        atkAddInterface(g_atkEntryType, lib.textGetType(), atkTextIfaceInit);
        atkAddInterface(g_atkEntryType, lib.editableTextGetType(), atkEditableTextIfaceInit);
        // ATK asks the base class for the root: the functions go there, as toolkits do.
        auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(lib.utilGetType()));
        util->add_global_event_listener = atkUtilAddGlobalListener;
        util->remove_global_event_listener = atkUtilRemoveGlobalListener;
        util->add_key_event_listener = atkUtilAddKeyListener;
        util->remove_key_event_listener = atkUtilRemoveKeyListener;
        util->get_root = atkUtilGetRoot;
        util->get_toolkit_name = atkUtilToolkitName;
        util->get_toolkit_version = atkUtilToolkitVersion;
    });
}

AtkMirrorKind atkKindFor(const Accessible& record) {
    // The order decides when a record fits several kinds: a frame stays a frame even with a range,
    // and a range wins over text. The kind fixes the GObject type for the object's life, so sync()
    // makes a new object when an item's kind changes.
    if (record.role() == AccessibleRole::Frame) return AtkMirrorKind::Frame;
    if (record.range()) return AtkMirrorKind::Slider;
    if (record.text()) return AtkMirrorKind::Entry;
    return AtkMirrorKind::Node;
}

AtkObject* atkNewObject(AtkMirrorKind kind) {
    GType type = kind == AtkMirrorKind::Application ? g_atkAppType
                 : kind == AtkMirrorKind::Slider    ? g_atkSliderType
                 : kind == AtkMirrorKind::Frame     ? g_atkFrameType
                 : kind == AtkMirrorKind::Entry     ? g_atkEntryType
                                                    : g_atkNodeType;
    // The new reference belongs to the bridge, which drops it in sync() when the item goes or in
    // release().
    auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
    atkMirrorOf(object).kind = kind;
    return object;
}

void atkEmitChildrenChanged(AtkObject* parent, const char* how, int index, AtkObject* child) {
    std::string signal = std::string("children-changed::") + how;
    g_signal_emit_by_name(parent, signal.c_str(), static_cast<guint>(index), child);
}

// What an edit changed: the characters between the texts' common start and common end.
struct AtkTextChange {
    // Counted in characters, while the comparison below works in bytes.
    glong start = 0;
    std::string removed, inserted;
};
// Finds one replaced stretch by trimming equal bytes from both ends. "worry" to "worries" keeps
// "worr", so "y" is removed and "ies" inserted at 4. Both ends are then moved back to a character
// boundary: "é" and "è" share their first byte, and without that step half a character would be
// reported.
AtkTextChange atkTextChange(const std::string& before, const std::string& after) {
    auto continues = [](const std::string& s, std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    while (head > 0 && (continues(before, head) || continues(after, head))) --head;
    std::size_t tail = 0;
    // The tail may not reach into the head. From "aa" to "aaa" the head takes both letters,
    // leaving no tail, so one "a" is inserted at 2.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && continues(before, before.size() - tail)) --tail;
    return {g_utf8_strlen(before.c_str(), static_cast<gssize>(head)),
            before.substr(head, before.size() - head - tail),
            after.substr(head, after.size() - head - tail)};
}

// Whether the children both lists share come in the same order in each.
bool atkSameOrderOfShared(const std::vector<AtkObject*>& a, const std::vector<AtkObject*>& b) {
    // Children in only one of the lists are dropped first, so an added or removed child does not
    // count as a reordering.
    std::vector<AtkObject*> sa, sb;
    for (auto* o : a)
        if (std::find(b.begin(), b.end(), o) != b.end()) sa.push_back(o);
    for (auto* o : b)
        if (std::find(a.begin(), a.end(), o) != a.end()) sb.push_back(o);
    return sa == sb;
}

}  // namespace

// ---- The bridge

bool AtkBridge::sessionWantsAccessibility(std::string* how, std::unique_ptr<AtkSessionWatch>* watch,
                                          std::function<void(const std::string&)> turnedOn) {
    auto answer = [how](bool on, std::string why) {
        if (how) *how = std::move(why);
        return on;
    };
    // This variable is asked first and settles the matter without the session bus. Set but empty,
    // it counts as unset; 0, off, false and no turn accessibility off, and other values turn it
    // on. When a variable decides, watch is left untouched.
    if (const char* v = std::getenv("FRETTLE_ACCESSIBILITY"); v && *v) {
        bool off = std::strcmp(v, "0") == 0 || g_ascii_strcasecmp(v, "off") == 0 ||
                   g_ascii_strcasecmp(v, "false") == 0 || g_ascii_strcasecmp(v, "no") == 0;
        return answer(!off, std::string("FRETTLE_ACCESSIBILITY=") + v);
    }
    if (const char* v = std::getenv("NO_AT_BRIDGE"); v && std::strcmp(v, "1") == 0)
        return answer(false, "NO_AT_BRIDGE=1");
    std::string why;
    auto session = AtkSessionWatch::connect(&why);
    if (!session) return answer(false, why);
    // Watched from before the question, so a change meanwhile is not missed.
    if (watch) session->watch(std::move(turnedOn));
    bool on = session->ask(&why);
    // Handed over whatever the answer was, so after a "no" the caller can still hear of
    // accessibility being turned on later.
    if (watch) *watch = std::move(session);
    return answer(on, why);
}

std::unique_ptr<AtkBridge> AtkBridge::start(Stage& stage, AtkBridgeOptions options,
                                            std::string* why) {
    auto fail = [why](std::string reason) -> std::unique_ptr<AtkBridge> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (g_atkBridge) return fail("another accessibility bridge is running in this process");
    std::string loadError;
    const AtkLibrary* lib = AtkLibrary::load(options.connect, &loadError);
    if (!lib) return fail(loadError);
    atkRegisterTypes(*lib);
    // Copied now, because options is moved from on the next line.
    bool connect = options.connect;
    std::unique_ptr<AtkBridge> bridge(new AtkBridge(stage, std::move(options), *lib));
    // Must be set before sync(), whose state queries reach the bridge through current(). The tree
    // in turn is built before bridgeInit, so the AT-SPI side finds a filled root.
    g_atkBridge = bridge.get();
    bridge->sync();
    if (connect) {
        if (lib->bridgeInit(nullptr, nullptr) != 0) {
            // _bridgeStarted is still false here, so release() does not clean up an AT-SPI bridge
            // that never started. The destructor's second call returns at once.
            bridge->release();
            return fail("the AT-SPI bridge found no accessibility bus");
        }
        bridge->_bridgeStarted = true;
    }
    return bridge;
}

AtkBridge::AtkBridge(Stage& stage, AtkBridgeOptions options, const AtkLibrary& lib)
    : _stage(&stage), _options(std::move(options)), _lib(&lib) {
    _root = atkNewObject(AtkMirrorKind::Application);
    Mirror& m = atkMirrorOf(_root);
    m.role = ATK_ROLE_APPLICATION;
    m.name = _options.appName;
}

AtkBridge::~AtkBridge() { release(); }

AtkBridge* AtkBridge::current() { return g_atkBridge; }

void AtkBridge::release() {
    if (_released) return;
    _released = true;
    // Actions still waiting are dropped, and removing a source also frees its data.
    for (unsigned id : _queued) g_source_remove(id);
    _queued.clear();
    // The AT-SPI side is shut down while the objects are still whole, before they are taken apart
    // below.
    if (_bridgeStarted) _lib->bridgeCleanup();
    _bridgeStarted = false;
    for (auto& [item, object] : _objects) {
        Mirror& m = atkMirrorOf(object);
        // A client may hold references beyond this point, so an object can outlive the bridge. Its
        // parent and children are borrowed pointers and are cleared before those objects can be
        // freed.
        m.defunct = true;
        m.item.reset();
        m.parent = nullptr;
        m.children.clear();
        g_object_unref(object);
    }
    _objects.clear();
    _entries.clear();
    atkMirrorOf(_root).children.clear();
    g_object_unref(_root);
    _root = nullptr;
    if (g_atkBridge == this) g_atkBridge = nullptr;
}

AtkObject* AtkBridge::objectFor(const DisplayObject* item) const {
    // A null item is not in the map, so it gives null like an unknown one.
    auto it = _objects.find(item);
    return it == _objects.end() ? nullptr : it->second;
}

bool AtkBridge::isFocused(const DisplayObject* item) const {
    return item && _focused.lock().get() == item;
}

bool AtkBridge::isTopFrame(const DisplayObject* item) const {
    return item && _topFrame.lock().get() == item;
}

void AtkBridge::sync() {
    if (_released) return;
    // With an unchanged version the tree is kept and only the text entries are compared, which
    // picks up edits and caret moves. This path makes repeated calls cheap.
    if (_built && _stage->accessibilityVersion() == _tree.version()) {
        for (AtkObject* entry : _entries) notifyText(entry);
        return;
    }
    _tree = AccessibilityTree::build(*_stage);
    _built = true;
    const auto& nodes = _tree.nodes();

    // The same item of the same kind keeps its object.
    std::vector<AtkObject*> objects(nodes.size(), nullptr);
    std::vector<bool> created(nodes.size(), false);
    std::unordered_map<const DisplayObject*, AtkObject*> next;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto item = nodes[i].item.lock();
        Accessible* record = item ? item->accessible() : nullptr;
        // A node whose item has gone keeps a null slot in objects, so the indices still match the
        // tree. The loops below have to skip such slots.
        if (!record) continue;
        AtkMirrorKind kind = atkKindFor(*record);
        AtkObject* object = nullptr;
        // The map's key is a bare address, which a new item can take over from a destroyed one.
        // Comparing the weak pointer as well keeps a new item from inheriting the old one's
        // object.
        if (auto it = _objects.find(item.get()); it != _objects.end() &&
                                                 atkMirrorOf(it->second).kind == kind &&
                                                 atkMirrorOf(it->second).item.lock() == item) {
            object = it->second;
            // Taken out of the old map, so what remains there after this loop is exactly what has
            // left the tree.
            _objects.erase(it);
        } else {
            object = atkNewObject(kind);
            atkMirrorOf(object).item = item;
            created[i] = true;
        }
        objects[i] = object;
        next[item.get()] = object;
    }

    // The new shape; the old lists are kept for the notices.
    std::vector<std::pair<AtkObject*, std::vector<AtkObject*>>> oldChildren;
    // All parents, children and indices are put in place before a signal goes out, because a
    // listener may walk the tree from inside the signal.
    auto reshape = [&](AtkObject* parent, std::vector<AtkObject*> children) {
        Mirror& pm = atkMirrorOf(parent);
        oldChildren.emplace_back(parent, std::move(pm.children));
        pm.children = std::move(children);
        for (std::size_t j = 0; j < pm.children.size(); ++j) {
            Mirror& cm = atkMirrorOf(pm.children[j]);
            cm.parent = parent;
            cm.index = static_cast<int>(j);
        }
    };
    std::vector<AtkObject*> top;
    for (int r : _tree.roots())
        if (objects[static_cast<std::size_t>(r)])
            top.push_back(objects[static_cast<std::size_t>(r)]);
    reshape(_root, std::move(top));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!objects[i]) continue;
        std::vector<AtkObject*> children;
        for (int c : nodes[i].children)
            if (objects[static_cast<std::size_t>(c)])
                children.push_back(objects[static_cast<std::size_t>(c)]);
        reshape(objects[i], std::move(children));
    }

    // What is left went away.
    std::vector<AtkObject*> gone;
    for (auto& [item, object] : _objects) {
        Mirror& m = atkMirrorOf(object);
        m.defunct = true;
        m.item.reset();
        m.children.clear();
        gone.push_back(object);
    }
    _objects = std::move(next);

    for (auto& [parent, before] : oldChildren) {
        const auto& after = atkMirrorOf(parent).children;
        if (before == after) continue;
        bool reordered = !atkSameOrderOfShared(before, after);
        // Removals go from the back so that each index is right when it is told, and additions go
        // from the front for the same reason. When the shared children changed order, all are
        // removed and added again: A, B to B, A removes 1 and 0, then adds B at 0 and A at 1.
        for (int j = static_cast<int>(before.size()) - 1; j >= 0; --j) {
            AtkObject* child = before[static_cast<std::size_t>(j)];
            if (reordered || std::find(after.begin(), after.end(), child) == after.end())
                atkEmitChildrenChanged(parent, "remove", j, child);
        }
        for (std::size_t j = 0; j < after.size(); ++j)
            if (reordered || std::find(before.begin(), before.end(), after[j]) == before.end())
                atkEmitChildrenChanged(parent, "add", static_cast<int>(j), after[j]);
    }
    for (AtkObject* object : gone) {
        // The parent is kept until this notice is out, and then the bridge gives up its reference.
        // The object itself lives on while a client holds one.
        _lib->objectNotifyStateChange(object, ATK_STATE_DEFUNCT, TRUE);
        atkMirrorOf(object).parent = nullptr;
        g_object_unref(object);
    }

    // Is another screen on top?
    AtkObject* frame = findTopFrame();
    auto frameItem = frame ? atkMirrorOf(frame).item.lock() : nullptr;
    // Decided here but acted on at the end, when a new frame's Mirror has its name. screenChanged
    // reads that name for its announcement.
    bool newTop = frameItem != _topFrame.lock();

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!objects[i]) continue;
        if (created[i]) {
            // Nothing to tell about an object no one has seen yet.
            Mirror& m = atkMirrorOf(objects[i]);
            auto item = m.item.lock();
            const Accessible& record = *item->accessible();
            m.role = atkRoleFor(record.role());
            m.name = record.name();
            m.description = record.description();
            m.states = atkCurrentStates(objects[i]);
            if (record.range()) {
                m.value = record.range()->value;
                m.valueText = record.range()->text;
            }
            if (const auto& text = record.text(); text && text->read) {
                m.text = text->read();
                m.caret = text->caret ? text->caret() : 0;
            }
        } else {
            notifyChanges(objects[i]);
        }
    }
    // Rebuilt along with the tree, since these are borrowed pointers to objects that _objects
    // holds.
    _entries.clear();
    for (AtkObject* object : objects)
        if (object && atkMirrorOf(object).kind == AtkMirrorKind::Entry) _entries.push_back(object);
    if (newTop) screenChanged(frameItem.get());
}

AtkObject* AtkBridge::findTopFrame() const {
    // Drawn last, so in front.
    const auto& roots = atkMirrorOf(_root).children;
    // Only children of the root are looked at, and those that are not frames are passed over.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (atkMirrorOf(*it).kind == AtkMirrorKind::Frame) return *it;
    return nullptr;
}

// Compares the live record with the Mirror and signals what differs. Each field but the text is
// stored before its signal, so a listener that asks back from inside the signal gets the new
// value.
void AtkBridge::notifyChanges(AtkObject* object) {
    Mirror& m = atkMirrorOf(object);
    auto item = m.item.lock();
    Accessible* record = item ? item->accessible() : nullptr;
    if (m.defunct || !record) return;
    if (AtkRole role = atkRoleFor(record->role()); role != m.role) {
        m.role = role;
        g_object_notify(G_OBJECT(object), "accessible-role");
    }
    if (record->name() != m.name) {
        m.name = record->name();
        g_object_notify(G_OBJECT(object), "accessible-name");
    }
    if (record->description() != m.description) {
        m.description = record->description();
        g_object_notify(G_OBJECT(object), "accessible-description");
    }
    if (const auto& range = record->range()) {
        // The remembered value is an optional, and an empty one differs from any number, so a
        // first value is told too. A change of the words alone also counts.
        if (m.value != range->value || m.valueText != range->text) {
            m.value = range->value;
            m.valueText = range->text;
            g_object_notify(G_OBJECT(object), "accessible-value");
        }
    }
    notifyText(object);
    auto states = atkCurrentStates(object);
    if (states == m.states) return;
    // States that ended are told before those that began. Both loops use the two local lists, so a
    // signal handler that leads back here cannot disturb them.
    std::vector<AtkStateType> before = std::move(m.states);
    m.states = states;
    auto has = [](const std::vector<AtkStateType>& v, AtkStateType s) {
        return std::binary_search(v.begin(), v.end(), s);
    };
    for (AtkStateType s : before)
        if (!has(states, s)) _lib->objectNotifyStateChange(object, s, FALSE);
    for (AtkStateType s : states)
        if (!has(before, s)) _lib->objectNotifyStateChange(object, s, TRUE);
}

void AtkBridge::notifyText(AtkObject* object) {
    Mirror& m = atkMirrorOf(object);
    auto live = atkLiveRecord(object);
    if (!live.record || !live.record->text() || !live.record->text()->read) return;
    const AccessibleText& text = *live.record->text();
    std::string now = text.read();
    std::size_t caret = text.caret ? text.caret() : 0;
    // The first reading is only stored, since there is no earlier text to compare it with.
    bool known = m.text.has_value();
    if (known && *m.text != now) {
        AtkTextChange change = atkTextChange(*m.text, now);
        auto tell = [&](const char* signal, const std::string& part) {
            if (part.empty()) return;
            g_signal_emit_by_name(object, signal, static_cast<gint>(change.start),
                                  static_cast<gint>(g_utf8_strlen(part.c_str(), -1)), part.c_str());
        };
        // Removal is told before insertion, both at the same start, as if the old part were taken
        // out and the new one typed in its place. The entry already holds the new text by then, so
        // the removed part travels with the signal.
        tell("text-remove", change.removed);
        tell("text-insert", change.inserted);
    }
    m.text = std::move(now);
    if (known && caret != m.caret)
        g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(caret));
    m.caret = caret;
}

void AtkBridge::setFocused(DisplayObject* item) {
    if (_released) return;
    // Brings the tree up to date first, so an item that was just added has an object to carry the
    // focus.
    sync();
    auto before = _focused.lock();
    if (before.get() == item) return;
    // Stored before notifyChanges runs, because the FOCUSED state is worked out through
    // isFocused(). The old item then loses the state and the new one gains it.
    _focused = item ? item->weak_from_this() : std::weak_ptr<DisplayObject>();
    if (AtkObject* old = objectFor(before.get())) notifyChanges(old);
    AtkObject* now = objectFor(item);
    if (now) notifyChanges(now);
    // The bridge's focus tracker sends the Focus event screen readers follow.
    if (now) _lib->focusTrackerNotify(now);
}

void AtkBridge::screenChanged(DisplayObject* frame) {
    if (_released) return;
    auto before = _topFrame.lock();
    if (before.get() == frame) return;
    // As with the focus, the new frame is stored before the notices, which read it through
    // isTopFrame(). The old frame is deactivated before the new one is activated.
    _topFrame = frame ? frame->weak_from_this() : std::weak_ptr<DisplayObject>();
    auto isFrame = [](AtkObject* o) { return atkMirrorOf(o).kind == AtkMirrorKind::Frame; };
    if (AtkObject* old = objectFor(before.get())) {
        notifyChanges(old);
        // Only objects of the frame type have the window interface, so for other kinds this signal
        // does not exist.
        if (isFrame(old)) g_signal_emit_by_name(old, "deactivate");
    }
    AtkObject* now = objectFor(frame);
    if (!now) return;
    notifyChanges(now);
    if (isFrame(now)) g_signal_emit_by_name(now, "activate");
    announce(now, atkMirrorOf(now).name);
}

void AtkBridge::announce(AtkObject* source, const std::string& text) {
    if (text.empty()) return;
    // Counts each non-empty text, whether or not this ATK can signal it.
    ++_announcements;
    // ATK's "announcement" signal, where this ATK has it; the window event says it otherwise.
    guint signal = g_signal_lookup("announcement", _lib->objectGetType());
    GSignalQuery query{};
    if (signal) g_signal_query(signal, &query);
    // The signal is emitted only in the form with a single string, since the arguments passed must
    // match the signal's declared parameters.
    if (signal && query.n_params == 1 && G_TYPE_FUNDAMENTAL(query.param_types[0]) == G_TYPE_STRING)
        g_signal_emit(source, signal, 0, text.c_str());
}

namespace {

// Belongs to the GLib source: atkDeleteQueuedAction frees it both after the action has run and
// when release() removes the source early.
struct AtkQueuedAction {
    std::weak_ptr<DisplayObject> item;
    std::string name;
    guint id = 0;
};

gboolean atkRunQueuedAction(gpointer data) {
    auto* queued = static_cast<AtkQueuedAction*>(data);
    // Forgotten before the action runs. If the action shuts the bridge down, release() then does
    // not try to remove the source that is running at that moment.
    if (AtkBridge* bridge = AtkBridge::current()) bridge->forgetQueued(queued->id);
    auto item = queued->item.lock();
    if (Accessible* record = item ? item->accessible() : nullptr) {
        if (!record->perform(queued->name))
            log::debug("AtkBridge: '{}' could not run (disabled or gone)", queued->name);
    }
    return G_SOURCE_REMOVE;
}

void atkDeleteQueuedAction(gpointer data) { delete static_cast<AtkQueuedAction*>(data); }

}  // namespace

void AtkBridge::queueAction(std::weak_ptr<DisplayObject> item, std::string name) {
    if (_released) return;
    auto* queued = new AtkQueuedAction{std::move(item), std::move(name)};
    // Default priority instead of the lower idle one, so a stream of ordinary events does not keep
    // the action waiting. The id is stored after the source is added, which works because the
    // callback comes later, from the main loop.
    queued->id =
        g_idle_add_full(G_PRIORITY_DEFAULT, atkRunQueuedAction, queued, atkDeleteQueuedAction);
    _queued.push_back(queued->id);
}

void AtkBridge::forgetQueued(unsigned id) { std::erase(_queued, id); }

}  // namespace rt
