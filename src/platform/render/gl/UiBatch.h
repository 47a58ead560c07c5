// UiBatch: the UI frame as a few runs of quads, each run drawn by one draw call. Every quad carries
// its own rectangle, colour and shape parameters per vertex, so no uniform changes between them.
// A quad joins an earlier run of the same kind when nothing drawn since overlaps it, so the frame
// looks as if each quad were drawn in the order given. Rounded boxes are cut into a flat interior,
// which takes the cheapest shader, and the thin rims and corners that need the distance to the
// edge. No GL here: UiRenderer uploads and draws what this builds.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Widget.h"

namespace tp {

// What a run's draw needs: the shader variant, the texture and whether it blends.
struct UiDrawKey {
    int mode = 0;         // 0 flat colour, 1 texture times colour, 2 glyph coverage times colour
    int shape = 0;        // 0 rect, 1 rounded box, 2 circle, 3 star, 4 ring
    int fill = 0;         // 0 none, 1 horizontal, 2 vertical, 3 radial
    bool shadow = false;  // a black copy of the shape, offset, composited under it in the same pass
    bool opaque = false;  // covers what is under it: drawn without blending
    uint32_t texture = 0;
    bool operator==(const UiDrawKey&) const = default;
};

struct UiVertex {
    glm::vec2 pos{0.0f};    // screen pixels
    glm::vec2 local{0.0f};  // 0..1 across the whole shape, or its texture coordinates
    glm::vec2 size{0.0f};   // the whole shape, pixels
    glm::vec4 color{1.0f};
    glm::vec4 params{0.0f};  // radius, fill amount, shadow alpha, 1: the fill shows where either holds
    glm::vec2 shadow{0.0f};  // the shadow's offset: pixels, or texture units for a textured shape
    glm::vec4 bounds{0.0f};  // the shape's texture coordinates: left, top, right, bottom
    // A fill shows where dot(local, xy) + z - w <= 0 for its half-planes: a bar has one (twice), a
    // sweep two, shown where both hold up to half way round and where either does past it.
    glm::vec4 fill_a{0.0f};
    glm::vec4 fill_b{0.0f};
};

// The shape a quad is a piece of, and how it is drawn.
struct UiShape {
    UiDrawKey key;
    Rect rect;  // the whole shape in screen pixels
    Color color;
    float radius = 0.0f;
    float amount = 1.0f;         // fill amount
    glm::vec2 shadow_offset{0};  // pixels; with key.shadow
    float shadow_alpha = 0.0f;
    glm::vec4 uv{0, 0, 1, 1};  // texture coordinates of the rect's corners: left, top, right, bottom
};

struct UiRun {
    UiDrawKey key;
    int first = 0;  // first quad
    int count = 0;  // quads
};

class UiBatch {
public:
    void clear();
    // The whole shape (and its shadow) as one quad.
    void add(const UiShape& s);
    // A rounded box (key.shape 1, no fill), with its shadow when key.shadow (straight below, by
    // shadow_offset.y >= 0): the part where every pixel is fully covered is drawn flat, the rest
    // with the distance to the edges.
    void add_rounded(const UiShape& s);
    // Flattens the runs into vertices, four a quad in the order of the runs.
    void finish();

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRun>& runs() const { return runs_; }

private:
    struct Piece {
        Rect rect;
        UiShape shape;
    };
    struct PendingRun {
        UiDrawKey key;
        Rect bounds;
        std::vector<Piece> pieces;
    };
    void piece(const UiShape& s, const Rect& r);

    std::vector<PendingRun> pending_;
    size_t used_ = 0;  // pending runs in use this frame (their piece lists keep their memory)
    std::vector<UiVertex> vertices_;
    std::vector<UiRun> runs_;
};

}  // namespace tp
