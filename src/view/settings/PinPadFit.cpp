/*
 * Shrinks stacked parts by one common factor when they are too tall for their room, and leaves
 * them untouched when they fit. One function stacks upwards from the screen's bottom edge, the
 * other downwards from a top line. Parts are scaled first and then moved by the gap between their
 * measured bounds and their goal, so it does not matter where a part's origin lies.
 */
#include "src/view/settings/PinPadFit.h"

#include "runtime/display/DisplayContainer.h"

namespace frettle {

void fitPinPad(rt::DisplayObject& display, rt::DisplayObject& keypad, double top,
               double screenWidth, double screenHeight) {
    double height = display.height() + keypad.height();
    double room = screenHeight - top;
    // Zero height would divide by zero below, and a room of zero or less would give a zero or
    // negative scale.
    if (height <= room || height <= 0 || room <= 0) return;
    // Parts 1000 high with 800 of room give 0.8, which multiplies the scale each part already has.
    double shrink = room / height;
    for (rt::DisplayObject* part : {&keypad, &display}) {
        part->setScaleXY(part->scaleX() * shrink, part->scaleY() * shrink);
        rt::Rect box = part->getBounds(part->parent());
        part->setX(part->x() + (screenWidth - box.width) / 2 - box.x);
    }
    // The keypad is placed first and measured again, because the display then stands on its new
    // top edge.
    rt::Rect pad = keypad.getBounds(keypad.parent());
    keypad.setY(keypad.y() + screenHeight - (pad.y + pad.height));
    pad = keypad.getBounds(keypad.parent());
    rt::Rect shown = display.getBounds(display.parent());
    display.setY(display.y() + pad.y - (shown.y + shown.height));
}

void fitRowsBetween(const std::vector<rt::DisplayObject*>& rows, double top, double bottom,
                    double screenWidth) {
    double height = 0;
    for (const rt::DisplayObject* row : rows) height += row->getBounds(row->parent()).height;
    double room = bottom - top;
    if (height <= room || height <= 0 || room <= 0) return;
    double shrink = room / height;
    double y = top;
    for (rt::DisplayObject* row : rows) {
        row->setScaleXY(row->scaleX() * shrink, row->scaleY() * shrink);
        rt::Rect box = row->getBounds(row->parent());
        row->setX(row->x() + (screenWidth - box.width) / 2 - box.x);
        // Moves the row's visible top to y: a box starting at 105 with y at 100 moves up by 5.
        row->setY(row->y() + y - box.y);
        y += box.height;
    }
}

}  // namespace frettle
