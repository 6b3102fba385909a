/*
 * Computes one attribute of an item from another item's attribute and a scaled constant. apply
 * reads the reference through read, combines it with the constant and passes the result to write,
 * which turns it into a position or a scale. Nothing stays bound afterwards: if the reference
 * moves later, the rule has to be applied again. Order matters when several rules share an item,
 * because a size rule changes the scale and so can shift edges that an earlier position rule had
 * placed.
 */
#include "src/layout/Constraint.h"

#include <cmath>

#include "runtime/display/Stage.h"
#include "runtime/util/Log.h"
#include "src/device/Device.h"

namespace frettle {

namespace {

// x and y are the item's position; l, t, r and b are its content edges relative to that position,
// already scaled. With x 100, content from -20 to 20 and scale 1.5, l is -30 and r is 30, so the
// left edge reads 70 and the width 60.
struct ScaledBox {
    double x, y, l, t, r, b;
    double width() const { return r - l; }
    double height() const { return b - t; }
};

bool isScreen(const rt::DisplayObject& item) { return dynamic_cast<const rt::Stage*>(&item); }

ScaledBox boxOf(const rt::DisplayObject& item) {
    if (isScreen(item)) {
        // The screen's size comes from the device's stage rectangle, not from the bounds of what
        // the stage holds.
        const rt::Rect& s = Device::currentDevice().stageRect();
        return {0, 0, 0, 0, s.width, s.height};
    }
    rt::Rect c = item.contentBounds();
    // An item without content acts as a point at its own position, with width and height 0.
    if (c.isEmpty()) c = {0, 0, 0, 0};
    return {item.x(),
            item.y(),
            c.left() * item.scaleX(),
            c.top() * item.scaleY(),
            c.right() * item.scaleX(),
            c.bottom() * item.scaleY()};
}

// To the nearest whole pixel, halves upward.
double roundPixel(double v) { return std::floor(v + 0.5); }

}  // namespace

Constraint::Constraint(rt::DisplayObjectPtr item1_, std::string attribute1_,
                       rt::DisplayObjectPtr item2_, std::string attribute2_, std::string operation_,
                       double constant_, std::string applyAppScale_, bool maintainAspect_,
                       bool debug)
    : item1(std::move(item1_)), attribute1(std::move(attribute1_)), item2(std::move(item2_)),
      attribute2(std::move(attribute2_)),
      operation(operation_.empty() ? std::string(LayoutOp::PLUS) : std::move(operation_)),
      constant(constant_), applyAppScale(std::move(applyAppScale_)),
      maintainAspect(maintainAspect_), _debug(debug) {
    // Tests the members, since the parameters have already been moved from.
    if (!item1) throw ConstraintError("Error constraint item 1 is null");
    if (!item2) throw ConstraintError("Error constraint item 2 is null");
}

double Constraint::read(const rt::DisplayObject& item, const std::string& attribute) {
    ScaledBox box = boxOf(item);
    namespace A = LayoutAttribute;
    if (attribute == A::LEFT) return box.x + box.l;
    if (attribute == A::RIGHT) return box.x + box.r;
    if (attribute == A::TOP) return box.y + box.t;
    if (attribute == A::BOTTOM) return box.y + box.b;
    if (attribute == A::WIDTH) return box.width();
    if (attribute == A::HEIGHT) return box.height();
    if (attribute == A::CENTER_H) return box.x + box.l + box.width() * 0.5;
    if (attribute == A::CENTER_V) return box.y + box.t + box.height() * 0.5;
    throw ConstraintError("Unknown layout attribute '" + attribute + "'");
}

void Constraint::write(rt::DisplayObject& item, const std::string& attribute, double v,
                       bool maintainAspect) {
    namespace A = LayoutAttribute;
    bool known = attribute == A::LEFT || attribute == A::RIGHT || attribute == A::TOP ||
                 attribute == A::BOTTOM || attribute == A::WIDTH || attribute == A::HEIGHT ||
                 attribute == A::CENTER_H || attribute == A::CENTER_V;
    // Checked before the screen is skipped, so a misspelt attribute throws for the screen too.
    if (!known) throw ConstraintError("Unknown layout attribute '" + attribute + "'");
    if (isScreen(item)) return;
    ScaledBox box = boxOf(item);
    rt::Rect content = item.contentBounds();
    // Inverts the sum in read: if l is -30 and the left edge must be 70, x becomes 100.
    if (attribute == A::LEFT) return item.setX(v - box.l);
    if (attribute == A::RIGHT) return item.setX(v - box.r);
    if (attribute == A::TOP) return item.setY(v - box.t);
    if (attribute == A::BOTTOM) return item.setY(v - box.b);
    if (attribute == A::CENTER_H) return item.setX(v - (box.l + box.width() * 0.5));
    if (attribute == A::CENTER_V) return item.setY(v - (box.t + box.height() * 0.5));

    if (content.isEmpty()) {
        rt::log::debug("Constraint cannot size {}: it has no content", item.describe());
        return;
    }
    // Taken from the scaled box before either scale changes, so a stretched item keeps its present
    // proportions. A height of 0 gives 0, which leaves the other axis alone.
    double aspect = box.height() != 0 ? box.width() / box.height() : 0;
    if (attribute == A::WIDTH) {
        // Divides by the unscaled width, so repeated writes do not compound. For a 200 by 100 box
        // set to width 101, the height becomes 50.5, rounded to 51.
        item.setScaleX(v / content.width);
        if (maintainAspect && aspect != 0) item.setScaleY(roundPixel(v / aspect) / content.height);
    } else {
        item.setScaleY(v / content.height);
        if (maintainAspect && aspect != 0) item.setScaleX(roundPixel(v * aspect) / content.width);
    }
}

// An unknown mode gives 1, whereas an unknown operation makes apply throw.
double Constraint::scaleFactor() const {
    namespace M = LayoutAppScaleMode;
    if (applyAppScale == M::NONE) return 1;
    const Device& d = Device::currentDevice();
    if (applyAppScale == M::SCALE_APP) return d.appScale();
    if (applyAppScale == M::SCALE_X) return d.scaleX();
    if (applyAppScale == M::SCALE_Y) return d.scaleY();
    return 1;
}

void Constraint::apply() {
    if (_debug)
        rt::log::debug("Constraint for item {} target {}", item1->describe(), item2->describe());
    // The scale also applies to factors and divisors: constant 0.5 at scale 2 multiplies by 1.
    // With the default constant 0, plus copies the reference unchanged.
    double k = scaleFactor() * constant;
    double r = read(*item2, attribute2);
    double v;
    if (operation == LayoutOp::PLUS)
        v = r + k;
    else if (operation == LayoutOp::MINUS)
        v = r - k;
    else if (operation == LayoutOp::MULT)
        v = r * k;
    else if (operation == LayoutOp::DIV)
        v = r / k;
    else
        throw ConstraintError("Constraint op failed");
    write(*item1, attribute1, v, maintainAspect);
}

}  // namespace frettle
