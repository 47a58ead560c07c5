#include "scenes/CityLooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/core/Random.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = std::numbers::pi_v<float>;

// A square RGBA canvas that starts opaque white. The drawing calls write three channels, so alpha
// stays at 255. Later calls paint over earlier ones, which makes the order of calls the layering.
// done() returns the canvas's own texture, not a copy.
struct Pixels {
    std::shared_ptr<tp::Texture> t;
    explicit Pixels(int size) : t(std::make_shared<tp::Texture>()) {
        t->width = t->height = size;
        t->rgba.assign(static_cast<size_t>(size * size * 4), 255);
    }
    // Pixels outside the canvas are dropped. The colour is clamped before the cast because glass()
    // can push a channel past 1, and converting an out-of-range float to a byte is undefined. The
    // cast truncates: 0.5 becomes 127.
    void set(int x, int y, vec3 c) {
        if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
        uint8_t* p = &t->rgba[static_cast<size_t>((y * t->width + x) * 4)];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
    }
    // x1 and y1 are exclusive: a rect from 13 to 51 fills columns 13 to 50.
    void rect(int x0, int y0, int x1, int y1, vec3 c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    // Glass: darker at the top, a lighter streak across, as a window reflects the sky.
    void glass(int x0, int y0, int x1, int y1, vec3 tint) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The tint is scaled by 0.75 on the first row and rises towards 1.2 at the last.
                // The streak moves 0.6 pixels right per row: on row 0 it covers columns 4 to 8 of
                // the pane, ten rows down columns 10 to 14.
                const float fy = static_cast<float>(y - y0) / static_cast<float>(std::max(1, y1 - y0));
                const float streak =
                    std::abs(static_cast<float>(x - x0) - static_cast<float>(y - y0) * 0.6f - 6.0f) < 3.0f
                        ? 0.12f
                        : 0.0f;
                set(x, y, tint * (0.75f + 0.45f * fy) + vec3(streak));
            }
    }
    tp::TexturePtr done() {
        t->version = 1;
        return t;
    }
};

// Hashes the pixel and seed into 0 to 1 inclusive, using the low 16 bits. Unsigned overflow wraps
// by definition, so the same inputs give the same grain each time.
float noise(int x, int y, unsigned seed) {
    unsigned h =
        static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}

// Which face a normal belongs to, the face's width and the coordinate across it.
struct FaceAxes {
    float across = 0, width = 1;
};
// The signs make the coordinate run the same way round the building on all four walls: it grows
// with x on the +Z wall, then carries on round the corner as z falls on the +X wall. Without them
// a texture would be mirrored on two of the walls. The result is centred, from -width/2 to
// width/2.
FaceAxes face_axes(vec3 p, vec3 n, vec3 size) {
    if (std::abs(n.x) > 0.7f) return {n.x > 0 ? -p.z : p.z, size.z};
    return {n.z > 0 ? p.x : -p.x, size.x};
}

float whole(float metres, float per) {
    return std::max(1.0f, std::round(metres / per));
}

}  // namespace

tp::TexturePtr facade_texture(int style) {
    constexpr int S = 64;
    Pixels px(S);
    const vec3 wall{0.93f, 0.91f, 0.88f};
    // In C++ the remainder of a negative number is negative, so the count is added and the
    // remainder taken again: style -1 selects the last style instead of falling through to
    // default.
    switch (((style % kFacadeStyles) + kFacadeStyles) % kFacadeStyles) {
        case 0:  // brick courses, a framed window with a sill
            // Courses are 6 rows high with a mortar line on the first, and each course shifts its
            // joints by 5 pixels: at x = 0, 14, 28 in the first, at 9, 23, 37 in the second.
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x)
                    px.set(x, y,
                           wall * ((y % 6 == 0 || (x + (y / 6) * 5) % 14 == 0)
                                       ? 0.82f
                                       : 0.96f + 0.04f * noise(x, y, 1)));
            // The glass is inset by 3 pixels on each side of this rect, and what remains visible
            // is the frame.
            px.rect(13, 10, 51, 50, vec3(0.97f));
            px.glass(16, 13, 48, 47, {0.22f, 0.32f, 0.45f});
            px.rect(31, 13, 33, 47, vec3(0.9f));
            px.rect(11, 50, 53, 53, vec3(0.75f));
            break;
        case 1:  // concrete panels, a wide ribbon window
            // Halving the coordinates gives 2 by 2 pixel grains, coarser than the brick's. The
            // dark strip drawn next at the top becomes a joint between floors once the tile
            // repeats.
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) px.set(x, y, wall * (0.9f + 0.08f * noise(x / 2, y / 2, 2)));
            px.rect(0, 0, S, 3, wall * 0.7f);
            px.glass(4, 16, 60, 46, {0.20f, 0.36f, 0.42f});
            px.rect(31, 16, 33, 46, wall * 0.6f);
            break;
        case 2:  // an office of glass with mullions and a floor band
            px.glass(0, 0, S, S, {0.28f, 0.42f, 0.58f});
            px.rect(0, 0, S, 7, wall * 0.85f);
            // About a third of the tile apart, so the spacing stays nearly even across the seam,
            // where the next bay's first mullion stands at 64.
            for (int x : {0, 21, 42}) px.rect(x, 0, x + 2, S, wall * 0.75f);
            break;
        default:  // plaster, a tall window with shutters
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) px.set(x, y, wall * (0.95f + 0.05f * noise(x, y, 3)));
            px.glass(23, 12, 41, 48, {0.2f, 0.28f, 0.38f});
            // Each shutter is 8 pixels wide and leaves one column of plaster beside the glass. The
            // slats are inset by a pixel, so the shutter's own colour frames them.
            for (int x0 : {14, 42}) {
                px.rect(x0, 12, x0 + 8, 48, {0.42f, 0.5f, 0.42f});
                for (int y = 14; y < 48; y += 4) px.rect(x0 + 1, y, x0 + 7, y + 1, {0.3f, 0.36f, 0.3f});
            }
            px.rect(20, 48, 44, 51, wall * 0.75f);
            break;
    }
    return px.done();
}

