#include "platform/render/gl/UiBatch.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

// How far back a quad looks for a run to join; past that it starts a new one (a frame has a few
// hundred quads, and the search is per quad).
constexpr size_t kLookBack = 64;

// Rectangles as half-open pixel ranges: rasterised pixels are those whose centre lies inside, so
// two that only touch share none.
bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect span(float x0, float y0, float x1, float y1) {
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect merged(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return span(x0, y0, std::max(a.x + a.w, b.x + b.w), std::max(a.y + a.h, b.y + b.h));
}

float clamped_radius(const UiShape& s) {
    return std::max(0.0f, std::min({s.radius, s.rect.w * 0.5f, s.rect.h * 0.5f}));
}

// The fill as half-planes in the shape's 0..1 coordinates (y down), and whether it shows where
// either holds (else where both do).
struct FillPlanes {
    glm::vec4 a{0.0f}, b{0.0f};
    float either = 0.0f;
};
FillPlanes fill_planes(int fill, float amount) {
    switch (fill) {
        case 1:  // from the left: local.x <= amount
            return {{1, 0, 0, amount}, {1, 0, 0, amount}};
        case 2:  // from the bottom: 1 - local.y <= amount
            return {{0, -1, 1, amount}, {0, -1, 1, amount}};
        case 3: {
            // Clockwise from the top round the centre: right of the vertical, and short of the
            // sweep's edge d (a cross product with the point from the centre).
            const float turn = amount * 6.2831853f;
            const glm::vec2 d{std::sin(turn), -std::cos(turn)};
            return {{-1, 0, 0.5f, 0}, {-d.y, d.x, -0.5f * (d.x - d.y), 0}, turn > 3.14159265f ? 1.0f : 0.0f};
        }
        default:
            return {};
    }
}

}  // namespace

void UiBatch::clear() {
    for (size_t i = 0; i < used_; ++i) pending_[i].pieces.clear();
    used_ = 0;
    vertices_.clear();
    runs_.clear();
}

void UiBatch::add(const UiShape& s) {
    if (s.rect.w <= 0 || s.rect.h <= 0) return;
    UiShape shape = s;
    if (shape.key.shape != 0) shape.radius = clamped_radius(s);
    // A circle is a ring as thick as the circle is wide (the shader draws both the same way).
    if (shape.key.shape == 2) shape.radius = std::min(s.rect.w, s.rect.h);
    Rect r = s.rect;
    if (s.key.shadow) {
        Rect moved = r;
        moved.x += s.shadow_offset.x;
        moved.y += s.shadow_offset.y;
        r = merged(r, moved);
    }
    piece(shape, r);
}

void UiBatch::add_rounded(const UiShape& s) {
    if (s.rect.w <= 0 || s.rect.h <= 0) return;
    const float r = clamped_radius(s);
    const float dy = s.key.shadow ? s.shadow_offset.y : 0.0f;
    if (s.key.shape != 1 || s.key.fill != 0 || s.key.mode != 0 || dy < 0 ||
        (s.key.shadow && s.shadow_offset.x != 0))
        return add(s);
    const float x0 = s.rect.x, x1 = s.rect.x + s.rect.w, y0 = s.rect.y, y1 = s.rect.y + s.rect.h;
    // The flat part is a cross of two bands on whole pixels, inside both the box and its shadow:
    // one full width between the corners, one full height between them.
    const float hx0 = std::ceil(x0), hx1 = std::floor(x1);
    const float vx0 = std::ceil(x0 + r), vx1 = std::floor(x1 - r);
    const float vy0 = std::ceil(y0 + dy), vy1 = std::floor(y1);
    const float hy0 = std::ceil(y0 + dy + r), hy1 = std::floor(y1 - r);
    if (!(vx0 < vx1 && hy0 < hy1)) return add(s);

    UiShape shape = s;
    shape.radius = r;
    // The box over its shadow where both cover the pixel fully, as one colour.
    UiShape flat = shape;
    flat.key = UiDrawKey{};
    if (s.key.shadow) {
        const float ab = s.color.a, as = s.shadow_alpha;
        const float a = ab + as * (1.0f - ab);
        flat.color = {s.color.r * ab / a, s.color.g * ab / a, s.color.b * ab / a, a};
    }
    flat.key.opaque = flat.color.a >= 1.0f;

    const float u1 = y1 + dy;
    piece(shape, span(x0, y0, x1, vy0));
    piece(shape, span(x0, vy0, vx0, hy0));
    piece(flat, span(vx0, vy0, vx1, hy0));
    piece(shape, span(vx1, vy0, x1, hy0));
    piece(shape, span(x0, hy0, hx0, hy1));
    piece(flat, span(hx0, hy0, hx1, hy1));
    piece(shape, span(hx1, hy0, x1, hy1));
    piece(shape, span(x0, hy1, vx0, vy1));
    piece(flat, span(vx0, hy1, vx1, vy1));
    piece(shape, span(vx1, hy1, x1, vy1));
    piece(shape, span(x0, vy1, x1, u1));
}

void UiBatch::piece(const UiShape& s, const Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    // Join the latest run of the same kind unless something drawn after it overlaps this piece.
    const size_t stop = used_ > kLookBack ? used_ - kLookBack : 0;
    for (size_t i = used_; i-- > stop;) {
        PendingRun& run = pending_[i];
        if (run.key == s.key) {
            run.pieces.push_back({r, s});
            run.bounds = merged(run.bounds, r);
            return;
        }
        if (intersects(run.bounds, r) && std::any_of(run.pieces.begin(), run.pieces.end(),
                                                     [&](const Piece& p) { return intersects(p.rect, r); }))
            break;
    }
    if (used_ == pending_.size()) pending_.emplace_back();
    PendingRun& run = pending_[used_++];
    run.key = s.key;
    run.bounds = r;
    run.pieces.push_back({r, s});
}

void UiBatch::finish() {
    vertices_.clear();
    runs_.clear();
    int quads = 0;
    for (size_t i = 0; i < used_; ++i) {
        const PendingRun& run = pending_[i];
        runs_.push_back({run.key, quads, static_cast<int>(run.pieces.size())});
        quads += static_cast<int>(run.pieces.size());
        for (const Piece& p : run.pieces) {
            const UiShape& s = p.shape;
            const glm::vec2 origin{s.rect.x, s.rect.y}, size{s.rect.w, s.rect.h};
            const glm::vec4 color{s.color.r, s.color.g, s.color.b, s.color.a};
            const FillPlanes fill = fill_planes(s.key.fill, s.amount);
            const glm::vec4 params{s.radius, s.amount, s.shadow_alpha, fill.either};
            const glm::vec2 corners[] = {{p.rect.x, p.rect.y},
                                         {p.rect.x + p.rect.w, p.rect.y},
                                         {p.rect.x, p.rect.y + p.rect.h},
                                         {p.rect.x + p.rect.w, p.rect.y + p.rect.h}};
            const glm::vec2 uv0{s.uv.x, s.uv.y}, uv_size = glm::vec2(s.uv.z, s.uv.w) - uv0;
            // A texture is sampled in its own units, the shadow too.
            const bool textured = s.key.mode != 0;
            const glm::vec2 shadow = textured ? s.shadow_offset / size * uv_size : s.shadow_offset;
            for (const glm::vec2& c : corners) {
                const glm::vec2 across = (c - origin) / size;
                vertices_.push_back({c, textured ? uv0 + across * uv_size : across, size, color, params,
                                     shadow, s.uv, fill.a, fill.b});
            }
        }
    }
}

}  // namespace tp
