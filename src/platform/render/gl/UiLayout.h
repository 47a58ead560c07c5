// UiLayout: the UI of every loaded scene laid out for one window, as a flat list in drawing order
// (canvases by sort order, each tree parents before children). Each canvas is scaled from its
// reference size to the window keeping aspect, and its root spans the whole window, so widgets
// anchored to an edge stay on that edge when the window is resized. The drawing and the pointer hit
// test read the same list. Depends on core objects and ui widgets; no GL.
// Limits: the list holds plain pointers; it is valid until the next engine step.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/ui/Widget.h"

namespace tp {

class Engine;
class GameObject;
class Button;

struct UiNode {
    GameObject* object = nullptr;
    Rect rect;              // window pixels
    float scale = 1.0f;     // window pixels per canvas unit
    int button_owner = -1;  // index of the nearest node (itself or above) that holds a Button
    int canvas = 0;         // which canvas of the frame
};

struct UiFrame {
    std::vector<UiNode> nodes;
    glm::vec2 window{0.0f};
};

UiFrame layout_ui(Engine& engine, glm::vec2 window_pixels);

// Scale of a canvas of that reference size in that window.
float canvas_scale(glm::vec2 reference, glm::vec2 window);

// The topmost node under the point that stops a tap (a visible panel, image, raw image or button;
// texts let taps through to what lies under them), or -1.
int hit_test(const UiFrame& frame, glm::vec2 point);
// The interactable, active button that a tap on that node reaches, or nullptr.
Button* button_at(const UiFrame& frame, int node);

}  // namespace tp