// One shop bay, painted from back to front. Row 0 is the top of the shop, as shops_mesh maps it.
tp::TexturePtr shopfront_texture() {
    constexpr int S = 64;
    Pixels px(S);
    px.rect(0, 0, S, S, {0.85f, 0.83f, 0.8f});
    px.rect(0, 2, S, 12, {0.16f, 0.2f, 0.3f});                                      // the sign band
    for (int x = 6; x < 40; x += 6) px.rect(x, 5, x + 3, 9, {0.95f, 0.85f, 0.4f});  // its letters
    // The awning has eight stripes of 8 pixels, white first and red last, so the alternation
    // continues when bays repeat side by side.
    for (int x = 0; x < S; ++x)
        px.rect(x, 12, x + 1, 20, (x / 8) % 2 ? vec3(0.9f, 0.15f, 0.12f) : vec3(0.97f));
    px.glass(4, 22, 44, 60, {0.35f, 0.42f, 0.45f});
    px.rect(8, 50, 40, 56, {0.8f, 0.6f, 0.3f});      // goods in the window
    px.rect(47, 24, 61, 64, {0.32f, 0.22f, 0.16f});  // the door
    px.glass(49, 27, 59, 44, {0.3f, 0.35f, 0.4f});
    // Drawn last, so it covers the foot of the door, which was painted down to the bottom row.
    px.rect(0, 60, S, S, {0.6f, 0.6f, 0.6f});
    return px.done();
}

tp::MeshPtr road_markings_mesh(float length, float width, bool along_z, const std::vector<float>& junctions) {
    tp::MeshBuilder b;
    add_road_markings(b, vec3(0.0f), length, width, along_z, junctions);
    return b.build();
}

void add_road_markings(tp::MeshBuilder& b, vec3 centre, float length, float width, bool along_z,
                       const std::vector<float>& junctions) {
    auto line = [&](float across, float from, float to, float thickness) {
        auto put = [&](float m, float l) {
            b.decal(centre + (along_z ? vec3{across, 0.008f, m} : vec3{m, 0.008f, across}),
                    along_z ? vec2{thickness, l} : vec2{l, thickness});
        };
        for (float j : junctions) {
            const float j0 = j - width * 0.5f, j1 = j + width * 0.5f;
            if (to <= j0 || from >= j1) continue;
            if (from < j0 && j0 - from > 0.3f) put((from + j0) * 0.5f, j0 - from);
            from = std::max(from, j1);
            if (from >= to) return;
        }
        put((from + to) * 0.5f, to - from);
    };
    const float half = length * 0.5f;
    b.color = {0.9f, 0.9f, 0.86f, 1};
    for (float s : {-1.0f, 1.0f}) line(s * (width * 0.5f - 0.6f), -half, half, 0.2f);
    b.color = {0.95f, 0.78f, 0.2f, 1};
    for (float at = -half + 1.0f; at + 4.0f < half; at += 8.0f) line(0.0f, at, at + 4.0f, 0.18f);
    b.color = vec4(1.0f);
}

void add_strip(tp::MeshBuilder& b, const std::vector<vec2>& line, float y, float offset, float width,
               float dash) {
    if (line.size() < 2) return;
    // The offset line's points, each pushed out along the mean of its two segments' normals.
    std::vector<vec2> side(line.size()), across(line.size());
    for (size_t k = 0; k < line.size(); ++k) {
        const vec2 in = k > 0 ? glm::normalize(line[k] - line[k - 1]) : glm::normalize(line[1] - line[0]);
        const vec2 out = k + 1 < line.size() ? glm::normalize(line[k + 1] - line[k]) : in;
        const vec2 dir = glm::normalize(in + out);
        const vec2 right{dir.y, -dir.x};
        const float stretch = 1.0f / std::max(0.5f, glm::dot(right, vec2{in.y, -in.x}));
        across[k] = right * stretch;
        side[k] = line[k] + across[k] * offset;
    }
    const float half = width * 0.5f;
    auto piece = [&](size_t k, float t0, float t1) {
        const vec2 a = glm::mix(side[k], side[k + 1], t0), c = glm::mix(side[k], side[k + 1], t1);
        const vec2 na = glm::mix(across[k], across[k + 1], t0) * half,
                   nc = glm::mix(across[k], across[k + 1], t1) * half;
        const vec3 p0{a.x - na.x, y, a.y - na.y}, p1{a.x + na.x, y, a.y + na.y},
            p2{c.x + nc.x, y, c.y + nc.y}, p3{c.x - nc.x, y, c.y - nc.y};
        b.quad(p0, p1, p2, p3, (p0 + p2) * 0.5f + vec3{0, 1, 0});
    };
    float walked = 0.0f;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const float len = glm::distance(side[k], side[k + 1]);
        if (len < 1e-3f) continue;
        if (dash <= 0.0f) {
            piece(k, 0.0f, 1.0f);
            continue;
        }
        // Dashes by the distance walked along the whole line, so they run on round a bend.
        for (float at = 0.0f; at < len;) {
            const float phase = std::fmod(walked + at, dash * 2.0f);
            const float left = (phase < dash ? dash : dash * 2.0f) - phase;
            const float to = std::min(len, at + left);
            if (phase < dash) piece(k, at / len, to / len);
            at = to + 1e-4f;
        }
        walked += len;
    }
}

