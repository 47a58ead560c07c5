#include "scenes/CarModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshBuilder.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using Kind = PoliceCarShape::Kind;
using tp::Color;

// The livery: the side picture on the left, a white column at the right for faces that take their
// colour from the vertex colour alone.
constexpr int kLiveryW = 256, kLiveryH = 64;
constexpr float kSideU = 224.0f / kLiveryW;       // the side picture's share of the width
constexpr vec2 kBodyUv{230.5f / kLiveryW, 0.5f};  // a column in the body colour
constexpr vec2 kWhiteUv{246.5f / kLiveryW, 0.5f};

const vec4 kGlass{0.16f, 0.22f, 0.30f, 1};
const vec4 kDark{0.07f, 0.07f, 0.08f, 1};
const vec4 kChrome{0.75f, 0.77f, 0.80f, 1};
// Above 1: stays bright in any light (the lamps glow).
const vec4 kHeadlight{1.7f, 1.65f, 1.4f, 1};
const vec4 kTaillight{1.6f, 0.12f, 0.1f, 1};

vec4 v4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// 5 x 7 letters of the marking, rows top down, bit 4 the leftmost column.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
};

struct Canvas {
    tp::Texture& t;
    void fill(int x0, int y0, int x1, int y1, vec4 c) {
        x0 = std::clamp(x0, 0, t.width);
        x1 = std::clamp(x1, 0, t.width);
        y0 = std::clamp(y0, 0, t.height);
        y1 = std::clamp(y1, 0, t.height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p =
                    &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) *
                            4];
                for (int k = 0; k < 4; ++k)
                    p[k] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
            }
    }
    // Text in 5 x 7 letters of `scale` pixels, starting at (x, y).
    void text(const char* s, int x, int y, int scale, vec4 c) {
        for (; *s; ++s, x += 6 * scale) {
            for (const Glyph& g : kGlyphs) {
                if (g.c != *s) continue;
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g.rows[static_cast<size_t>(row)] & (0x10 >> col))
                            fill(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                 y + (row + 1) * scale, c);
            }
        }
    }
};

// Where z (metres along the body) falls in the side picture, in pixels.
int side_px(const PoliceCarShape& s, float z) {
    return static_cast<int>(std::lround((z + s.size.z * 0.5f) / s.size.z * kSideU * kLiveryW));
}

tp::TexturePtr make_livery(const PoliceCarShape& s) {
    auto t = std::make_shared<tp::Texture>();
    t->width = kLiveryW;
    t->height = kLiveryH;
    t->rgba.assign(static_cast<size_t>(kLiveryW * kLiveryH * 4), 255);
    Canvas c{*t};
    const vec4 body = v4(s.body), trim = v4(s.trim);
    c.fill(0, 0, kLiveryW, kLiveryH, body);
    c.fill(static_cast<int>(kSideU * kLiveryW) + 12, 0, kLiveryW, kLiveryH, vec4(1.0f));
    // Doors between the wheel arches in the contrasting colour, with their seams.
    const int d0 = side_px(s, -s.wheel_z() + s.wheel_radius + 0.15f),
              d1 = side_px(s, s.wheel_z() - s.wheel_radius - 0.15f);
    c.fill(d0, 4, d1, kLiveryH, trim);
    const vec4 seam = glm::mix(trim, vec4(0, 0, 0, 1), 0.45f);
    const int mid = (d0 + d1) / 2;
    for (int x : {d0, mid, d1 - 1}) c.fill(x, 4, x + 1, kLiveryH, seam);
    // A thin stripe along the waist in the door colour, and the marking on the doors.
    c.fill(0, 4, static_cast<int>(kSideU * kLiveryW), 8, trim);
    const vec4 ink = (trim.r + trim.g + trim.b) > 1.5f ? vec4(0.05f, 0.08f, 0.25f, 1) : vec4(1.0f);
    const int scale = 2, width = 6 * 6 * scale;
    c.text("POLICE", std::max(d0 + 2, mid - width / 2), 18, scale, ink);
    t->version = 1;
    return t;
}

