// Widget: the common part of every UI element: a rectangle laid out against its parent's, as on the
// phones' engine. Anchors are fractions of the parent rectangle (0,0 top-left, 1,1 bottom-right);
// with both anchors at one point the widget has `size` and sits with its pivot at `position` from
// that point; with stretched anchors `size` is added to the anchored span. Units are canvas pixels
// of the reference resolution (Canvas). Widgets are components on the objects of a canvas subtree.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tp {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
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

    Rect layout(const Rect& parent) const;
};

// The root of a UI tree: its reference resolution is what the widget units are measured in; the
// host scales it to the window, keeping the UI anchored when the window is resized.
class Canvas : public Widget {
public:
    glm::vec2 reference_size{1280.0f, 720.0f};
    int sort_order = 0;  // higher canvases draw above lower ones
};

}  // namespace tp
