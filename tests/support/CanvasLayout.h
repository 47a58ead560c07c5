// CanvasLayout: the check that every button on show lies inside the window and takes a tap on its
// centre, on the layout the player draws and hit-tests (platform/ui/UiLayout: every canvas of the
// loaded scenes, scaled and placed for that window). Taps stop at buttons and at visible panels,
// images and raw images, not at texts; a child of a button passes its taps to the button.
// Depends on core objects, ui layout and GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace game::test {

// Lays the UI out in a window of `window` pixels and checks each button on show under `scope`
// (every button of `canvas` when nullptr); fails when there is none to check.
inline void expect_buttons_on_show_inside_and_tappable(tp::GameObject& canvas, glm::vec2 window,
                                                       const tp::GameObject* scope) {
    if (!scope) scope = &canvas;
    const tp::UiFrame frame = tp::layout_ui(canvas.scene().engine(), window);
    int checked = 0;
    for (int i = 0; i < static_cast<int>(frame.nodes.size()); ++i) {
        const tp::UiNode& n = frame.nodes[static_cast<size_t>(i)];
        if (n.button_owner != i) continue;
        bool in_scope = false;
        for (const tp::GameObject* p = n.object; p && !in_scope; p = p->parent()) in_scope = p == scope;
        if (!in_scope) continue;
        ++checked;
        const tp::Rect& r = n.rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= window.x + 0.5f && r.y + r.h <= window.y + 0.5f)
            << n.object->name << " leaves the window";
        const int top = tp::hit_test(frame, {r.x + r.w / 2, r.y + r.h / 2});
        ASSERT_GE(top, 0);
        EXPECT_EQ(frame.nodes[static_cast<size_t>(top)].button_owner, i)
            << n.object->name << " is covered by " << frame.nodes[static_cast<size_t>(top)].object->name;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace game::test