// The side picture on the sides of the lower body, the white column everywhere else.
tp::MeshBuilder::UvMapping side_mapping(const PoliceCarShape& s, bool sides) {
    return [s, sides](vec3 p, vec3 n) {
        if (!sides) return kWhiteUv;
        if (std::abs(n.x) < 0.7f) return kBodyUv;
        // The far side is seen the other way round: mirror it so the marking reads on both.
        float u = (p.z + s.size.z * 0.5f) / s.size.z;
        if (n.x < 0) u = 1.0f - u;
        return vec2(std::clamp(u, 0.0f, 1.0f) * kSideU, std::clamp((s.size.y - p.y) / s.size.y, 0.0f, 1.0f));
    };
}

void add_lower_body(tp::MeshBuilder& b, const PoliceCarShape& s) {
    const float hw = s.size.x * 0.5f, h = s.size.y, hl = s.size.z * 0.5f;
    const bool boxy = s.kind == Kind::Van || s.kind == Kind::Truck || s.kind == Kind::Pickup;
    const float nose = boxy ? 0.12f : 0.3f;  // how far the bumper line sits back from the bonnet tip
    const float bonnet_drop = boxy ? 0.05f : 0.12f;
    b.uv = side_mapping(s, true);
    b.color = vec4(1.0f);
    b.profile({{-hl, 0.05f, hw * 0.97f},
               {-hl, h * 0.85f, hw * 0.97f},
               {-hl + 0.15f, h, hw * 0.93f},
               {hl - nose, h - bonnet_drop, hw * 0.93f},
               {hl, h * 0.55f, hw * 0.95f},
               {hl - 0.05f, 0.05f, hw * 0.97f}});
    // Bonnet and boot lids a touch above the body in its own colour (the side picture only fits
    // the sides): they show the body colour from above.
    b.uv = side_mapping(s, false);
    b.color = v4(s.body);
    b.box({0, h + 0.005f, (s.cabin_end + hl - nose) * 0.5f},
          {s.size.x * 0.9f, 0.01f, hl - nose - s.cabin_end});
    if (s.kind != Kind::Pickup)
        b.box({0, h + 0.005f, (s.cabin_start - hl + 0.15f) * 0.5f},
              {s.size.x * 0.88f, 0.01f, s.cabin_start + hl - 0.15f});
}

void add_cabin(tp::MeshBuilder& b, const PoliceCarShape& s) {
    const float hw = s.size.x * 0.5f, y0 = s.size.y, y1 = s.roof_y();
    const float rake_front = s.kind == Kind::Van || s.kind == Kind::Truck ? 0.25f : 0.5f;
    const float rake_rear = s.kind == Kind::Interceptor || s.kind == Kind::Muscle ? 0.55f : 0.25f;
    b.uv = side_mapping(s, false);
    b.color = kGlass;
    b.profile({{s.cabin_start, y0, hw * 0.9f},
               {s.cabin_start + rake_rear, y1, hw * 0.78f},
               {s.cabin_end - rake_front, y1, hw * 0.78f},
               {s.cabin_end, y0, hw * 0.9f}});
    // The roof panel and the pillars in the body colour frame the glass.
    b.color = v4(s.kind == Kind::Sedan ? s.trim : s.body);
    b.box({0, y1 + 0.02f, (s.cabin_start + rake_rear + s.cabin_end - rake_front) * 0.5f},
          {s.size.x * 0.8f, 0.05f, s.cabin_end - rake_front - s.cabin_start - rake_rear + 0.06f});
    b.color = v4(s.body);
    const float mid_z = (s.cabin_start + s.cabin_end) * 0.5f;
    for (float side : {-1.0f, 1.0f})
        b.box({side * hw * 0.86f, (y0 + y1) * 0.5f, mid_z}, {0.04f, y1 - y0, 0.08f});
}

void add_kind_details(tp::MeshBuilder& b, const PoliceCarShape& s);

