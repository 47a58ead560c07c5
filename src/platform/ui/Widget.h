// Widget: the common part of every UI element: a rectangle laid out against its parent's, as on the
// phones' engine. Anchors are fractions of the parent rectangle (0,0 top-left, 1,1 bottom-right);
// with both anchors at one point the widget has `size` and sits with its pivot at `position` from
// that point; with stretched anchors `size` is added to the anchored span. Units are canvas pixels
// of the reference resolution (Canvas). Widgets are components on the objects of a canvas subtree.
// A widget may carry a second placement for upright screens (`portrait`), used while its canvas
// is taller than wide, so a rotation lays the screen out again.
#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace tp {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Where a widget sits against its parent: the fields of Widget::layout.
struct Placement {
    glm::vec2 anchor_min{0.5f, 0.5f};
    glm::vec2 anchor_max{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};

    // A point anchor with the pivot on it, `pos` away (as Widget::anchor and at).
    static Placement at(glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
        return {anchor, anchor, anchor, pos, size};
    }
    Rect layout(const Rect& parent) const;
};

class Widget : public Component {
public:
    glm::vec2 anchor_min{0.5f, 0.5f};
    glm::vec2 anchor_max{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};

    // Shorthands for scene builders.
    Widget& anchor(glm::vec2 a) { anchor_min = anchor_max = a; pivot = a; return *this; }
    Widget& stretch(glm::vec2 inset = {0, 0}) {
        anchor_min = {0, 0}; anchor_max = {1, 1}; pivot = {0.5f, 0.5f}; position = {0, 0}; size = -2.0f * inset;
        return *this;
    }
    Widget& at(glm::vec2 pos, glm::vec2 sz) { position = pos; size = sz; return *this; }

    std::optional<Placement> portrait;  // the placement on upright screens, when it differs

    Placement placement(bool upright) const {
        if (upright && portrait) return *portrait;
        return {anchor_min, anchor_max, pivot, position, size};
    }
    Rect layout(const Rect& parent, bool upright = false) const { return placement(upright).layout(parent); }
};

// The root of a UI tree: its reference resolution (landscape; turned for an upright screen) is
// what the widget units are measured in; the host scales it to the window (canvas_scale), keeping
// the UI anchored when the window is resized. The insets keep a band at the top or bottom free of
// the canvas's widgets (where an advert banner sits); units.
class Canvas : public Widget {
public:
    glm::vec2 reference_size{1280.0f, 720.0f};
    int sort_order = 0;  // higher canvases draw above lower ones
    float inset_top = 0.0f;
    float inset_bottom = 0.0f;
};

}  // namespace tp
