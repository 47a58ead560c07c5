// The city map: draws the gameplay city's plan from above into a PNG, one pixel for `scale`
// metres: sea and river, the districts' ground, the streets from the road graph (the highway in
// orange, bridges darker), buildings, homes, containers, the park's hills and paths, landmarks,
// rings (circles), landing pads, respawn points (red), the start (white) and the ramps.
// Usage: tarpeth_city_map OUT.png [SEED] [METRES_PER_PIXEL]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "city/CityPlan.h"

namespace {

using glm::vec2;
using glm::vec3;

// A square RGB canvas with the world's origin in its middle. The shapes take metres, convert
// through pixel() and write through put(), which clips, so they may run over the edge. Nothing is
// blended: a later shape replaces what lies under it.
struct Picture {
    int size = 0;
    float scale = 1.0f, half = 0.0f;  // metres a pixel; metres from the middle to an edge
    // Three bytes a pixel, rows from the top down, black at first. It must stay declared after
    // size, because members are initialised in declaration order and its length is computed from
    // size.
    std::vector<unsigned char> rgb;

    Picture(float half_metres, float metres_per_pixel)
        : size(static_cast<int>(2 * half_metres / metres_per_pixel)),
          scale(metres_per_pixel),
          half(half_metres),
          rgb(static_cast<size_t>(size) * static_cast<size_t>(size) * 3, 0) {}
    // North up: z grows towards the top of the picture.
    vec2 pixel(vec2 xz) const { return {(xz.x + half) / scale, (half - xz.y) / scale}; }
    // Drops pixels outside the picture. Colours are clamped before the conversion to bytes, since
    // shading can push a channel above 1.
    void put(int x, int y, vec3 c) {
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        unsigned char* p =
            &rgb[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 3];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
    }
    // A rectangle in metres, centred.
    void rect(vec2 centre, vec2 extent, vec3 c) {
        // pixel() turns z over, so a.y is the larger one here and the loops need min and max. Both
        // ends are included: 20 m at 1 m a pixel, from 90 to 110, fills 21 columns, and a shape
        // thinner than a pixel still gets one.
        const vec2 a = pixel(centre - extent * 0.5f), b = pixel(centre + extent * 0.5f);
        for (int y = static_cast<int>(std::floor(std::min(a.y, b.y)));
             y <= static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::floor(std::min(a.x, b.x)));
                 x <= static_cast<int>(std::max(a.x, b.x)); ++x)
                put(x, y, c);
    }
    // A thick line in metres.
    void line(vec2 from, vec2 to, float width, vec3 c) {
        const float len = glm::distance(from, to);
        // Discs stamped about half a pixel apart leave no gaps: 10 m at 1 m a pixel takes 20
        // steps, so 21 discs. At least one step avoids dividing by zero when both ends coincide.
        // The round ends also close the corners between joined segments.
        const int steps = std::max(1, static_cast<int>(len / (scale * 0.5f)));
        for (int i = 0; i <= steps; ++i) {
            const vec2 at = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps));
            disc(at, width * 0.5f, c);
        }
    }
    void disc(vec2 centre, float radius, vec3 c) {
        const vec2 p = pixel(centre);
        // The floor of half a pixel keeps thin lines from slipping between pixels: a 4 m path at 8
        // m a pixel would have a radius of 0.25.
        const float r = std::max(0.5f, radius / scale);
        for (int y = static_cast<int>(p.y - r); y <= static_cast<int>(p.y + r); ++y)
            for (int x = static_cast<int>(p.x - r); x <= static_cast<int>(p.x + r); ++x)
                if ((static_cast<float>(x) - p.x) * (static_cast<float>(x) - p.x) +
                        (static_cast<float>(y) - p.y) * (static_cast<float>(y) - p.y) <=
                    r * r)
                    put(x, y, c);
    }
    void ring(vec2 centre, float radius, float width, vec3 c) {
        // The angle step moves half a pixel along the arc; a 14 m ring at 1 m a pixel takes 1/28
        // radian, about 176 discs. The radius must be positive and runs to the middle of the
        // stroke.
        for (float a = 0; a < 6.2832f; a += scale / radius * 0.5f)
            disc(centre + radius * vec2{std::cos(a), std::sin(a)}, width * 0.5f, c);
    }
};

vec3 district_colour(game::District d) {
    switch (d) {
        case game::District::Centre:
            return {0.74f, 0.72f, 0.68f};
        case game::District::Downtown:
            return {0.62f, 0.66f, 0.74f};
        case game::District::Midtown:
            return {0.72f, 0.68f, 0.62f};
        case game::District::Homes:
            return {0.55f, 0.72f, 0.46f};
        case game::District::Harbour:
            return {0.6f, 0.6f, 0.58f};
        case game::District::Park:
            return {0.36f, 0.6f, 0.3f};
        case game::District::Stadium:
            return {0.66f, 0.64f, 0.6f};
        // Any other district gets the same blue as the river.
        default:
            return {0.15f, 0.38f, 0.62f};
    }
}

