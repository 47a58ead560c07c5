/*
 * Resolves a placement's anchors, pivot, position and size into a rectangle in the parent's units.
 */
#include "platform/ui/Widget.h"

namespace tp {

Rect Placement::layout(const Rect& parent) const {
    const float ax0 = parent.x + parent.w * anchor_min.x;
    const float ay0 = parent.y + parent.h * anchor_min.y;
    const float ax1 = parent.x + parent.w * anchor_max.x;
    const float ay1 = parent.y + parent.h * anchor_max.y;
    // Anchors 0 and 1 in a parent 200 wide with size.x -20 give 180; equal anchors leave just
    // size.x.
    const float w = (ax1 - ax0) + size.x;
    const float h = (ay1 - ay0) + size.y;
    // The pivot sits at the anchor reference point plus position.
    const float px = ax0 + (ax1 - ax0) * pivot.x + position.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + position.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

}  // namespace tp
