// CanvasLayout: one canvas laid out as the player lays it out (scaled to fit the window, the root
// spanning it, each widget against its parent's rectangle), and the check that every button on
// show lies inside the window and takes a tap on its centre. Taps stop at buttons and at visible
// panels, images and raw images, not at texts; a child of a button passes its taps to the button.
// Depends on core objects, ui widgets and GoogleTest. Limits: one canvas at a time, so nothing of
// another canvas can cover a button.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace game::test {

struct LaidOutNode {
    tp::GameObject* object;
    tp::Rect rect;  // canvas units
    int button_owner;
};

inline tp::Widget* first_enabled_widget(const tp::GameObject& o) {
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<tp::Widget*>(c.get()); w && w->enabled()) return w;
    return nullptr;
}

inline bool stops_taps(const tp::GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<tp::Button*>(c.get())) return true;
        if (auto* p = dynamic_cast<tp::Panel*>(c.get()); p && p->color.a > 0.0f) return true;
        if (auto* i = dynamic_cast<tp::Image*>(c.get()); i && i->color.a > 0.0f) return true;
        if (auto* r = dynamic_cast<tp::RawImage*>(c.get()); r && r->color.a > 0.0f) return true;
    }
    return false;
}

// Appends `o` and its active children in drawing order, each with the nearest button above it.
inline void lay_out(tp::GameObject& o, const tp::Rect& parent, bool root, int owner,
                    std::vector<LaidOutNode>& out) {
    if (!o.active_in_hierarchy()) return;
    tp::Rect r = parent;
    if (!root)
        if (tp::Widget* w = first_enabled_widget(o)) r = w->layout(parent);
    const int index = static_cast<int>(out.size());
    const int own = o.get_component<tp::Button>() ? index : owner;
    out.push_back({&o, r, own});
    for (auto& ch : o.children()) lay_out(*ch, r, false, own, out);
}

// Lays `canvas` out in a window of `window` pixels and checks each button on show under `scope`
// (every button when nullptr); fails when there is none to check.
inline void expect_buttons_on_show_inside_and_tappable(tp::GameObject& canvas, glm::vec2 window,
                                                       const tp::GameObject* scope) {
    const glm::vec2 ref = canvas.get_component<tp::Canvas>()->reference_size;
    const float scale = std::min(window.x / ref.x, window.y / ref.y);
    const tp::Rect screen{0, 0, window.x / scale, window.y / scale};
    std::vector<LaidOutNode> nodes;
    lay_out(canvas, screen, true, -1, nodes);

    int checked = 0;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const LaidOutNode& n = nodes[static_cast<size_t>(i)];
        if (n.button_owner != i) continue;
        bool in_scope = !scope;
        for (const tp::GameObject* p = n.object; p && !in_scope; p = p->parent()) in_scope = p == scope;
        if (!in_scope) continue;
        ++checked;
        const tp::Rect& r = n.rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w && r.y + r.h <= screen.h)
            << n.object->name << " leaves the window";
        const glm::vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        int top = -1;
        for (int j = static_cast<int>(nodes.size()) - 1; j >= 0 && top < 0; --j)
            if (nodes[static_cast<size_t>(j)].rect.contains(centre) &&
                stops_taps(*nodes[static_cast<size_t>(j)].object))
                top = j;
        ASSERT_GE(top, 0);
        EXPECT_EQ(nodes[static_cast<size_t>(top)].button_owner, i)
            << n.object->name << " is covered by " << nodes[static_cast<size_t>(top)].object->name;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace game::test
