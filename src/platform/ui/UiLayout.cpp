/*
 * Turns the active canvases of the scenes into one flat list of pixel rectangles and answers
 * questions about that list. layout_ui() scales each canvas and walks its objects parent first, so
 * a later node lies above an earlier one. hit_test() and then button_at() lead from a point to a
 * button, and report_layout() uses the same order to find covered widgets. The nodes keep plain
 * pointers to game objects, so a frame is usable only while those objects live.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {

Widget* first_widget(const GameObject& o) {
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) return w;
    return nullptr;
}

// A disabled button counts too: it still owns its subtree, and button_at() turns it down later.
bool has_button(const GameObject& o) {
    return o.get_component<Button>() != nullptr;
}

void collect_canvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.active_in_hierarchy()) return;
    // A disabled canvas is walked through, so canvases below it can still be found.
    if (auto* c = o.get_component<Canvas>(); c && c->enabled()) {
        out.push_back(c);
        return;  // a canvas inside a canvas is laid out as a plain widget of the outer one
    }
    for (auto& ch : o.children()) collect_canvases(*ch, out);
}

// Children are laid out in canvas units, and only the stored rectangle is scaled to pixels. An
// object without an enabled widget passes its parent's rectangle on unchanged.
void lay_out(GameObject& o, const Rect& parent_units, float scale, bool upright, int owner, int canvas,
             bool is_root, UiFrame& frame) {
    if (!o.active_in_hierarchy()) return;
    Rect units = parent_units;
    // The root takes the canvas area as given, so a widget on it does not change the rectangle.
    if (!is_root)
        if (Widget* w = first_widget(o)) units = w->layout(parent_units, upright);
    UiNode node;
    node.object = &o;
    node.rect = {units.x * scale, units.y * scale, units.w * scale, units.h * scale};
    node.scale = scale;
    node.canvas = canvas;
    const int index = static_cast<int>(frame.nodes.size());
    node.button_owner = has_button(o) ? index : owner;
    frame.nodes.push_back(node);
    const int child_owner = frame.nodes.back().button_owner;
    for (auto& ch : o.children()) lay_out(*ch, units, scale, upright, child_owner, canvas, false, frame);
    // Reached by index because the children's push_back calls may have moved the nodes. A subtree
    // is one unbroken range: if node 4 has child 5 and 5 has child 6, all three end at 7.
    frame.nodes[static_cast<size_t>(index)].subtree_end = static_cast<int>(frame.nodes.size());
}

// Text is not among the tests, so a tap on bare text goes through to what lies below.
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

float canvas_scale(glm::vec2 reference, glm::vec2 window) {
    // Returning 1 for an empty size also keeps layout_ui() from dividing by zero.
    if (reference.x <= 0 || reference.y <= 0 || window.x <= 0 || window.y <= 0) return 1.0f;
    // A 1080x1920 reference is taken as 1920x1080 in a sideways window, so a 1920x1080 window gets
    // scale 1 and not 0.5625.
    if (is_upright(window) != is_upright(reference)) reference = {reference.y, reference.x};
    // The geometric mean, but never more than fits the reference across the narrower way: on a
    // long phone (9:20) the mean would make a screen's widest row wider than the screen.
    const float wide = window.x / reference.x, tall = window.y / reference.y;
    // For a 1080x1920 reference in a 1080x2400 window, wide is 1, tall 1.25 and the mean about
    // 1.118; the result is 1, and a row 1080 units wide still fits.
    return std::min(std::sqrt(wide * tall), std::min(wide, tall));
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
        // The insets are in canvas units: a window 4800 high at scale 2 with insets 100 and 60
        // leaves 2240. Insets larger than the canvas give height 0.
        const Rect units{0, c->inset_top, window.x / scale,
                         std::max(0.0f, window.y / scale - c->inset_top - c->inset_bottom)};
        lay_out(c->game_object(), units, scale, is_upright(window), -1, index++, true, frame);
    }
    return frame;
}

int hit_test(const UiFrame& frame, glm::vec2 point) {
    // Going backwards finds the topmost node first. A visible panel above a button therefore takes
    // the tap, though it may have no button itself.
    for (int i = static_cast<int>(frame.nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = frame.nodes[static_cast<size_t>(i)];
        if (n.rect.contains(point) && stops_taps(*n.object)) return i;
    }
    return -1;
}

Button* button_at(const UiFrame& frame, int node) {
    if (node < 0 || node >= static_cast<int>(frame.nodes.size())) return nullptr;
    // The owner is the nearest button at or above the node, so a tap on a picture inside a button
    // counts for that button.
    const int owner = frame.nodes[static_cast<size_t>(node)].button_owner;
    if (owner < 0) return nullptr;
    auto* b = frame.nodes[static_cast<size_t>(owner)].object->get_component<Button>();
    // Checked at the time of the call, so a button switched off since the layout gets no tap.
    if (!b || !b->is_active_and_enabled() || !b->interactable()) return nullptr;
    return b;
}

namespace {

// What a widget shows: a visible panel, image or raw image, a button (even a see-through one
// takes taps) or a text with words in it.
bool is_drawn(const GameObject& o) {
    if (stops_taps(o)) return true;
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<Text*>(c.get()); t && c->enabled() && !t->text.empty() && t->color.a > 0.0f)
            return true;
    return false;
}

template <class T>
const T* enabled_component(const GameObject& o) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<const T*>(c.get()); t && c->enabled()) return t;
    return nullptr;
}

bool overlaps(const Rect& a, const Rect& b) {
    constexpr float kSlack = 0.5f;  // rounding at shared edges is not an overlap
    // The length of the shared span, negative when the two are apart. Spans 0 to 100 and 99.7 to
    // 150 share 0.3, which is within the slack.
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

// Each number is rounded by itself, so x 10.4 and w 20.4 give 10 and 20 although the right edge,
// 30.8, would round to 31.
Rect rounded(const Rect& r) {
    return {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
}

}  // namespace

// At scale 2 a button 100 high gets 42 pixels, while one 200 high would get 84 and is held to 60.
float button_label_pixels(const Rect& rect, float scale) {
    return std::min(rect.h * 0.42f, 30.0f * scale);
}

std::string rect_text(const Rect& r) {
    const Rect i = rounded(r);
    auto n = [](float v) { return std::to_string(static_cast<long>(v)); };
    return n(i.x) + "," + n(i.y) + "," + n(i.w) + "," + n(i.h);
}

std::vector<UiReportLine> report_layout(const UiFrame& frame) {
    std::vector<UiReportLine> out;
    const auto& nodes = frame.nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        const GameObject& o = *n.object;
        if (!is_drawn(o)) continue;
        UiReportLine line;
        // Points into frame.nodes, so the report must not outlive the frame.
        line.node = &n;
        line.name = o.name;
        line.rect = rounded(n.rect);
        const Text* text = enabled_component<Text>(o);
        bool matters = true;
        if (const Button* b = enabled_component<Button>(o)) {
            line.kind = "button";
            if (!b->label.empty() && !o.get_component_in_children<Text>())
                line.px = static_cast<int>(std::lround(button_label_pixels(n.rect, n.scale)));
        } else if (text && !text->text.empty()) {
            line.kind = "text";
            line.px = static_cast<int>(std::lround(text->font_size * n.scale));
        } else {
            // Pictures and panels get a line but are not tested for being covered.
            matters = false;
            if (enabled_component<Image>(o) || enabled_component<RawImage>(o)) line.kind = "image";
        }
        // The search starts after the node's own subtree, so a button's own text does not count as
        // covering it. It stops at the first match, which is the lowest of the covering widgets.
        if (matters)
            for (size_t j = static_cast<size_t>(n.subtree_end); j < nodes.size(); ++j)
                if (overlaps(n.rect, nodes[j].rect) && is_drawn(*nodes[j].object)) {
                    line.covered = true;
                    line.covered_by = nodes[j].object->name;
                    break;
                }
        out.push_back(std::move(line));
    }
    return out;
}

std::string format_report_line(const UiReportLine& line) {
    std::string s = "layout " + line.name + " kind=" + line.kind + " rect=" + rect_text(line.rect) +
                    " covered=" + (line.covered ? "1" : "0");
    if (line.px) s += " px=" + std::to_string(*line.px);
    return s;
}

}  // namespace tp
