/*
 * Flattens the stage's display items into one vector of nodes linked by index. build() notes the
 * stage's version, then visit() walks down from the stage's children and appends a node for each
 * item with a record, so a parent's index is lower than those of its descendants. Nodes hold weak
 * pointers, so a snapshot keeps no item alive.
 */
#include "runtime/display/AccessibilityTree.h"

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Stage.h"

namespace rt {

AccessibilityTree AccessibilityTree::build(const Stage& stage) {
    AccessibilityTree tree;
    tree._version = stage.accessibilityVersion();
    Rect stageRect{0, 0, static_cast<double>(stage.stageWidth()),
                   static_cast<double>(stage.stageHeight())};
    for (const auto& child : stage.children()) tree.visit(*child, -1, stageRect);
    return tree;
}

void AccessibilityTree::visit(const DisplayObject& item, int parent, const Rect& stageRect) {
    if (!item.visible() || item.alpha() <= 0 || item.accessibilityHidden()) return;
    // Without a record of its own, the item hands its parent's index down, so its children attach
    // to the nearest accessible ancestor.
    int here = parent;
    if (item.accessible()) {
        AccessibleNode node;
        // The items are owned by the stage through shared pointers.
        node.item = std::const_pointer_cast<DisplayObject>(item.shared_from_this());
        node.parent = parent;
        node.bounds = item.getBounds(nullptr);
        node.onScreen = node.bounds.intersects(stageRect);
        here = static_cast<int>(_nodes.size());
        _nodes.push_back(std::move(node));
        // The parent is reached by index, as the push above may have moved the nodes.
        if (parent >= 0) _nodes[static_cast<std::size_t>(parent)].children.push_back(here);
    }
    if (!item.isContainer()) return;
    for (const auto& child : static_cast<const DisplayContainer&>(item).children())
        visit(*child, here, stageRect);
}

std::vector<int> AccessibilityTree::roots() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].parent < 0) out.push_back(static_cast<int>(i));
    return out;
}

Accessible* AccessibilityTree::record(int index) const {
    if (index < 0 || index >= static_cast<int>(_nodes.size())) return nullptr;
    // The lock ends on return: the plain pointer is good only while the item lives and keeps its
    // record.
    auto item = _nodes[static_cast<std::size_t>(index)].item.lock();
    return item ? item->accessible() : nullptr;
}

int AccessibilityTree::indexOf(const DisplayObject* item) const {
    for (std::size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].item.lock().get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace rt