void add_details(tp::MeshBuilder& b, const PoliceCarShape& s) {
    const float hw = s.size.x * 0.5f, h = s.size.y, hl = s.size.z * 0.5f;
    b.uv = side_mapping(s, false);
    // Wheel arches: dark rings round the upper half of each wheel.
    b.color = kDark;
    for (float z : {s.wheel_z(), -s.wheel_z()})
        b.cylinder({0, 0.02f, z}, s.wheel_radius + 0.08f, s.size.x + 0.02f, 0, 10);
    // Bumpers.
    b.color = s.kind == Kind::Interceptor || s.kind == Kind::Muscle ? v4(s.body) * 0.8f : kDark;
    b.box({0, 0.16f, hl + 0.02f}, {s.size.x * 0.98f, 0.24f, 0.14f});
    b.box({0, 0.16f, -hl - 0.02f}, {s.size.x * 0.98f, 0.24f, 0.14f});
    // Head and tail lights.
    const float lamp_y = std::min(h * 0.62f, h - 0.12f);
    for (float side : {-1.0f, 1.0f}) {
        b.color = kHeadlight;
        b.box({side * hw * 0.68f, lamp_y, hl + 0.01f}, {0.36f, 0.12f, 0.04f});
        b.color = kTaillight;
        b.box({side * hw * 0.72f, lamp_y, -hl - 0.01f}, {0.32f, 0.14f, 0.04f});
    }
    b.color = kChrome;
    b.box({0, lamp_y, hl + 0.015f}, {s.size.x * 0.32f, 0.1f, 0.03f});  // the grille
    add_kind_details(b, s);
}

// What sets one kind of car apart: a rear wing, a push bar, a pickup bed, a van's rack.
void add_kind_details(tp::MeshBuilder& b, const PoliceCarShape& s) {
    const float hw = s.size.x * 0.5f, h = s.size.y, hl = s.size.z * 0.5f;
    switch (s.kind) {
        case Kind::Interceptor:
        case Kind::Muscle: {
            // A rear wing on two stands.
            b.color = v4(s.kind == Kind::Muscle ? s.trim : s.body);
            const float z = -hl + 0.25f;
            b.box({0, h + 0.3f, z}, {s.size.x * 0.92f, 0.05f, 0.32f});
            for (float side : {-1.0f, 1.0f}) b.box({side * hw * 0.6f, h + 0.15f, z}, {0.06f, 0.3f, 0.12f});
            b.color = v4(s.trim);
            b.box({0, h + 0.012f, (s.cabin_end + hl) * 0.5f}, {0.36f, 0.012f, hl - s.cabin_end - 0.3f});
            break;
        }
        case Kind::Suv:
        case Kind::Truck: {
            // A push bar ahead of the grille.
            b.color = kDark;
            const float z = hl + 0.22f, top = std::min(h + 0.05f, 0.95f);
            for (float side : {-1.0f, 1.0f}) b.box({side * hw * 0.45f, top * 0.5f, z}, {0.08f, top, 0.08f});
            b.box({0, top, z}, {s.size.x * 0.62f, 0.08f, 0.08f});
            b.box({0, top * 0.55f, z}, {s.size.x * 0.62f, 0.07f, 0.07f});
            b.box({0, top * 0.5f, z - 0.12f}, {s.size.x * 0.5f, 0.06f, 0.2f});
            if (s.kind == Kind::Truck) {
                b.color = v4(s.trim);
                b.box({0, 0.2f, hl + 0.33f}, {s.size.x * 0.9f, 0.3f, 0.1f});
            }
            break;
        }
        case Kind::Pickup: {
            // The open bed behind the cabin: its floor and sides.
            b.color = kDark;
            const float z0 = -hl + 0.1f, z1 = s.cabin_start - 0.05f;
            b.box({0, h - 0.02f, (z0 + z1) * 0.5f}, {s.size.x * 0.86f, 0.04f, z1 - z0});
            b.color = v4(s.body);
            for (float side : {-1.0f, 1.0f})
                b.box({side * hw * 0.93f, h + 0.2f, (z0 + z1) * 0.5f}, {0.1f, 0.4f, z1 - z0});
            b.box({0, h + 0.2f, z0}, {s.size.x * 0.96f, 0.4f, 0.1f});
            break;
        }
        case Kind::Van: {
            // Rear doors' seam and a roof rack.
            b.color = kDark;
            b.box({0, h * 0.5f, -hl - 0.012f}, {0.03f, h * 0.8f, 0.02f});
            b.color = kChrome;
            for (float side : {-1.0f, 1.0f})
                b.box({side * hw * 0.7f, s.roof_y() + 0.08f, -0.4f}, {0.05f, 0.05f, 2.6f});
            break;
        }
        case Kind::Sedan:
            break;
    }
}

}  // namespace

