#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;

// What an item is to a keyboard user and to assistive technology.
enum class AccessibleRole {
    Frame,  // a screen or an overlay; named after its title
    PushButton,
    ToggleButton,  // has a checked state
    TextEntry,
    List,
    ListItem,
    PageTab,  // one page of a paged view (a worry page, an intro page)
    Slider,   // a time wheel or a length; has a range
    Label,    // text worth reading that is not a control (a count, a heading)
};

// Something the item can be asked to do. The first action of an item is its default one: the
// one Enter and Space take and assistive technology calls "press".
struct AccessibleAction {
    std::string name;  // in the app's own words ("Let it go", "Delete")
    std::function<void()> perform;
};

// The value of a slider, in its own units, with the words a screen reader says for it.
struct AccessibleRange {
    double value = 0;
    double min = 0;
    double max = 0;
    double step = 1;
    std::string text;                 // "9.30pm", "10 minutes"
    std::function<void(double)> set;  // moves the control to a value, as a turn of the wheel
};

// A text entry's text as assistive technology reads and edits it. Edits go the way typing goes,
// under the same rules and with the same change notices.
struct AccessibleText {
    std::function<std::string()> read;
    std::function<std::size_t()> caret;  // in characters
    // Replaces the characters [start, end) with `text`; false when the entry takes no typing now.
    std::function<bool(std::size_t start, std::size_t end, const std::string& text)> edit;
};

// The accessible side of one display item, owned by it (see DisplayObject::makeAccessible).
// Every change tells the stage, so the tree a screen reader sees stays current. Callbacks belong
// to the view that set them: a view clears them (or the whole record) in its release.
class Accessible {
public:
    Accessible(DisplayObject& owner, AccessibleRole role, std::string name);
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    DisplayObject& owner() const { return _owner; }

    AccessibleRole role() const { return _role; }
    void setRole(AccessibleRole role);
    const std::string& name() const { return _name; }
    void setName(std::string name);
    const std::string& description() const { return _description; }
    void setDescription(std::string description);

    // Toggles and page tabs: whether it is on (selected for a tab). Empty for other roles.
    const std::optional<bool>& checked() const { return _checked; }
    void setChecked(std::optional<bool> checked);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // Whether Tab stops here. Frames, lists and labels default to false, controls to true.
    bool focusable() const { return _focusable; }
    void setFocusable(bool focusable);

    const std::vector<AccessibleAction>& actions() const { return _actions; }
    void setActions(std::vector<AccessibleAction> actions);
    void addAction(std::string name, std::function<void()> perform);
    // Runs the named action; false when the item has none by that name or is disabled.
    bool perform(const std::string& name) const;
    // Runs the default action; false when there is none or the item is disabled.
    bool performDefault() const;

    const std::optional<AccessibleRange>& range() const { return _range; }
    void setRange(std::optional<AccessibleRange> range);

    // Text entries: their text, for reading and editing.
    const std::optional<AccessibleText>& text() const { return _text; }
    void setText(std::optional<AccessibleText> text);

    // Counts changes, so a reader of the tree knows when to look again.
    std::uint64_t version() const { return _version; }

private:
    void changed();

    DisplayObject& _owner;
    AccessibleRole _role;
    std::string _name;
    std::string _description;
    std::optional<bool> _checked;
    bool _enabled = true;
    bool _focusable;
    std::vector<AccessibleAction> _actions;
    std::optional<AccessibleRange> _range;
    std::optional<AccessibleText> _text;
    std::uint64_t _version = 0;
};

}  // namespace rt