vec3 colour(tp::Color c) {
    return {c.r, c.g, c.b};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUT.png [SEED] [METRES_PER_PIXEL]\n", argv[0]);
        return 2;
    }
    // Text without leading digits reads as seed 0, not as the default.
    const uint32_t seed =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : game::kCitySeed;
    // The clamp also turns 0 or unreadable text into 0.25, which keeps the divisions by scale
    // valid.
    const float scale = argc > 3 ? std::clamp(std::strtof(argv[3], nullptr), 0.25f, 8.0f) : 1.0f;
    const game::CityPlan p = game::plan_city(seed);
    // The extra 60 m leave a margin of sea around the land.
    Picture pic(game::CityPlan::kLandHalf + 60.0f, scale);
    // From here the order of drawing matters: ground first, then streets, buildings and markers,
    // each covering what came before.
    const float land = game::CityPlan::kLandHalf;
    // Sea, land, river.
    pic.rect({0, 0}, vec2(2 * pic.half), {0.12f, 0.33f, 0.55f});
    pic.rect({0, 0}, vec2(2 * land), {0.42f, 0.6f, 0.34f});
    pic.rect({0, (p.river_south + p.river_north) / 2}, {2 * land, p.river_north - p.river_south},
             {0.15f, 0.38f, 0.62f});
    // The districts' blocks, the park's hills shaded and its paths.
    for (const auto& b : p.blocks)
        pic.rect(b.centre, vec2(game::CityPlan::kBlock), district_colour(b.district));
    // One sample a pixel, drawn after the blocks so that the shaded hills replace the park's flat
    // colour.
    for (float z = p.park_lo.y; z < p.park_hi.y; z += scale)
        for (float x = p.park_lo.x; x < p.park_hi.x; x += scale) {
            const float h = p.ground_height({x, z});
            // Higher ground is brighter: the factor is 0.85 at height 0 and 1.25 at 10 m.
            pic.rect({x, z}, vec2(scale), district_colour(game::District::Park) * (0.85f + h * 0.04f));
        }
    // Comparing k + 1 with the size skips empty and single-point paths; size() - 1 would wrap
    // around on an empty one.
    for (const auto& path : p.paths)
        for (size_t k = 0; k + 1 < path.size(); ++k)
            pic.line(path[k], path[k + 1], 4.0f, {0.85f, 0.78f, 0.6f});
    // Streets from the road graph.
    for (const auto& e : p.roads.edges)
        for (size_t k = 0; k + 1 < e.points.size(); ++k)
            pic.line(e.points[k], e.points[k + 1], e.width,
                     e.highway  ? vec3{0.93f, 0.6f, 0.2f}
                     : e.bridge ? vec3{0.25f, 0.25f, 0.27f}
                                : vec3{0.35f, 0.35f, 0.38f});
    // What stands on the blocks.
    for (const auto& b : p.buildings)
        pic.rect({b.centre.x, b.centre.z}, {b.size.x, b.size.z},
                 colour(b.color) * (0.55f + std::min(b.size.y, 150.0f) / 300.0f));
    // Houses show their roof colour unshaded, while the buildings above brighten with height: a
    // factor of 0.65 at 30 m, levelling off at 1.05 from 150 m.
    for (const auto& h : p.houses)
        pic.rect({h.centre.x, h.centre.z}, {h.size.x, h.size.z}, colour(h.roof_color));
    for (const auto& b : p.boxes) pic.rect({b.centre.x, b.centre.z}, {b.size.x, b.size.z}, colour(b.color));
    // The strip is shifted along z, so it reaches from 10 m behind the crane's position to 30 m
    // ahead of it.
    for (const auto& c : p.cranes)
        pic.rect({c.position.x, c.position.z + 10.0f}, {2.0f, 40.0f}, {0.95f, 0.72f, 0.1f});
    for (const auto& l : p.landmarks) {
        const vec2 at{l.at.x, l.at.z};
        if (l.kind == game::CityPlan::LandmarkKind::Stadium) {
            // Only the z size counts: 100 m gives a grey disc of 50 m radius, then a green one of
            // 32 m over it.
            pic.disc(at, l.size.z * 0.5f, {0.85f, 0.85f, 0.85f});
            pic.disc(at, l.size.z * 0.32f, {0.3f, 0.62f, 0.28f});
        } else {
            pic.disc(at, 10.0f, {0.95f, 0.95f, 0.95f});
            pic.disc(at, 5.0f, {0.85f, 0.18f, 0.14f});
        }
    }
    for (const auto& r : p.ramps) pic.disc({r.foot.x, r.foot.z}, 5.0f, {0.95f, 0.5f, 0.08f});
    // Goals and places.
    for (const auto& c : p.coins) pic.disc({c.x, c.z}, 2.5f, {1.0f, 0.82f, 0.15f});
    for (const auto& r : p.rings) pic.ring({r.position.x, r.position.z}, 14.0f, 3.0f, {1.0f, 0.55f, 0.1f});
    for (const auto& pad : p.landing_pads) pic.ring({pad.x, pad.z}, 8.0f, 2.0f, {1.0f, 1.0f, 0.2f});
    for (const auto& r : p.respawn_points) pic.disc({r.position.x, r.position.z}, 12.0f, {0.9f, 0.1f, 0.1f});
    // Drawn last and smaller than a respawn point, so a start on the same spot shows as white with
    // a 2 m red rim.
    pic.disc({p.start.position.x, p.start.position.z}, 10.0f, {1.0f, 1.0f, 1.0f});
    // The last argument is the bytes in a row, without padding. A result of 0 means failure,
    // reported with exit code 1; wrong usage gives 2.
    if (!stbi_write_png(argv[1], pic.size, pic.size, 3, pic.rgb.data(), pic.size * 3)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d px, %.2f m a pixel, seed %u\n", argv[1], pic.size, pic.size,
                static_cast<double>(scale), seed);
    return 0;
}