// The origin is at ground level in the middle of the footprint. With shops, the walls start at
// kShopHeight, where the ledge of shops_mesh meets them. size.y must be greater than that base,
// since the uv function divides by the difference.
tp::MeshPtr facade_mesh(vec3 size, bool with_shops) {
    tp::MeshBuilder b;
    const float base = with_shops ? kShopHeight : 0.0f;
    const float floors = whole(size.y - base, kFloorHeight);
    // u counts bays across the wall and v counts floors down from the roof, which puts row 0 of
    // the texture at the top of each floor. Both end on whole numbers, so no window is cut at a
    // corner, and the texture has to repeat beyond 1.
    b.uv = [size, base, floors](vec3 p, vec3 n) {
        const FaceAxes f = face_axes(p, n, size);
        const float bays = whole(f.width, kBayWidth);
        return vec2((f.across / f.width + 0.5f) * bays, (size.y - p.y) / (size.y - base) * floors);
    };
    const float h = size.y - base;
    const vec3 c{0, base + h * 0.5f, 0};
    // Four walls, no top or bottom (the roof and the shops cover them).
    const vec3 half = size * 0.5f;
    // Sides 0 and 1 face along X, 2 and 3 along Z; even ones are on the negative side. The corners
    // go round the wall: two at the bottom, then two at the top in reverse.
    for (int side = 0; side < 4; ++side) {
        const float s = side % 2 ? 1.0f : -1.0f;
        const bool x_face = side < 2;
        vec3 q[4];
        for (int k = 0; k < 4; ++k) {
            const float u = (k == 1 || k == 2) ? 1.0f : -1.0f, v = k >= 2 ? 1.0f : -1.0f;
            q[k] = x_face ? vec3{s * half.x, c.y + v * h * 0.5f, u * half.z}
                          : vec3{u * half.x, c.y + v * h * 0.5f, s * half.z};
        }
        // A point beyond the wall that tells the builder which side is outside. The corner order
        // is the same on opposite walls, so it cannot tell them apart.
        vec3 out = c;
        (x_face ? out.x : out.z) += s * (x_face ? half.x : half.z) * 2.0f;
        b.quad(q[0], q[1], q[2], q[3], out);
    }
    return b.build();
}

tp::MeshPtr shops_mesh(vec3 size) {
    tp::MeshBuilder b;
    // The bay count is worked out as in facade_mesh, so shops line up with the windows above. The
    // ledge lies at kShopHeight, where v is 0, and takes its colour from the texture's top edge.
    b.uv = [size](vec3 p, vec3 n) {
        const FaceAxes f = face_axes(p, n, size);
        return vec2((f.across / f.width + 0.5f) * whole(f.width, kBayWidth),
                    (kShopHeight - p.y) / kShopHeight);
    };
    const vec3 half = size * 0.5f;
    // A few centimetres proud of the wall, so the shop fronts read as fitted. They meet at the
    // corners, and a ledge joins their tops to the wall above, so the body stays closed.
    const float o = 0.06f;
    for (int side = 0; side < 4; ++side) {
        const float s = side % 2 ? 1.0f : -1.0f;
        const bool x_face = side < 2;
        vec3 q[4], ledge[4];
        for (int k = 0; k < 4; ++k) {
            const float u = (k == 1 || k == 2) ? 1.0f : -1.0f, y = k >= 2 ? kShopHeight : 0.0f;
            q[k] = x_face ? vec3{s * (half.x + o), y, u * (half.z + o)}
                          : vec3{u * (half.x + o), y, s * (half.z + o)};
            const float d = k >= 2 ? 0.0f : o;  // the front's top edge, then the wall's foot
            ledge[k] = x_face ? vec3{s * (half.x + d), kShopHeight, u * (half.z + d)}
                              : vec3{u * (half.x + d), kShopHeight, s * (half.z + d)};
        }
        vec3 out{0, kShopHeight * 0.5f, 0};
        (x_face ? out.x : out.z) += s * (x_face ? half.x : half.z) * 2.0f;
        b.quad(q[0], q[1], q[2], q[3], out);
        // The reference point is raised above the ledge, so this quad faces up while the front
        // faces outwards.
        b.quad(ledge[0], ledge[1], ledge[2], ledge[3], out + vec3{0, kShopHeight, 0});
    }
    return b.build();
}

// Built around y = 0 at roof level, so it has to be placed at the top of the building. Both sides
// must be longer than 0.7 m, or the inner edge of the frame would cross over itself.
tp::MeshPtr roof_mesh(vec3 size, tp::Color wall) {
    tp::MeshBuilder b;
    const vec3 half = size * 0.5f;
    b.open_bottom = true;  // all of it stands on the building
    b.color = {0.3f, 0.3f, 0.32f, 1};
    b.decal({0, 0, 0}, {size.x, size.z});
    // The raised edge in a darker shade of the walls: one frame, its outer, top and inner faces.
    b.color = {wall.r * 0.7f, wall.g * 0.7f, wall.b * 0.7f, 1};
    constexpr float kEdge = 0.35f, kEdgeHeight = 0.9f;
    const vec2 outer{half.x + 0.05f, half.z + 0.05f}, inner{half.x - kEdge, half.z - kEdge};
    // Goes round the rectangle from the (-X, -Z) corner, so k and k + 1 are neighbours. Adjacent
    // sides share these points and the frame closes without overlaps.
    auto corner = [](vec2 r, int k, float y) {
        return vec3{(k == 0 || k == 3) ? -r.x : r.x, y, k < 2 ? -r.y : r.y};
    };
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const vec3 o0 = corner(outer, k, 0), o1 = corner(outer, n, 0);
        const vec3 i0 = corner(inner, k, 0), i1 = corner(inner, n, 0);
        const vec3 up{0, kEdgeHeight, 0};
        const vec3 mid = (o0 + o1) * 0.5f;
        b.quad(o0, o1, o1 + up, o0 + up, mid * 2.0f);
        b.quad(i0, i1, i1 + up, i0 + up, vec3(0, kEdgeHeight * 0.5f, 0));
        b.quad(o0 + up, o1 + up, i1 + up, i0 + up, mid + vec3(0, kEdgeHeight + 1.0f, 0));
    }
    return b.build();
}

