/*
 * Flattens the active canvases of the scenes into one list of nodes with pixel rectangles, and
 * finds what a tap on that list hits. layout_ui gathers and sorts the canvases, then lay_out walks
 * each one, parents before children. List order is therefore back to front, which hit_test relies
 * on. The node index it returns goes to button_at, which follows the button owner recorded during
 * layout.
 */
#include "platform/render/gl/UiLayout.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {

// With several enabled widgets on one object, the first in component order decides its rectangle.
Widget* first_widget(const GameObject& o) {
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) return w;
    return nullptr;
}

// Whether the button is enabled is not asked here; button_at checks that on the owner it finds.
bool has_button(const GameObject& o) {
    return o.get_component<Button>() != nullptr;
}

void collect_canvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.active_in_hierarchy()) return;
    if (auto* c = o.get_component<Canvas>(); c && c->enabled()) {
        out.push_back(c);
        return;  // a canvas inside a canvas is laid out as a plain widget of the outer one
    }
    for (auto& ch : o.children()) collect_canvases(*ch, out);
}

// Rectangles are passed down in canvas units and scaled to pixels only for the node. An object
// without an enabled widget hands its parent's rectangle on to its children.
void lay_out(GameObject& o, const Rect& parent_units, float scale, int owner, int canvas, bool is_root,
             UiFrame& frame) {
    if (!o.active_in_hierarchy()) return;
    Rect units = parent_units;
    // The canvas object itself fills the window, whatever widget it carries.
    if (!is_root)
        if (Widget* w = first_widget(o)) units = w->layout(parent_units);
    UiNode node;
    node.object = &o;
    node.rect = {units.x * scale, units.y * scale, units.w * scale, units.h * scale};
    node.scale = scale;
    node.canvas = canvas;
    const int index = static_cast<int>(frame.nodes.size());
    node.button_owner = has_button(o) ? index : owner;
    frame.nodes.push_back(node);
    // Copied out before the recursion, which grows the list and may move its nodes.
    const int child_owner = frame.nodes.back().button_owner;
    for (auto& ch : o.children()) lay_out(*ch, units, scale, child_owner, canvas, false, frame);
}

// Fully transparent graphics let taps through to what lies below, while an enabled button stops
// them whatever its colour.
bool stops_taps(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Button*>(c.get())) return true;
        if (auto* p = dynamic_cast<Panel*>(c.get()); p && p->color.a > 0.0f) return true;
        if (auto* i = dynamic_cast<Image*>(c.get()); i && i->color.a > 0.0f) return true;
        if (auto* r = dynamic_cast<RawImage*>(c.get()); r && r->color.a > 0.0f) return true;
    }
    return false;
}

}  // namespace

// The smaller ratio makes the whole reference area fit: 800 x 600 in a 1600 x 900 window gives
// min(2, 1.5) = 1.5. An empty size gives 1, so callers can divide by the result.
float canvas_scale(glm::vec2 reference, glm::vec2 window) {
    if (reference.x <= 0 || reference.y <= 0 || window.x <= 0 || window.y <= 0) return 1.0f;
    return std::min(window.x / reference.x, window.y / reference.y);
}

UiFrame layout_ui(Engine& engine, glm::vec2 window) {
    UiFrame frame;
    frame.window = window;
    std::vector<Canvas*> canvases;
    engine.scenes().for_each_scene([&](Scene& s) {
        for (auto& root : s.roots()) collect_canvases(*root, canvases);
    });
    // Persistent canvases come first in the list; at equal sort order the loaded scene's draw above.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    int index = 0;
    for (Canvas* c : canvases) {
        const float scale = canvas_scale(c->reference_size, window);
        // The canvas covers the whole window, not just the reference area: at scale 1.5, 1600 x
        // 900 pixels are about 1067 x 600 units.
        const Rect units{0, 0, window.x / scale, window.y / scale};
        lay_out(c->game_object(), units, scale, -1, index++, true, frame);
    }
    return frame;
}

// Searches from the last node, the topmost, and returns -1 when nothing under the point stops
// taps.
int hit_test(const UiFrame& frame, glm::vec2 point) {
    for (int i = static_cast<int>(frame.nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = frame.nodes[static_cast<size_t>(i)];
        if (n.rect.contains(point) && stops_taps(*n.object)) return i;
    }
    return -1;
}

// Accepts the -1 of hit_test. A tap on an image inside a button hits the image's node, whose owner
// index leads to the button.
Button* button_at(const UiFrame& frame, int node) {
    if (node < 0 || node >= static_cast<int>(frame.nodes.size())) return nullptr;
    const int owner = frame.nodes[static_cast<size_t>(node)].button_owner;
    if (owner < 0) return nullptr;
    auto* b = frame.nodes[static_cast<size_t>(owner)].object->get_component<Button>();
    if (!b || !b->is_active_and_enabled() || !b->interactable()) return nullptr;
    return b;
}

}  // namespace tp
