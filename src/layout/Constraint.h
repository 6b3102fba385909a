#pragma once

#include <stdexcept>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "src/layout/LayoutTypes.h"

namespace frettle {

class ConstraintError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A one-shot layout rule: applying it reads one attribute of item2 (a part, or the screen —
// the stage) and writes one attribute of item1. Values are read and written in each item's
// own parent space; the scale mode multiplies the constant, never the reference value.
class Constraint {
public:
    Constraint(rt::DisplayObjectPtr item1, std::string attribute1, rt::DisplayObjectPtr item2,
               std::string attribute2, std::string operation = {}, double constant = 0,
               std::string applyAppScale = LayoutAppScaleMode::NONE, bool maintainAspect = true,
               bool debug = false);

    void apply();

    rt::DisplayObjectPtr item1;
    std::string attribute1;
    rt::DisplayObjectPtr item2;
    std::string attribute2;
    std::string operation;
    double constant;
    std::string applyAppScale;
    bool maintainAspect;

    // The attribute of an item as the layout reads it (the screen reads from the device).
    static double read(const rt::DisplayObject& item, const std::string& attribute);
    // Writes the attribute; writing to the screen does nothing.
    static void write(rt::DisplayObject& item, const std::string& attribute, double value,
                      bool maintainAspect);

private:
    double scaleFactor() const;
    bool _debug;
};

}  // namespace frettle