tp::MeshPtr roof_units_mesh(vec3 size, unsigned seed) {
    tp::MeshBuilder b;
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return tp::uniform_float(rng, lo, hi); };
    const vec3 half = size * 0.5f;
    b.open_bottom = true;  // all of it stands on the roof
    // Plant rooms, units and a water tank.
    const int boxes = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < boxes; ++i) {
        const vec3 s{uniform(1.5f, std::max(1.6f, size.x * 0.35f)), uniform(1.0f, 3.0f),
                     uniform(1.5f, std::max(1.6f, size.z * 0.35f))};
        const vec3 at{uniform(-half.x + s.x, half.x - s.x) * 0.7f, s.y * 0.5f,
                      uniform(-half.z + s.z, half.z - s.z) * 0.7f};
        const float g = uniform(0.55f, 0.8f);
        b.color = {g, g, g * 1.02f, 1};
        b.box(at, s);
    }
    if (rng() % 2) {
        b.color = {0.45f, 0.35f, 0.28f, 1};
        const vec3 at{uniform(-half.x, half.x) * 0.5f, 0, uniform(-half.z, half.z) * 0.5f};
        b.cylinder(at + vec3{0, 3.0f, 0}, 1.1f, 2.2f, 1, 8);
        b.open_top = true;  // the legs end under the tank
        for (float dx : {-0.7f, 0.7f}) b.box(at + vec3{dx, 0.95f, 0}, {0.15f, 1.9f, 0.15f});
        b.open_top = false;
    }
    return b.build();
}

// facing must be a horizontal unit vector along X or Z, because the arm is an axis-aligned box
// whose long side is picked from facing.z. The arm runs 1.4 m out from the pole's centre and the
// lamp hangs near its end. Both open flags are false on return.
void add_street_light(tp::MeshBuilder& b, vec3 foot, vec3 facing) {
    b.open_bottom = true;
    b.color = {0.22f, 0.23f, 0.25f, 1};
    b.open_top = true;  // the arm covers it
    b.box(foot + vec3{0, 3.0f, 0}, {0.16f, 6.0f, 0.16f});
    b.open_top = false;
    b.open_bottom = false;  // the arm and the lamp are seen from below
    b.box(foot + vec3{0, 5.95f, 0} + facing * 0.7f,
          {std::abs(facing.z) > 0.5f ? 0.1f : 1.4f, 0.1f, std::abs(facing.z) > 0.5f ? 1.4f : 0.1f});
    b.color = {1.6f, 1.5f, 1.1f, 1};  // the lamp: brighter than light alone makes it
    b.box(foot + vec3{0, 5.85f, 0} + facing * 1.3f, {0.5f, 0.12f, 0.5f});
}

namespace {
// A tree's trunk, its top inside the crown that follows.
void add_trunk(tp::MeshBuilder& b, vec3 foot, float height) {
    b.color = {0.38f, 0.26f, 0.16f, 1};
    b.open_bottom = true;
    b.open_top = true;
    b.box(foot + vec3{0, height * 0.25f, 0}, {0.26f, height * 0.5f, 0.26f});
    b.open_top = false;
    b.open_bottom = false;
}
}  // namespace

void add_tree(tp::MeshBuilder& b, vec3 foot, float height) {
    add_trunk(b, foot, height);
    b.color = {0.22f, 0.45f, 0.2f, 1};
    b.cylinder(foot + vec3{0, height * 0.6f, 0}, height * 0.3f, height * 0.45f, 1, 5);
    b.color = {0.27f, 0.52f, 0.24f, 1};
    b.open_bottom = true;  // the top crown stands in the lower one
    b.cylinder(foot + vec3{0, height * 0.9f, 0}, height * 0.18f, height * 0.25f, 1, 5);
    b.open_bottom = false;
}

void add_simple_tree(tp::MeshBuilder& b, vec3 foot, float height) {
    add_trunk(b, foot, height);
    b.color = {0.24f, 0.48f, 0.22f, 1};
    b.open_bottom = true;  // its foot is on the trunk
    b.cylinder(foot + vec3{0, height * 0.68f, 0}, height * 0.3f, height * 0.6f, 1, 5);
    b.open_bottom = false;
}

void add_bench(tp::MeshBuilder& b, vec3 at, bool along_x) {
    const vec3 seat = along_x ? vec3{1.8f, 0.08f, 0.5f} : vec3{0.5f, 0.08f, 1.8f};
    b.color = {0.5f, 0.33f, 0.2f, 1};
    b.box(at + vec3{0, 0.45f, 0}, seat);
    b.color = {0.2f, 0.2f, 0.22f, 1};
    const vec3 leg = along_x ? vec3{0.7f, 0, 0} : vec3{0, 0, 0.7f};
    b.open_bottom = true;
    // The legs end at 0.44, inside the seat, which spans 0.41 to 0.49.
    for (float s : {-1.0f, 1.0f}) b.box(at + leg * s + vec3{0, 0.22f, 0}, {0.08f, 0.44f, 0.4f});
    b.open_bottom = false;
}

