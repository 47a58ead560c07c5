// UiLayout: the UI of every loaded scene laid out for one screen, as a flat list in drawing order
// (canvases by sort order, each tree parents before children). Each canvas is scaled from its
// reference size, turned upright on an upright screen, by the geometric mean of the width and
// height ratios, and its root spans the whole screen (less its insets), so widgets anchored to an
// edge stay on that edge when the screen is resized or turned. The player's drawing and hit test,
// and the runner's `layout` report, read the same list. Depends on core objects and ui widgets; no GL.
// Limits: the list holds plain pointers; it is valid until the next engine step.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Widget.h"

namespace tp {

class Engine;
class GameObject;
class Button;

struct UiNode {
    GameObject* object = nullptr;
    Rect rect;              // screen pixels
    float scale = 1.0f;     // screen pixels per canvas unit
    int button_owner = -1;  // index of the nearest node (itself or above) that holds a Button
    int canvas = 0;         // which canvas of the frame
    int subtree_end = 0;    // one past the last node of this node's subtree
};

struct UiFrame {
    std::vector<UiNode> nodes;
    glm::vec2 window{0.0f};
};

UiFrame layout_ui(Engine& engine, glm::vec2 window_pixels);

// Screen pixels per canvas unit for a canvas of that (landscape) reference size: the reference is
// turned upright on an upright screen, then the geometric mean of both ratios, so a phone and a
// tablet, held either way, get controls of about the same physical share of the screen.
float canvas_scale(glm::vec2 reference, glm::vec2 window);
// Whether a screen of that size takes the upright placements.
inline bool is_upright(glm::vec2 window) { return window.y > window.x; }

// The topmost node under the point that stops a tap (a visible panel, image, raw image or button;
// texts let taps through to what lies under them), or -1.
int hit_test(const UiFrame& frame, glm::vec2 point);
// The interactable, active button that a tap on that node reaches, or nullptr.
Button* button_at(const UiFrame& frame, int node);

// One visible widget as the runner's `layout` reports it. Buttons and texts are `covered` when a
// visible widget drawn after them, and not part of them, overlaps them. `px` is the glyph height
// in pixels of a text, or of a button's own label.
struct UiReportLine {
    const UiNode* node = nullptr;
    std::string name;
    const char* kind = "panel";  // button, text, image or panel
    Rect rect;                   // screen pixels, rounded
    bool covered = false;
    std::optional<int> px;
    std::string covered_by;  // the first widget over it
};
std::vector<UiReportLine> report_layout(const UiFrame& frame);
// "layout NAME kind=... rect=X,Y,W,H covered=0|1[ px=N]"
std::string format_report_line(const UiReportLine& line);
// The pixel size a button's own label is drawn at (the renderer draws it so).
float button_label_pixels(const Rect& rect, float scale);
// "X,Y,W,H", rounded to whole pixels.
std::string rect_text(const Rect& r);

}  // namespace tp