tp::TexturePtr police_livery(int index) {
    static std::array<tp::TexturePtr, kPoliceCarCount> made;
    auto& t = made[static_cast<size_t>(std::clamp(index, 0, kPoliceCarCount - 1))];
    if (!t) t = make_livery(police_car_shape(index));
    return t;
}

tp::MeshPtr police_car_mesh(int index) {
    const PoliceCarShape& s = police_car_shape(index);
    tp::MeshBuilder b;
    add_lower_body(b, s);
    add_cabin(b, s);
    add_details(b, s);
    return b.build();
}

tp::MeshPtr police_wheel_mesh(float radius) {
    tp::MeshBuilder b;
    b.uv = [](vec3, vec3) { return kWhiteUv; };
    b.color = {0.06f, 0.06f, 0.07f, 1};
    b.cylinder({0, 0, 0}, radius, 0.3f, 0, 14);
    b.color = kChrome;
    b.cylinder({0, 0, 0}, radius * 0.55f, 0.32f, 0, 10);
    return b.build();
}

tp::MeshPtr light_bar_mesh(float width) {
    tp::MeshBuilder b;
    b.uv = [](vec3, vec3) { return kWhiteUv; };
    b.color = kDark;
    b.box({0, 0.03f, 0}, {width, 0.06f, 0.32f});
    for (float side : {-1.0f, 1.0f}) b.box({side * width * 0.45f, 0.0f, 0}, {0.08f, 0.04f, 0.36f});
    b.color = {0.55f, 0.06f, 0.05f, 1};
    b.box({-width * 0.25f, 0.11f, 0}, {width * 0.46f, 0.1f, 0.28f});
    b.color = {0.06f, 0.12f, 0.55f, 1};
    b.box({width * 0.25f, 0.11f, 0}, {width * 0.46f, 0.1f, 0.28f});
    return b.build();
}

namespace {

// A slab between two outlines in (z, y) at x0 and x1: a panel with its own chord and thickness at
// each end.
void panel(tp::MeshBuilder& b, float x0, float x1, vec4 root, vec4 tip) {
    // root and tip: z of the leading edge, z of the trailing edge, y of the middle, thickness
    auto corners = [](float x, vec4 e) {
        return std::array<vec3, 4>{vec3{x, e.z - e.w * 0.5f, e.x}, vec3{x, e.z + e.w * 0.5f, e.x},
                                   vec3{x, e.z + e.w * 0.5f, e.y}, vec3{x, e.z - e.w * 0.5f, e.y}};
    };
    const auto a = corners(x0, root), c = corners(x1, tip);
    const vec3 centre = (a[0] + a[2] + c[0] + c[2]) * 0.25f;
    auto out = [&](vec3 p, vec3 q, vec3 r) { return (p + q + r) / 3.0f * 2.0f - centre; };
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        b.quad(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)], c[static_cast<size_t>(j)],
               c[static_cast<size_t>(i)],
               out(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)], c[static_cast<size_t>(j)]));
    }
    b.quad(a[0], a[1], a[2], a[3], a[0] + (a[0] - c[0]));
    b.quad(c[0], c[1], c[2], c[3], c[0] + (c[0] - a[0]));
}

}  // namespace

tp::MeshPtr wing_panel_mesh(float span, float root_chord, bool left, Color color) {
    tp::MeshBuilder b;
    b.uv = [](vec3, vec3) { return kWhiteUv; };
    b.color = v4(color);
    const float root_x = left ? span * 0.5f : -span * 0.5f;
    const float tip_chord = root_chord * 0.5f, sweep = root_chord * 0.45f;
    const float half = root_chord * 0.5f;
    panel(b, root_x, -root_x, {half, -half, 0.0f, 0.1f},
          {half - sweep, half - sweep - tip_chord, 0.05f, 0.04f});
    // A darker tip cap reads as the end of the wing.
    b.color = v4(color) * 0.6f;
    panel(b, -root_x * 0.98f, -root_x * 1.02f,
          {half - sweep + 0.02f, half - sweep - tip_chord - 0.02f, 0.05f, 0.07f},
          {half - sweep + 0.02f, half - sweep - tip_chord - 0.02f, 0.05f, 0.07f});
    return b.build();
}