void add_zebra(tp::MeshBuilder& b, vec3 centre, bool stripes_along_x, float width) {
    b.color = {0.95f, 0.95f, 0.92f, 1};
    constexpr float kStripe = 0.55f, kLength = 3.0f;
    // width is measured across the stripes. At 14 the offsets run from -6.2 to 5.9 in steps of
    // 1.1, which makes 12 stripes, with a margin left at both kerbs.
    for (float o = -width * 0.5f + 0.8f; o < width * 0.5f - 0.5f; o += kStripe * 2.0f) {
        const vec3 at = centre + (stripes_along_x ? vec3{0, 0, o} : vec3{o, 0, 0});
        b.decal(at + vec3{0, 0.005f, 0}, stripes_along_x ? vec2{kLength, kStripe} : vec2{kStripe, kLength});
    }
}

// s is width, height and length. The mesh is centred on its box, so the low edge lies half the
// height below the origin.
tp::MeshPtr ramp_mesh(vec3 s) {
    tp::MeshBuilder b;
    const vec3 h = s * 0.5f;
    const vec3 centre{0, -h.y * 0.3f, h.z * 0.3f};
    // The slope in chevron-like bands, orange and white, from the low edge (-Z) to the top.
    constexpr int kBands = 8;
    for (int i = 0; i < kBands; ++i) {
        const float t0 = static_cast<float>(i) / kBands, t1 = static_cast<float>(i + 1) / kBands;
        // A point on the slope: t = 0 is the low edge, t = 1 the top. For a ramp 2.5 high and 12
        // long, each band covers 1.5 m of length and rises 0.3125 m.
        auto at = [&](float x, float t) { return vec3{x, -h.y + s.y * t, -h.z + s.z * t}; };
        b.color = i % 2 ? vec4(0.95f, 0.93f, 0.88f, 1) : vec4(0.95f, 0.5f, 0.08f, 1);
        b.quad(at(-h.x, t0), at(h.x, t0), at(h.x, t1), at(-h.x, t1),
               at(0, (t0 + t1) * 0.5f) + vec3{0, 1, -1});
    }
    b.color = {0.35f, 0.36f, 0.4f, 1};
    // a and bb are the low edge, d and c the ground line under the top edge, f and e the top edge
    // itself.
    const vec3 a{-h.x, -h.y, -h.z}, c{h.x, -h.y, h.z}, d{-h.x, -h.y, h.z}, e{h.x, h.y, h.z},
        f{-h.x, h.y, h.z}, bb{h.x, -h.y, -h.z};
    b.quad(c, d, f, e, vec3{0, 0, h.z + 1});    // back
    b.triangle(bb, c, e, vec3{h.x + 1, 0, 0});  // sides
    b.triangle(a, d, f, vec3{-h.x - 1, 0, 0});
    b.quad(a, bb, c, d, vec3{0, -h.y - 1, 0});
    // Railings along both edges: posts and a rail that follows the slope.
    b.color = {0.85f, 0.85f, 0.85f, 1};
    for (float x : {-h.x + 0.1f, h.x - 0.1f}) {
        // Posts stand at each quarter of the slope except the low edge. The 0.05 shift towards -Z
        // keeps the last post, 0.04 in half depth, from sticking out of the back.
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            b.box({x, -h.y + s.y * t + 0.45f, -h.z + s.z * t - 0.05f}, {0.08f, 0.9f, 0.08f});
        }
        // The rail joins the post tops. It is made of four quads around this line because it
        // slopes and a box would be axis-aligned.
        const vec3 p0{x, -h.y + s.y * 0.25f + 0.9f, -h.z + s.z * 0.25f}, p1{x, h.y + 0.9f, h.z};
        const vec3 up{0, 0.04f, 0}, side{0.04f, 0, 0};
        b.quad(p0 + up - side, p0 + up + side, p1 + up + side, p1 + up - side,
               (p0 + p1) * 0.5f + vec3{0, 1, 0});
        b.quad(p0 - up - side, p0 - up + side, p1 - up + side, p1 - up - side,
               (p0 + p1) * 0.5f - vec3{0, 1, 0});
        b.quad(p0 + up + side, p0 - up + side, p1 - up + side, p1 + up + side,
               (p0 + p1) * 0.5f + vec3{1, 0, 0});
        b.quad(p0 + up - side, p0 - up - side, p1 - up - side, p1 + up - side,
               (p0 + p1) * 0.5f - vec3{1, 0, 0});
    }
    (void)centre;
    return b.build();
}

tp::MeshPtr far_coin_mesh(float r, float t) {
    tp::MeshBuilder b;
    b.color = {1.0f, 0.78f, 0.12f, 1};
    // Matches coin_mesh in radius, rim colour and overall thickness, since 1.5t is twice its rim
    // of 0.75t, but with 8 sides and no relief.
    b.cylinder({0, 0, 0}, r, t * 1.5f, 2, 8);
    return b.build();
}

