// SceneUi: the shorthands the scene builders lay their UI out with: an anchored widget, a full-size
// layer, an invisible group, a button bound to an operation, a text and an image (or icon glyph),
// with the nine anchor points of a rectangle, and a widget's upright placement. Units are canvas
// units of the reference resolution.
// Depends on: platform core and ui widgets. Limits: build-time helpers only; they keep no state.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace game::ui {

inline constexpr glm::vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// A widget of type W on `o`, with its pivot at the anchor point, `pos` away from it.
template <class W>
W& place(tp::GameObject& o, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    auto& w = o.add_component<W>();
    w.anchor(anchor);
    w.at(pos, size);
    return w;
}

// The widget's place on an upright screen, when it differs from the landscape one: its pivot at
// the anchor point, `pos` away from it.
template <class W>
W& upright(W& w, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    w.portrait = tp::Placement::at(anchor, pos, size);
    return w;
}

// A full-size panel over the whole of its parent (a screen or an overlay).
inline tp::GameObject& layer(tp::GameObject& parent, std::string name, tp::Color color, bool active) {
    tp::GameObject& o = parent.add_child(std::move(name));
    auto& p = o.add_component<tp::Panel>();
    p.stretch();
    p.color = color;
    o.set_active(active);
    return o;
}

// An invisible anchored rectangle that its children lay out in (a show/hide unit).
inline tp::GameObject& group(tp::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos,
                             glm::vec2 size) {
    tp::GameObject& o = parent.add_child(std::move(name));
    place<tp::Widget>(o, anchor, pos, size);
    return o;
}

inline tp::Button& button(tp::GameObject& parent, std::string name, std::string label, glm::vec2 anchor,
                          glm::vec2 pos, glm::vec2 size, tp::Color color, std::function<void()> fn) {
    tp::GameObject& o = parent.add_child(std::move(name));
    auto& b = place<tp::Button>(o, anchor, pos, size);
    b.label = std::move(label);
    b.color = color;
    b.on_click = std::move(fn);
    return b;
}

inline tp::Text& text(tp::GameObject& parent, std::string name, std::string content, glm::vec2 anchor,
                      glm::vec2 pos, glm::vec2 size, float font_size, tp::Color color = tp::Color::white(),
                      bool bold = false) {
    tp::GameObject& o = parent.add_child(std::move(name));
    auto& t = place<tp::Text>(o, anchor, pos, size);
    t.text = std::move(content);
    t.font_size = font_size;
    t.color = color;
    t.bold = bold;
    return t;
}

// A plain coloured image, or the named icon glyph (for example "coin", "lock", "sound_on").
inline tp::Image& image(tp::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos,
                        glm::vec2 size, tp::Color color, std::string glyph = {}) {
    tp::GameObject& o = parent.add_child(std::move(name));
    auto& i = place<tp::Image>(o, anchor, pos, size);
    i.color = color;
    if (!glyph.empty()) {
        i.shape = tp::Image::Shape::Icon;
        i.icon = std::move(glyph);
    }
    return i;
}

}  // namespace game::ui
