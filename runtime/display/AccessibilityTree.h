#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Accessible.h"
#include "runtime/geom/Geometry.h"

namespace rt {

class DisplayObject;
class Stage;

// One accessible item as the tree shows it.
struct AccessibleNode {
    std::weak_ptr<DisplayObject> item;
    int parent = -1;            // index of the nearest accessible ancestor; -1 at the top
    std::vector<int> children;  // indices, in reading order
    Rect bounds;                // on the stage, logical pixels
    bool onScreen = false;      // some of it lies inside the stage
};

// A snapshot of the stage's accessible items in reading order: depth first, children in the
// order they are drawn (screens lay their parts out top to bottom). Items that are invisible,
// fully transparent or hidden from the tree are left out with everything under them; items
// without a record are transparent. Rebuild when the stage's accessibilityVersion() moves on.
class AccessibilityTree {
public:
    static AccessibilityTree build(const Stage& stage);

    const std::vector<AccessibleNode>& nodes() const { return _nodes; }
    std::vector<int> roots() const;
    // The stage's accessibilityVersion() the snapshot was built at.
    std::uint64_t version() const { return _version; }
    // The record of a node, or nullptr if its item is gone or lost its record since.
    Accessible* record(int index) const;
    // The node of an item; -1 when it is not in the snapshot.
    int indexOf(const DisplayObject* item) const;

private:
    void visit(const DisplayObject& item, int parent, const Rect& stageRect);

    std::vector<AccessibleNode> _nodes;
    std::uint64_t _version = 0;
};

}  // namespace rt