tp::MeshPtr coin_mesh(float r, float t) {
    tp::MeshBuilder b;
    constexpr int kSegments = 12;
    // Half thicknesses along Z, the coin's axis. With t = 0.2 the faces lie at 0.1 and the rim at
    // 0.15 on either side, and the star at 0.11 stays below the rim.
    const float inner = r * 0.8f, rim = t * 0.75f, face = t * 0.5f;
    auto ring_point = [](float radius, float a, float z) {
        return vec3{radius * std::cos(a), radius * std::sin(a), z};
    };
    // The rim: a ring standing proud of the face on both sides.
    b.color = {1.0f, 0.78f, 0.12f, 1};
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments,
                    a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        const vec3 mid = ring_point(r, (a0 + a1) * 0.5f, 0);
        b.quad(ring_point(r, a0, -rim), ring_point(r, a1, -rim), ring_point(r, a1, rim),
               ring_point(r, a0, rim), mid * 2.0f);
        // The inner wall looks towards the axis, so its reference point is the centre; the outer
        // wall's lies beyond the rim.
        b.quad(ring_point(inner, a0, -rim), ring_point(inner, a1, -rim), ring_point(inner, a1, rim),
               ring_point(inner, a0, rim), vec3(0));
        for (float z : {-rim, rim})
            b.quad(ring_point(inner, a0, z), ring_point(r, a0, z), ring_point(r, a1, z),
                   ring_point(inner, a1, z), mid + vec3{0, 0, z * 4.0f});
    }
    // The face, set back inside the rim, with a raised star on each side.
    b.color = {0.92f, 0.66f, 0.08f, 1};
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments,
                    a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        for (float z : {-face, face})
            b.triangle({0, 0, z}, ring_point(inner, a0, z), ring_point(inner, a1, z), {0, 0, z * 4.0f});
    }
    b.color = {1.0f, 0.9f, 0.4f, 1};
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * (face + 0.01f);
        // Ten triangles of 36 degrees, each half a point of the star, starting straight up. Even
        // ones go from tip to notch and odd ones back, so neighbours share an edge: the first runs
        // from 0.7 of inner at 90 degrees to 0.3 at 126.
        for (int i = 0; i < 10; ++i) {
            const float a0 = kPi * 0.5f + kPi * static_cast<float>(i) / 5.0f,
                        a1 = kPi * 0.5f + kPi * static_cast<float>(i + 1) / 5.0f;
            const float r0 = i % 2 ? inner * 0.3f : inner * 0.7f, r1 = i % 2 ? inner * 0.7f : inner * 0.3f;
            b.triangle({0, 0, z}, ring_point(r0, a0, z), ring_point(r1, a1, z), {0, 0, side * 10.0f});
        }
    }
    return b.build();
}

void add_house(tp::MeshBuilder& b, vec3 foot, vec3 size, float roof, bool ridge_along_x, tp::Color wall,
               tp::Color roof_color) {
    const vec3 h = size * 0.5f;
    b.open_bottom = true;
    b.color = {wall.r, wall.g, wall.b, 1};
    b.box(foot + vec3{0, h.y, 0}, size);
    b.open_bottom = false;
    // Windows front and back and a door on the front (+Z), a hand's width proud of the wall.
    const vec4 glass{0.2f, 0.27f, 0.35f, 1};
    for (int side = 0; side < 4; ++side) {
        const bool x_face = side < 2;
        const float s = side % 2 ? 1.0f : -1.0f;
        const float reach = x_face ? h.z : h.x;
        const vec3 out = x_face ? vec3{s, 0, 0} : vec3{0, 0, s};
        const vec3 along = x_face ? vec3{0, 0, 1} : vec3{1, 0, 0};
        const vec3 face = foot + out * ((x_face ? h.x : h.z) + 0.03f);
        if (side < 2) continue;  // the gable ends are blank
        b.color = glass;
        for (float t : {-0.5f, 0.5f}) {
            const vec3 c = face + along * (t * reach) + vec3{0, std::min(size.y * 0.6f, 2.0f), 0};
            const vec3 u = along * 0.6f, v{0, 0.55f, 0};
            b.quad(c - u - v, c + u - v, c + u + v, c - u + v, c + out);
        }
        if (side == 3) {
            b.color = {0.4f, 0.26f, 0.16f, 1};
            const vec3 c = face + vec3{0, 1.0f, 0};
            const vec3 u = along * 0.5f, v{0, 1.0f, 0};
            b.quad(c - u - v, c + u - v, c + u + v, c - u + v, c + out);
        }
    }
    // The roof: two slopes over the eaves and two gable ends.
    const float e = 0.35f;  // the eaves' overhang
    const float top = foot.y + size.y;
    const vec3 ridge_dir = ridge_along_x ? vec3{1, 0, 0} : vec3{0, 0, 1};
    const vec3 side_dir = ridge_along_x ? vec3{0, 0, 1} : vec3{1, 0, 0};
    const float half_len = (ridge_along_x ? h.x : h.z) + e, half_w = (ridge_along_x ? h.z : h.x) + e;
    const vec3 c{foot.x, top, foot.z};
    const vec3 r0 = c - ridge_dir * half_len + vec3{0, roof, 0},
               r1 = c + ridge_dir * half_len + vec3{0, roof, 0};
    b.color = {roof_color.r, roof_color.g, roof_color.b, 1};
    for (float s : {-1.0f, 1.0f}) {
        const vec3 e0 = c - ridge_dir * half_len + side_dir * (s * half_w) - vec3{0, e * 0.5f, 0};
        const vec3 e1 = c + ridge_dir * half_len + side_dir * (s * half_w) - vec3{0, e * 0.5f, 0};
        b.quad(e0, e1, r1, r0, c + side_dir * (s * half_w * 2.0f) + vec3{0, roof * 2.0f, 0});
        b.quad(e0, e1, r1, r0,
               c + side_dir * (s * half_w * 0.2f) - vec3{0, roof * 2.0f, 0});  // under the eaves
    }
    b.color = {wall.r * 0.92f, wall.g * 0.92f, wall.b * 0.92f, 1};
    for (float s : {-1.0f, 1.0f}) {
        const float at = (ridge_along_x ? h.x : h.z) * s;
        const vec3 g = c + ridge_dir * at;
        b.triangle(g - side_dir * (half_w - e), g + side_dir * (half_w - e), g + vec3{0, roof, 0},
                   g + ridge_dir * s * 5.0f);
    }
    b.color = vec4(1.0f);
}