tp::MeshPtr fin_panel_mesh(float height, float chord, Color color) {
    tp::MeshBuilder b;
    b.uv = [](vec3, vec3) { return kWhiteUv; };
    b.color = v4(color);
    // Built as a wing standing up: x is height here, turned by swapping axes below.
    const float h = height * 0.5f;
    const vec3 r0{0, -h, chord * 0.5f}, r1{0, -h, -chord * 0.5f}, t0{0, h, -chord * 0.1f},
        t1{0, h, -chord * 0.5f};
    const float w = 0.05f;
    const vec3 dx{w, 0, 0};
    const vec3 centre{0, 0, 0};
    b.quad(r0 + dx, r1 + dx, t1 + dx, t0 + dx, centre + vec3(1, 0, 0));
    b.quad(r0 - dx, r1 - dx, t1 - dx, t0 - dx, centre - vec3(1, 0, 0));
    b.quad(r0 - dx, r0 + dx, t0 + dx, t0 - dx, r0 + vec3(0, 0, 1));
    b.quad(r1 - dx, r1 + dx, t1 + dx, t1 - dx, r1 - vec3(0, 0, 1));
    b.quad(t0 - dx, t0 + dx, t1 + dx, t1 - dx, t0 + vec3(0, 1, 0));
    return b.build();
}

}  // namespace game

namespace game {

CivilianCar civilian_car(CivilianKind kind, Color body) {
    PoliceCarShape s;
    const Color dark{0.12f, 0.12f, 0.13f, 1};
    switch (kind) {
        case CivilianKind::Saloon:
            s = {Kind::Sedan, body, body, {1.8f, 0.6f, 4.3f}, -1.25f, 0.8f, 0.55f, 0.34f};
            break;
        case CivilianKind::Hatchback:
            s = {Kind::Sedan, body, body, {1.7f, 0.62f, 3.7f}, -1.6f, 0.55f, 0.6f, 0.32f};
            break;
        case CivilianKind::Taxi:
            s = {Kind::Sedan, body, dark, {1.8f, 0.6f, 4.4f}, -1.25f, 0.8f, 0.55f, 0.34f};
            break;
        case CivilianKind::Van:
            s = {Kind::Van, body, body, {2.0f, 1.0f, 4.9f}, -2.35f, 1.4f, 0.95f, 0.38f};
            break;
        case CivilianKind::Bus:
            s = {Kind::Van, body, body, {2.5f, 1.0f, 10.5f}, -5.0f, 4.6f, 1.35f, 0.5f};
            break;
        case CivilianKind::Sports:
            s = {Kind::Muscle, body, dark, {1.95f, 0.5f, 4.5f}, -1.2f, 0.35f, 0.42f, 0.36f};
            break;
    }
    const float lift = s.wheel_radius * 0.75f;
    tp::MeshBuilder b;
    b.transform = glm::translate(glm::mat4(1.0f), vec3(0, lift, 0));
    add_lower_body(b, s);
    add_cabin(b, s);
    add_details(b, s);
    if (kind == CivilianKind::Taxi) {
        b.color = {1.6f, 1.3f, 0.3f, 1};  // the roof sign glows a little
        b.box({0, s.roof_y() + 0.14f, s.bar_z()}, {0.6f, 0.18f, 0.25f});
    }
    if (kind == CivilianKind::Bus) {
        b.color = {0.95f, 0.95f, 0.9f, 1};
        b.box({0, s.size.y * 0.45f, 0}, {s.size.x + 0.02f, 0.12f, s.size.z * 0.96f});  // a white band
    }
    b.transform = glm::mat4(1.0f);
    b.uv = [](vec3, vec3) { return kWhiteUv; };
    for (float z : {s.wheel_z(), -s.wheel_z()})
        for (float side : {-1.0f, 1.0f}) {
            b.color = {0.06f, 0.06f, 0.07f, 1};
            b.cylinder({side * (s.size.x * 0.5f - 0.12f), s.wheel_radius, z}, s.wheel_radius, 0.26f, 0, 10);
            b.color = kChrome;
            b.cylinder({side * (s.size.x * 0.5f - 0.1f), s.wheel_radius, z}, s.wheel_radius * 0.5f, 0.27f, 0,
                       8);
        }
    return {b.build(), {s.size.x, lift + s.roof_y(), s.size.z}};
}

}  // namespace game
