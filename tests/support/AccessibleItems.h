#pragma once

// What a keyboard and a screen reader see of the stage: the accessibility tree's nodes by role
// and name, and the top screen or overlay they are in.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/display/AccessibilityTree.h"
#include "runtime/display/Stage.h"

namespace frettle_test {

struct AccessibleItems {
    rt::AccessibilityTree tree;

    explicit AccessibleItems(const rt::Stage& stage) : tree(rt::AccessibilityTree::build(stage)) {}

    static const char* roleName(rt::AccessibleRole role) {
        switch (role) {
            case rt::AccessibleRole::Frame:
                return "Frame";
            case rt::AccessibleRole::PushButton:
                return "PushButton";
            case rt::AccessibleRole::ToggleButton:
                return "ToggleButton";
            case rt::AccessibleRole::TextEntry:
                return "TextEntry";
            case rt::AccessibleRole::List:
                return "List";
            case rt::AccessibleRole::ListItem:
                return "ListItem";
            case rt::AccessibleRole::PageTab:
                return "PageTab";
            case rt::AccessibleRole::Slider:
                return "Slider";
            case rt::AccessibleRole::Label:
                return "Label";
        }
        return "?";
    }

    // Every node, as "Role:name", in reading order.
    std::vector<std::string> describe() const {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(tree.nodes().size()); ++i)
            if (auto* r = tree.record(i))
                out.push_back(std::string(roleName(r->role())) + ":" + r->name());
        return out;
    }
    std::string listing() const {
        std::string out;
        for (const auto& line : describe()) out += "  " + line + "\n";
        return out;
    }

    // The first node of `role` named `name`; -1 when there is none.
    int find(rt::AccessibleRole role, const std::string& name) const {
        for (int i = 0; i < static_cast<int>(tree.nodes().size()); ++i)
            if (auto* r = tree.record(i); r && r->role() == role && r->name() == name) return i;
        return -1;
    }
    bool has(rt::AccessibleRole role, const std::string& name) const {
        return find(role, name) >= 0;
    }
    rt::Accessible& get(rt::AccessibleRole role, const std::string& name) const {
        int i = find(role, name);
        if (i < 0)
            throw std::logic_error(std::string("no ") + roleName(role) + " named '" + name +
                                   "' in the tree:\n" + listing());
        return *tree.record(i);
    }
    // The last root frame: the screen or overlay on top.
    rt::Accessible* topFrame() const {
        rt::Accessible* top = nullptr;
        for (int i : tree.roots())
            if (auto* r = tree.record(i); r && r->role() == rt::AccessibleRole::Frame) top = r;
        return top;
    }
    std::string topFrameName() const {
        auto* top = topFrame();
        return top ? top->name() : "<no frame>";
    }
};

}  // namespace frettle_test