void add_container(tp::MeshBuilder& b, vec3 foot, vec3 size, tp::Color color) {
    b.open_bottom = true;
    const int tiers = std::max(1, static_cast<int>(std::round(size.y / 2.6f)));
    const float tier = size.y / static_cast<float>(tiers);
    for (int t = 0; t < tiers; ++t) {
        // Each tier a shade of its own, so a stack reads as boxes on boxes.
        const float shade = 0.88f + 0.12f * static_cast<float>((t * 7 + static_cast<int>(foot.x)) % 3) / 2.0f;
        b.color = {color.r * shade, color.g * shade, color.b * shade, 1};
        b.box(foot + vec3{0, tier * (static_cast<float>(t) + 0.5f), 0}, {size.x, tier - 0.08f, size.z});
    }
    b.open_bottom = false;
    b.color = vec4(1.0f);
}

void add_crane(tp::MeshBuilder& b, vec3 foot) {
    const vec4 yellow{0.95f, 0.72f, 0.1f, 1}, dark{0.25f, 0.25f, 0.27f, 1};
    b.open_bottom = true;
    b.color = yellow;
    for (float x : {-1.6f, 1.6f})
        for (float z : {-1.6f, 1.6f}) b.box(foot + vec3{x, 16.0f, z}, {0.5f, 32.0f, 0.5f});
    for (float y = 4.0f; y < 32.0f; y += 7.0f) b.box(foot + vec3{0, y, 0}, {3.7f, 0.35f, 3.7f});
    b.open_bottom = false;
    b.color = dark;
    b.box(foot + vec3{0, 33.5f, -1.0f}, {4.2f, 3.0f, 5.0f});  // the cab and machinery
    b.color = yellow;
    b.box(foot + vec3{0, 35.5f, 12.0f}, {1.4f, 1.2f, 34.0f});  // the boom, over the water
    b.box(foot + vec3{0, 35.5f, -9.0f}, {1.4f, 1.2f, 12.0f});  // the counter-jib
    b.color = {0.6f, 0.6f, 0.62f, 1};
    b.box(foot + vec3{0, 34.0f, -14.0f}, {3.0f, 2.4f, 2.4f});  // its weight
    b.color = dark;
    b.box(foot + vec3{0, 28.0f, 24.0f}, {0.12f, 14.0f, 0.12f});  // the hoist line
    b.color = vec4(1.0f);
}

tp::MeshPtr tower_mesh(vec3 size) {
    tp::MeshBuilder b;
    const float h = size.y, r = size.x * 0.5f;
    b.open_bottom = true;
    b.color = {0.86f, 0.86f, 0.84f, 1};
    b.cylinder({0, h * 0.33f, 0}, r, h * 0.66f, 1, 10);  // the shaft, slimmer above
    b.cylinder({0, h * 0.66f + h * 0.05f, 0}, r * 0.7f, h * 0.1f, 1, 10);
    b.open_bottom = false;
    b.color = {0.3f, 0.45f, 0.62f, 1};  // the pod: glass between two rims
    b.cylinder({0, h * 0.79f, 0}, r * 2.2f, h * 0.05f, 1, 14);
    b.color = {0.92f, 0.92f, 0.9f, 1};
    b.cylinder({0, h * 0.75f, 0}, r * 2.4f, h * 0.025f, 1, 14);
    b.cylinder({0, h * 0.83f, 0}, r * 2.0f, h * 0.02f, 1, 14);
    b.color = {0.8f, 0.2f, 0.16f, 1};  // the mast, red and white
    for (int k = 0; k < 4; ++k) {
        b.color = k % 2 ? vec4(0.95f, 0.95f, 0.93f, 1) : vec4(0.85f, 0.18f, 0.14f, 1);
        b.cylinder({0, h * (0.845f + 0.04f * static_cast<float>(k)), 0}, r * 0.25f, h * 0.04f, 1, 6);
    }
    b.color = {2.0f, 0.4f, 0.3f, 1};  // its light
    b.box({0, h, 0}, {r * 0.5f, r * 0.5f, r * 0.5f});
    return b.build();
}

