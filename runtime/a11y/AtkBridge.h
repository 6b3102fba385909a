#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <atk/atk.h>

#include "runtime/display/AccessibilityTree.h"

namespace rt {

class DisplayObject;
class Stage;
struct AtkLibrary;
class AtkSessionWatch;

// What ATK is told about one item, read from its record and the tree.
struct AtkNodeFacts {
    AccessibleRole role = AccessibleRole::Label;
    bool enabled = true;
    bool focusable = false;
    bool focused = false;
    std::optional<bool> checked;
    bool showing = false;
    bool active = false;  // the frame on top
};

AtkRole atkRoleFor(AccessibleRole role);
// The states, in ATK's order, for an item that is in the tree (so visible).
std::vector<AtkStateType> atkStatesFor(const AtkNodeFacts& facts);

struct AtkBridgeOptions {
    std::string appName = "Frettle";
    std::string toolkitVersion = "1";
    // Where the window's top left is on the screen, for extents in screen coordinates.
    std::function<Point()> windowPosition;
    // Moves the keyboard focus to an item when assistive technology asks (grab_focus).
    std::function<bool(DisplayObject*)> requestFocus;
    // Start the AT-SPI bridge; without it the objects exist for ATK callers only (tests).
    bool connect = true;
};

// The stage's accessibility tree as ATK objects, and (unless told not to) the AT-SPI bridge that
// shows them to screen readers over D-Bus: an application root named after the app, whose
// children mirror AccessibilityTree snapshots. A mirrored item keeps its object while it stays
// in the tree, so a screen reader's references stay good; an item that goes turns defunct.
// Everything runs on the app's thread, inside the GLib main context's iteration.
class AtkBridge {
public:
    // Whether this run should start the bridge: FRETTLE_ACCESSIBILITY=1 or 0 decides; otherwise
    // the session bus's org.a11y.Status (a screen reader running, or accessibility switched on).
    // `how` says what decided it, for the debug log. When the session's status decided, and
    // `watch` is given, it receives the session's watch, already calling `turnedOn` when the
    // status turns on later (a screen reader started after the app).
    static bool sessionWantsAccessibility(
        std::string* how = nullptr, std::unique_ptr<AtkSessionWatch>* watch = nullptr,
        std::function<void(const std::string& how)> turnedOn = {});

    // One bridge per process at a time. nullptr with the reason in `why` when ATK or the bridge
    // library is missing or another bridge is running.
    static std::unique_ptr<AtkBridge> start(Stage& stage, AtkBridgeOptions options,
                                            std::string* why = nullptr);
    ~AtkBridge();
    AtkBridge(const AtkBridge&) = delete;
    AtkBridge& operator=(const AtkBridge&) = delete;

    // Stops the bridge, turns every object defunct and drops actions still waiting to run.
    void release();

    // Reads the tree again when the stage's accessibilityVersion() moved, and sends the notices
    // for what changed (children, names, states, values, the screen on top). Cheap otherwise.
    void sync();
    // The item with the keyboard focus (nullptr: none), from the app's keyboard focus.
    void setFocused(DisplayObject* item);
    // Another screen or overlay came on top: screen readers hear its name.
    void screenChanged(DisplayObject* frame);

    AtkObject* root() const { return _root; }
    // The object mirroring an item in the last snapshot, or nullptr.
    AtkObject* objectFor(const DisplayObject* item) const;
    const AccessibilityTree& tree() const { return _tree; }
    std::uint64_t announcements() const { return _announcements; }

    // Internal: the GObject side reaches the bridge through these.
    struct Mirror;
    static AtkBridge* current();
    const AtkBridgeOptions& options() const { return _options; }
    Stage* stage() const { return _stage; }
    bool isFocused(const DisplayObject* item) const;
    bool isTopFrame(const DisplayObject* item) const;
    void queueAction(std::weak_ptr<DisplayObject> item, std::string name);
    void forgetQueued(unsigned id);

private:
    AtkBridge(Stage& stage, AtkBridgeOptions options, const AtkLibrary& lib);
    void notifyChanges(AtkObject* object);
    void notifyText(AtkObject* object);
    void announce(AtkObject* source, const std::string& text);
    AtkObject* findTopFrame() const;

    Stage* _stage;
    AtkBridgeOptions _options;
    const AtkLibrary* _lib;
    AtkObject* _root = nullptr;
    AccessibilityTree _tree;
    bool _built = false;
    // One reference each; keyed by the item.
    std::unordered_map<const DisplayObject*, AtkObject*> _objects;
    // Of those, the text entries: typing changes their text without touching their records.
    std::vector<AtkObject*> _entries;
    std::weak_ptr<DisplayObject> _focused;
    std::weak_ptr<DisplayObject> _topFrame;
    std::vector<unsigned> _queued;  // GLib sources of actions waiting to run
    std::uint64_t _announcements = 0;
    bool _bridgeStarted = false;
    bool _released = false;
};

}  // namespace rt