tp::MeshPtr stadium_mesh(vec3 size) {
    tp::MeshBuilder b;
    constexpr int kSides = 24;
    const float ax = size.x * 0.5f, az = size.z * 0.5f, h = size.y;
    auto at = [&](int k, float scale, float y) {
        const float a = 2.0f * kPi * static_cast<float>(k) / kSides;
        return vec3{ax * scale * std::cos(a), y, az * scale * std::sin(a)};
    };
    // The pitch with its stripes, then the stands rising outwards, the outer wall and the roof edge.
    b.color = {0.3f, 0.62f, 0.28f, 1};
    b.decal({0, 0.05f, 0}, {ax * 1.1f, az * 0.9f});
    b.color = {0.36f, 0.7f, 0.32f, 1};
    for (int s = -2; s <= 2; s += 2)
        b.decal({ax * 0.11f * static_cast<float>(s), 0.06f, 0}, {ax * 0.11f, az * 0.9f});
    b.color = {0.95f, 0.95f, 0.95f, 1};
    b.decal({0, 0.07f, 0}, {0.3f, az * 0.9f});
    for (int k = 0; k < kSides; ++k) {
        const int n = k + 1;
        const vec3 mid = (at(k, 0.8f, 0) + at(n, 0.8f, 0)) * 0.5f;
        b.color = k % 2 ? vec4(0.75f, 0.2f, 0.2f, 1) : vec4(0.2f, 0.3f, 0.7f, 1);  // the seats
        b.quad(at(k, 0.72f, 1.0f), at(n, 0.72f, 1.0f), at(n, 0.98f, h * 0.85f), at(k, 0.98f, h * 0.85f),
               mid * 0.5f + vec3{0, h * 2, 0});
        b.color = {0.82f, 0.82f, 0.8f, 1};
        b.quad(at(k, 0.72f, 0), at(n, 0.72f, 0), at(n, 0.72f, 1.0f), at(k, 0.72f, 1.0f), vec3{0, 0.5f, 0});
        b.quad(at(k, 1.0f, 0), at(n, 1.0f, 0), at(n, 1.0f, h), at(k, 1.0f, h), mid * 3.0f);  // the wall
        b.quad(at(k, 0.98f, h * 0.85f), at(n, 0.98f, h * 0.85f), at(n, 1.0f, h), at(k, 1.0f, h),
               mid + vec3{0, h * 3, 0});
        b.color = {0.9f, 0.9f, 0.92f, 1};  // the roof's rim over the top rows
        b.quad(at(k, 1.0f, h), at(n, 1.0f, h), at(n, 0.86f, h + 0.5f), at(k, 0.86f, h + 0.5f),
               mid + vec3{0, h * 3, 0});
        b.quad(at(k, 1.0f, h), at(n, 1.0f, h), at(n, 0.86f, h + 0.5f), at(k, 0.86f, h + 0.5f), mid * 0.2f);
    }
    // Floodlight masts at four corners.
    for (int k = 0; k < 4; ++k) {
        const vec3 f = at(k * kSides / 4 + kSides / 8, 1.04f, 0);
        b.color = {0.5f, 0.5f, 0.52f, 1};
        b.box(f + vec3{0, h * 0.75f, 0}, {0.8f, h * 1.5f, 0.8f});
        b.color = {1.8f, 1.8f, 1.6f, 1};
        b.box(f + vec3{0, h * 1.5f, 0}, {4.0f, 2.0f, 0.6f});
    }
    return b.build();
}

tp::MeshPtr lighthouse_mesh(vec3 size) {
    tp::MeshBuilder b;
    const float h = size.y, r = size.x * 0.5f;
    b.open_bottom = true;
    b.color = {0.6f, 0.58f, 0.55f, 1};  // the rock it stands on
    b.cylinder({0, 1.5f, 0}, r * 2.2f, 3.0f, 1, 9);
    b.open_bottom = false;
    for (int k = 0; k < 5; ++k) {
        b.color = k % 2 ? vec4(0.96f, 0.96f, 0.94f, 1) : vec4(0.82f, 0.16f, 0.12f, 1);
        const float t = static_cast<float>(k) / 5.0f;
        b.cylinder({0, 3.0f + (h - 9.0f) * (t + 0.1f), 0}, r * (1.0f - 0.3f * t), (h - 9.0f) / 5.0f, 1, 10);
    }
    b.color = {0.2f, 0.2f, 0.22f, 1};
    b.cylinder({0, h - 5.5f, 0}, r * 1.0f, 0.6f, 1, 10);  // the gallery
    b.color = {2.2f, 2.0f, 1.2f, 1};                      // the lamp room, lit
    b.cylinder({0, h - 3.5f, 0}, r * 0.55f, 3.0f, 1, 8);
    b.color = {0.82f, 0.16f, 0.12f, 1};
    b.cylinder({0, h - 1.0f, 0}, r * 0.62f, 1.8f, 1, 8);
    return b.build();
}

tp::MeshPtr ring_mesh(float radius) {
    tp::MeshBuilder b;
    constexpr int kAround = 20, kTube = 6;
    const float tube = radius * 0.09f;
    auto point = [&](int i, int k) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kAround,
                    t = 2.0f * kPi * static_cast<float>(k) / kTube;
        const vec3 centre{radius * std::cos(a), radius * std::sin(a), 0};
        return centre + tube * (std::cos(t) * glm::normalize(centre) + vec3{0, 0, std::sin(t)});
    };
    for (int i = 0; i < kAround; ++i) {
        b.color = i % 2 ? vec4(1.0f, 0.55f, 0.1f, 1) : vec4(1.0f, 0.85f, 0.2f, 1);
        for (int k = 0; k < kTube; ++k) {
            const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / kAround;
            const vec3 centre{radius * std::cos(a), radius * std::sin(a), 0};
            const vec3 q = (point(i, k) + point(i + 1, k + 1)) * 0.5f;
            b.quad(point(i, k), point(i + 1, k), point(i + 1, k + 1), point(i, k + 1),
                   centre + (q - centre) * 3.0f);
        }
    }
    return b.build();
}

tp::MeshPtr landing_pad_mesh(float side) {
    tp::MeshBuilder b;
    b.open_bottom = true;
    b.color = {0.22f, 0.24f, 0.26f, 1};
    b.box({0, 0.15f, 0}, {side, 0.3f, side});
    b.color = {0.98f, 0.8f, 0.15f, 1};
    constexpr int kSegments = 20;
    const float r = side * 0.4f, w = side * 0.04f;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments,
                    a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        auto p = [&](float rr, float a) { return vec3{rr * std::cos(a), 0.31f, rr * std::sin(a)}; };
        b.quad(p(r - w, a0), p(r, a0), p(r, a1), p(r - w, a1), vec3{0, 2, 0});
    }
    b.color = {0.95f, 0.95f, 0.95f, 1};
    const float hh = side * 0.22f, bar = side * 0.05f;
    for (float s : {-1.0f, 1.0f}) b.decal({s * hh * 0.6f, 0.32f, 0}, {bar, hh * 2.0f});
    b.decal({0, 0.32f, 0}, {hh * 1.2f, bar});
    return b.build();
}

}  // namespace game
