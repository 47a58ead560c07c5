#include "scenes/City.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Rendering.h"
#include "scenes/CityLooks.h"
#include "vehicles/MovingWaterSingleton.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using tp::Color;
using tp::GameObject;

constexpr float kRoadLift = 0.02f;  // road paint above the ground slab, so it draws on top
constexpr Color kAsphalt{0.27f, 0.27f, 0.29f, 1};
constexpr float kPropsDistance = 110.0f;      // metres: street furniture is not drawn further away
constexpr float kRoofUnitsDistance = 150.0f;  // metres: boxes on the roofs
constexpr float kCoinDistance = 130.0f;       // metres: coins further away are a speck under the fog
constexpr float kCoinDetailDistance = 35.0f;  // metres: further away a coin is a plain disc
// Thin things seen edge on: further away they are thinner than a pixel and mostly fog.
constexpr float kPaintDistance = 220.0f;      // lane lines and crossings
constexpr float kRailingDistance = 260.0f;    // the bridges' railings
constexpr float kGroundTriggerHeight = 1.6f;  // a car on the road overlaps it, one in the air not

// A static solid box: the drawn box and its collider.
GameObject& solid_box(tp::Scene& scene, GameObject* parent, std::string name, vec3 centre, vec3 size,
                      Color color) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.transform().local_position = centre;
    add_mesh(o, tp::Mesh::box(size), color).is_static = true;
    o.add_component<tp::BoxCollider>().size = size;
    return o;
}

GameObject& trigger_box(tp::Scene& scene, GameObject* parent, std::string name, std::string tag, vec3 centre,
                        vec3 size) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.tag = std::move(tag);
    o.transform().local_position = centre;
    auto& c = o.add_component<tp::BoxCollider>();
    c.size = size;
    c.is_trigger = true;
    return o;
}

GameObject& flat(tp::Scene& scene, GameObject* parent, std::string name, vec3 centre, vec2 size,
                 Color color) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.transform().local_position = centre;
    auto& r = add_mesh(o, tp::Mesh::plane(size), color);
    r.cast_shadows = false;
    r.is_static = true;
    return o;
}

// A visual-only static mesh on an object of its own.
GameObject& dressing(tp::Scene& scene, GameObject* parent, std::string name, vec3 at, tp::MeshPtr mesh,
                     tp::TexturePtr texture = nullptr, Color color = Color::white()) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.transform().local_position = at;
    auto& r = add_mesh(o, std::move(mesh), color);
    r.material.texture = std::move(texture);
    r.is_static = true;
    return o;
}

// Spins the city's coins about the vertical and flashes their glints as their faces turn to the
// light. They all start together and turn at one rate, so one angle serves every coin: the sine and
// cosine of its half angle give both the turn and the glint's facing, cos(angle - 30 degrees), once
// a frame; a coin picked up (hidden) is passed over.
class CoinSpin : public tp::Component {
public:
    float degrees_per_second = 150.0f;

    void add(GameObject& coin, tp::LightFlare& glint) { coins_.push_back({coin, glint}); }

    void update() override {
        angle_ = std::fmod(angle_ + degrees_per_second * time().delta_time, 360.0f);
        const float half = glm::radians(angle_) * 0.5f;
        const float s = std::sin(half);
        const float c = std::cos(half);
        const glm::quat turn(c, 0.0f, s, 0.0f);
        constexpr float kCos30 = 0.8660254f;
        constexpr float kSin30 = 0.5f;
        const float facing = std::max(0.0f, (c * c - s * s) * kCos30 + 2.0f * s * c * kSin30);
        const float f8 = facing * facing * facing * facing * facing * facing * facing * facing;
        const float brightness = f8 * f8 * f8 * 1.4f;  // facing to the 24th: a short flash
        for (const Coin& coin : coins_) {
            GameObject* o = coin.object.get();
            if (!o || !o->active_in_hierarchy()) continue;
            o->transform().local_rotation = turn;
            if (tp::LightFlare* g = coin.glint.get()) g->brightness = brightness;
        }
    }

private:
    struct Coin {
        tp::Handle<GameObject> object;
        tp::Handle<tp::LightFlare> glint;
    };
    std::vector<Coin> coins_;
    float angle_ = 0.0f;
};

// A bridge railing along z, centred: posts, two rails and a striped kerb under them.
tp::MeshPtr railing_mesh(float length) {
    tp::MeshBuilder b;
    b.color = {0.85f, 0.86f, 0.88f, 1};
    const float half = length * 0.5f;
    // The posts' ends are inside the rail and the kerb.
    b.open_top = b.open_bottom = true;
    for (float z = -half + 0.5f; z <= half - 0.4f; z += 3.5f) b.box({0, 0.1f, z}, {0.12f, 0.8f, 0.12f});
    b.open_top = b.open_bottom = false;
    b.box({0, 0.47f, 0}, {0.18f, 0.08f, length});
    b.box({0, 0.12f, 0}, {0.1f, 0.06f, length});
    // The kerb: stripes of its top and two long sides; its ends meet the land.
    int k = 0;
    const float x = 0.2f, y0 = -0.5f, y1 = -0.24f;
    for (float z = -half; z < half - 0.01f; z += 2.0f, ++k) {
        b.color = k % 2 ? glm::vec4(0.92f, 0.92f, 0.9f, 1) : glm::vec4(0.8f, 0.15f, 0.12f, 1);
        const float z1 = std::min(z + 2.0f, half);
        const vec3 mid{0, (y0 + y1) * 0.5f, (z + z1) * 0.5f};
        b.quad({-x, y1, z}, {x, y1, z}, {x, y1, z1}, {-x, y1, z1}, mid + vec3{0, 1, 0});
        for (float s : {-x, x})
            b.quad({s, y0, z}, {s, y1, z}, {s, y1, z1}, {s, y0, z1}, mid + vec3{s * 4.0f, 0, 0});
    }
    return b.build();
}

// A slab of land (centred) with no top over the rectangle `hole_lo`..`hole_hi` (x, z, from its
// centre), where other layers cover it; nor a bottom.
// The top is a patchwork of fields, each a shade of the land's colour, so the open country reads
// from the air. Fields are at least kField across, longer than the renderer's patch of ground: the
// land stays one batch.
tp::MeshPtr land_mesh(vec3 size, vec2 hole_lo, vec2 hole_hi) {
    constexpr float kField = 70.0f;
    constexpr std::array<glm::vec4, 6> kShades{{{1.0f, 1.0f, 1.0f, 1},
                                                {0.84f, 0.92f, 0.82f, 1},
                                                {1.12f, 1.06f, 0.86f, 1},
                                                {1.4f, 1.18f, 0.74f, 1},
                                                {0.94f, 1.08f, 0.78f, 1},
                                                {1.22f, 1.02f, 0.8f, 1}}};
    tp::MeshBuilder b;
    const vec3 h = size * 0.5f;
    const vec2 lo = glm::clamp(hole_lo, vec2{-h.x, -h.z}, vec2{h.x, h.z});
    const vec2 hi = glm::clamp(hole_hi, vec2{-h.x, -h.z}, vec2{h.x, h.z});
    std::mt19937 shade(11u);
    auto top = [&](float x0, float z0, float x1, float z1) {
        if (x1 - x0 <= 0.01f || z1 - z0 <= 0.01f) return;
        const int nx = std::max(1, static_cast<int>((x1 - x0) / kField));
        const int nz = std::max(1, static_cast<int>((z1 - z0) / kField));
        const float dx = (x1 - x0) / static_cast<float>(nx), dz = (z1 - z0) / static_cast<float>(nz);
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k) {
                b.color = kShades[shade() % kShades.size()];
                b.decal(
                    {x0 + (static_cast<float>(i) + 0.5f) * dx, h.y, z0 + (static_cast<float>(k) + 0.5f) * dz},
                    {dx, dz});
            }
        b.color = glm::vec4(1.0f);
    };
    top(-h.x, -h.z, h.x, lo.y);
    top(-h.x, hi.y, h.x, h.z);
    top(-h.x, lo.y, lo.x, hi.y);
    top(hi.x, lo.y, h.x, hi.y);
    // The four sides, seen along the water.
    b.quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 0, -h.z - 1});
    b.quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, h.z + 1});
    b.quad({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x - 1, 0, 0});
    b.quad({h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {h.x + 1, 0, 0});
    return b.build();
}

// The sea's surface round the land (half width `land`) out to half width `sea`: none of it under the
// land, where the depth test would only throw it away. Its texture lies as on one whole plane.
tp::MeshPtr sea_mesh(float land, float sea) {
    tp::MeshBuilder b;
    b.uv = [sea](vec3 at, vec3) { return vec2{at.x / (2 * sea) + 0.5f, 0.5f - at.z / (2 * sea)}; };
    b.decal({0, 0, -(sea + land) / 2}, {2 * sea, sea - land});
    b.decal({0, 0, (sea + land) / 2}, {2 * sea, sea - land});
    b.decal({-(sea + land) / 2, 0, 0}, {sea - land, 2 * land});
    b.decal({(sea + land) / 2, 0, 0}, {sea - land, 2 * land});
    return b.build();
}

// Builders for one city-wide mesh kept in tiles: the renderer merges static meshes into patches,
// and a mesh spread over the whole city costs it scratch space for every patch it touches.
class Tiles {
public:
    static constexpr float kTile = 160.0f;

    tp::MeshBuilder& at(vec2 xz) {
        return tiles_[{static_cast<int>(std::floor(xz.x / kTile)),
                       static_cast<int>(std::floor(xz.y / kTile))}];
    }
    tp::MeshBuilder& at(vec3 p) { return at(vec2{p.x, p.z}); }
    // One static renderer a tile, children of `parent`, all named `name`.
    void build(tp::Scene& scene, GameObject& parent, const std::string& name, Color color,
               float max_distance = 0.0f, bool shadows = true) {
        for (auto& [key, b] : tiles_) {
            if (b.vertex_count() == 0) continue;
            GameObject& o = scene.create_object(name, &parent);
            auto& r = add_mesh(o, b.build(), color);
            r.is_static = true;
            r.cast_shadows = shadows;
            r.max_distance = max_distance;
        }
        tiles_.clear();
    }

private:
    std::map<std::pair<int, int>, tp::MeshBuilder> tiles_;
};

// The buildings and homes of each block, so a block's dressing looks only at its own.
struct BlockIndex {
    std::vector<std::vector<glm::vec4>> feet;  // per block: centre x, z and half sizes x, z
    explicit BlockIndex(const CityPlan& p) : feet(p.blocks.size()) {
        for (const auto& b : p.buildings)
            feet[static_cast<size_t>(b.block)].push_back(
                {b.centre.x, b.centre.z, b.size.x / 2, b.size.z / 2});
        for (const auto& h : p.houses)
            feet[static_cast<size_t>(h.block)].push_back(
                {h.centre.x, h.centre.z, h.size.x / 2, h.size.z / 2});
    }
    bool taken(size_t block, vec2 xz, float margin) const {
        return std::any_of(feet[block].begin(), feet[block].end(), [&](glm::vec4 f) {
            return std::abs(xz.x - f.x) < f.z + margin && std::abs(xz.y - f.y) < f.w + margin;
        });
    }
};

bool urban(District d) {
    return d == District::Centre || d == District::Downtown || d == District::Midtown;
}

// A block's pavement with its kerbs; homes have lawns inside, hedges between the gardens.
void add_pavement(tp::MeshBuilder& b, District d) {
    const float half = CityPlan::kBlock / 2;
    b.open_bottom = true;  // the pavement and all on it stand on the land
    b.color = d == District::Harbour ? glm::vec4(0.55f, 0.55f, 0.53f, 1) : glm::vec4(0.6f, 0.6f, 0.58f, 1);
    b.box({0, 0.08f, 0}, {CityPlan::kBlock, 0.16f, CityPlan::kBlock});
    b.color = {0.78f, 0.78f, 0.76f, 1};  // the kerb stones
    for (float s : {-1.0f, 1.0f}) {
        b.box({s * (half - 0.15f), 0.085f, 0}, {0.3f, 0.17f, CityPlan::kBlock});
        b.box({0, 0.085f, s * (half - 0.15f)}, {CityPlan::kBlock, 0.17f, 0.3f});
    }
    if (d == District::Homes) {
        b.color = {0.34f, 0.56f, 0.28f, 1};
        b.box({0, 0.17f, 0}, {CityPlan::kBlock - 5.0f, 0.02f, CityPlan::kBlock - 5.0f});
        b.color = {0.2f, 0.4f, 0.18f, 1};
        b.box({0, 0.7f, 0}, {0.6f, 1.1f, CityPlan::kBlock - 6.0f});
        b.box({0, 0.7f, 0}, {CityPlan::kBlock - 6.0f, 1.1f, 0.6f});
    }
    b.open_bottom = false;
}

// The street furniture every block of a district out of the centre shares, made once: homes a
// tree in each garden's inner corner, clear of the houses at the outer ones; town a street light
// in the middle of each side; the harbour two lights.
tp::MeshPtr shared_props(District d, std::map<District, tp::MeshPtr>& made) {
    if (auto m = made[d]) return m;
    tp::MeshBuilder b;
    const float half = CityPlan::kBlock / 2;
    if (d == District::Homes) {
        int k = 0;
        for (float lx : {-4.5f, 4.5f})
            for (float lz : {-4.5f, 4.5f})
                add_simple_tree(b, {lx, 0.16f, lz}, 5.0f + static_cast<float>(k++ % 3));
    } else {
        for (int side = 0; side < (d == District::Harbour ? 2 : 4); ++side) {
            const vec3 out = side == 0   ? vec3{1, 0, 0}
                             : side == 1 ? vec3{-1, 0, 0}
                             : side == 2 ? vec3{0, 0, 1}
                                         : vec3{0, 0, -1};
            add_street_light(b, out * (half - 0.8f) + vec3{0, 0.16f, 0}, out);
        }
    }
    auto m = b.build();
    made[d] = m;
    return m;
}

// An open lot's lawn is a little larger than its quarter of the block's middle.
constexpr float kLot = CityPlan::kBlock / 4;
constexpr float kLawnSide = kLot * 1.6f;
constexpr glm::vec4 kLawn{0.32f, 0.52f, 0.27f, 1};

// Town out of the centre: lawns in the open lots (none in the harbour's yards).
template <class Taken>
void add_open_lawns(Tiles& lawns, vec3 c, District d, const Taken& taken) {
    for (float lx : {-kLot, kLot})
        for (float lz : {-kLot, kLot}) {
            if (d == District::Harbour || taken({lx, 0, lz}, 0.0f)) continue;
            tp::MeshBuilder& l = lawns.at(c);
            l.color = kLawn;
            l.box(c + vec3{lx, 0.17f, lz}, {kLawnSide, 0.02f, kLawnSide});
        }
}

// The old centre's block n, fully furnished: street lights and trees along the kerbs (into
// props), and in its open lots a lawn (into b) with trees and benches.
template <class Taken>
void add_centre_furniture(tp::MeshBuilder& b, tp::MeshBuilder& props, int n, const Taken& taken) {
    const float half = CityPlan::kBlock / 2;
    for (int side = 0; side < 4; ++side) {
        const vec3 out = side == 0   ? vec3{1, 0, 0}
                         : side == 1 ? vec3{-1, 0, 0}
                         : side == 2 ? vec3{0, 0, 1}
                                     : vec3{0, 0, -1};
        const vec3 along{out.z, 0, out.x};
        for (float t : {-12.0f, 12.0f})
            add_street_light(props, out * (half - 0.8f) + along * t + vec3{0, 0.16f, 0}, out);
        for (float t : {-17.0f, -4.0f, 4.0f, 17.0f}) {
            const vec3 at = out * (half - 2.2f) + along * t + vec3{0, 0.16f, 0};
            if (!taken(at, 1.2f)) add_tree(props, at, 4.5f + static_cast<float>((n + side) % 3));
        }
    }
    for (float lx : {-kLot, kLot})
        for (float lz : {-kLot, kLot}) {
            if (taken({lx, 0, lz}, 0.0f)) continue;
            b.color = kLawn;
            b.box({lx, 0.17f, lz}, {kLawnSide, 0.02f, kLawnSide});
            for (const vec2 t : {vec2{-4, -3}, vec2{3, 4}, vec2{5, -5}})
                add_tree(props, {lx + t.x, 0.16f, lz + t.y}, 6.0f);
            add_bench(props, {lx, 0.16f, lz + 6.5f}, true);
            add_bench(props, {lx - 6.5f, 0.16f, lz}, false);
        }
}

// Crossings where town streets meet: at each end of a grid stretch in town.
void build_crossings(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    Tiles zebras;
    const float reach = CityPlan::kStreet / 2 + 2.2f;
    for (const auto& e : p.roads.edges) {
        if (e.highway || e.bridge || e.points.size() != 2) continue;
        const vec2 a = e.points.front(), z = e.points.back();
        if (!urban(p.district_at((a + z) * 0.5f + vec2{0.5f, 0.5f})) &&
            !urban(p.district_at((a + z) * 0.5f - vec2{0.5f, 0.5f})))
            continue;
        const vec2 dir = glm::normalize(z - a);
        for (const vec2 at : {a + dir * reach, z - dir * reach})
            add_zebra(zebras.at(at), {at.x, kRoadLift * 1.5f + 0.012f, at.y}, std::abs(dir.x) > 0.5f,
                      CityPlan::kStreet);
    }
    zebras.build(scene, root, "Crossings", Color::white(), kPaintDistance);
}

// Each block by its district: in town a pavement with kerbs, street lights and trees along its
// edges, and in its open lots grass, trees and benches; homes in gardens behind hedges; the
// harbour's yards of concrete. Then zebra crossings at the town's junctions.
void build_pavements_and_crossings(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    const BlockIndex index(p);
    std::map<District, tp::MeshPtr> shared, pavements;
    Tiles lawns;
    int n = 0;
    for (size_t k = 0; k < p.blocks.size(); ++k) {
        const CityPlan::Block& block = p.blocks[k];
        const District d = block.district;
        if (d == District::River || d == District::Park || d == District::Stadium) continue;
        const vec3 c{block.centre.x, 0.0f, block.centre.y};
        auto taken = [&](vec3 at, float margin) { return index.taken(k, {c.x + at.x, c.z + at.z}, margin); };
        const bool centre = d == District::Centre;
        tp::MeshBuilder b, props;
        if (centre) add_pavement(b, d);
        if (d != District::Homes && !centre)
            add_open_lawns(lawns, c, d, taken);
        else if (centre)
            add_centre_furniture(b, props, n, taken);
        // Out of the centre a district's blocks share one pavement (merged all the same).
        if (!centre && !pavements[d]) {
            tp::MeshBuilder shared_pavement;
            add_pavement(shared_pavement, d);
            pavements[d] = shared_pavement.build();
        }
        dressing(scene, &root, "Block" + std::to_string(n), c, centre ? b.build() : pavements[d]);
        // Street furniture is small: it is left out beyond a couple of blocks. Out of the centre
        // every block of a district has the same, one mesh drawn at each (not merged: the
        // renderer keeps one copy of it, and draws only the few blocks near).
        GameObject& o = scene.create_object("BlockProps" + std::to_string(n++), &root);
        o.transform().local_position = c;
        auto& r = add_mesh(o, centre ? props.build() : shared_props(d, shared), Color::white());
        r.is_static = centre;
        r.max_distance = kPropsDistance;
    }
    lawns.build(scene, root, "Lawns", Color::white());
    build_crossings(scene, root, p);
}

// How far a point is from a closed line.
float off_loop(const std::vector<vec2>& loop, vec2 at) {
    float best = 1e9f;
    for (size_t k = 0; k < loop.size(); ++k) {
        const vec2 a = loop[k], ab = loop[(k + 1) % loop.size()] - a;
        const float t = std::clamp(glm::dot(at - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, glm::distance(a + ab * t, at));
    }
    return best;
}

// The streets, drawn from the road graph: the grid's straight stretches each to the middle of its
// junctions (the east-west ones a little higher, over the north-south ones they cross), the
// highway and its slip roads along their curves, each with its lines. Surfaces in one mesh and paint
// in another: the renderer cuts both into its patches.
void build_streets(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    Tiles surface, paint;
    for (const auto& e : p.roads.edges) {
        const vec2 a = e.points.front(), z = e.points.back();
        if (!e.highway && e.points.size() == 2) {
            const bool along_z = std::abs(z.x - a.x) < 0.1f;
            const float length = glm::distance(a, z);
            const float lift = along_z ? kRoadLift : kRoadLift * 1.5f;
            const vec3 mid{(a.x + z.x) / 2, lift, (a.y + z.y) / 2};
            surface.at(mid).decal(
                mid, along_z ? vec2{e.width, length + e.width} : vec2{length + e.width, e.width});
            add_road_markings(paint.at(mid), mid, length + e.width, e.width, along_z,
                              {-length / 2, length / 2});
            continue;
        }
        const float lift = e.lanes_each_way > 1 ? kRoadLift : kRoadLift * 1.25f;
        tp::MeshBuilder& lines = paint.at((a + z) * 0.5f);
        add_strip(surface.at((a + z) * 0.5f), e.points, lift, 0.0f, e.width);
        // A slip road's lines stop where it meets the highway, whose own lines run on.
        std::vector<vec2> painted = e.points;
        if (e.lanes_each_way == 1)
            while (painted.size() > 2 &&
                   off_loop(p.highway_loop, painted.back()) < CityPlan::kHighwayWidth / 2 + 1.0f)
                painted.pop_back();
        lines.color = {0.9f, 0.9f, 0.86f, 1};
        for (float s : {-1.0f, 1.0f})
            add_strip(lines, painted, lift + 0.008f, s * (e.width / 2 - 0.7f), 0.22f);
        lines.color = {0.95f, 0.78f, 0.2f, 1};
        if (e.lanes_each_way > 1) {
            for (float s : {-0.25f, 0.25f}) add_strip(lines, painted, lift + 0.008f, s, 0.18f);
            lines.color = {0.9f, 0.9f, 0.86f, 1};
            for (float s : {-1.0f, 1.0f})
                add_strip(lines, painted, lift + 0.008f, s * e.width / 4, 0.18f, 4.0f);
        } else {
            add_strip(lines, painted, lift + 0.008f, 0.0f, 0.18f, 4.0f);
        }
        lines.color = glm::vec4(1.0f);
    }
    GameObject& streets = scene.create_object("Streets", &root);
    surface.build(scene, streets, "Street", kAsphalt, 0.0f, false);
    paint.build(scene, streets, "Markings", Color::white(), kPaintDistance, false);
}

// The park: one ground mesh over its hills, grass with the footpaths in its colours, as the
// collider too; trees on it off the paths, and a ground trigger over it to touch down on.
void build_park(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    constexpr float kCell = 8.0f;
    const vec2 lo = p.park_lo, hi = p.park_hi;
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / kCell)),
              nz = static_cast<int>(std::ceil((hi.y - lo.y) / kCell));
    auto path_distance = [&](vec2 at) {
        float best = 1e9f;
        for (const auto& path : p.paths)
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const vec2 ab = path[k + 1] - path[k];
                const float t = std::clamp(glm::dot(at - path[k], ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                best = std::min(best, glm::distance(path[k] + ab * t, at));
            }
        return best;
    };
    auto point = [&](int i, int k) {
        const vec2 at{std::min(hi.x, lo.x + kCell * static_cast<float>(i)),
                      std::min(hi.y, lo.y + kCell * static_cast<float>(k))};
        return vec3{at.x, p.ground_height(at) + 0.05f, at.y};
    };
    tp::MeshBuilder b;
    Tiles trees;
    std::mt19937 rng(p.seed + 77u);
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            const vec3 a = point(i, k), c = point(i + 1, k), d = point(i + 1, k + 1), e = point(i, k + 1);
            const vec3 mid = (a + d) * 0.5f;
            // Lighter up the hills, so they read from above.
            const float shade =
                0.8f + 0.06f * static_cast<float>((i * 7 + k * 13) % 5) / 4.0f + (mid.y - 0.05f) * 0.035f;
            b.color = path_distance({mid.x, mid.z}) < 2.6f
                          ? glm::vec4(0.8f, 0.72f, 0.55f, 1)
                          : glm::vec4(0.3f * shade, 0.56f * shade, 0.26f * shade, 1);
            b.quad(a, c, d, e, mid + vec3{0, 10, 0});
            if (rng() % 5 == 0 && path_distance({mid.x, mid.z}) > 6.0f)
                add_simple_tree(trees.at(mid), mid - vec3{0, 0.1f, 0}, 5.0f + static_cast<float>(rng() % 5));
        }
    tp::MeshPtr ground = b.build();
    GameObject& park = scene.create_object("Park", &root);
    add_mesh(park, ground, Color::white()).is_static = true;
    park.get_component<tp::MeshRenderer>()->cast_shadows = false;
    auto& c = park.add_component<tp::MeshCollider>();
    for (const auto& v : ground->vertices) c.vertices.push_back(v.position);
    c.indices = ground->indices;
    trees.build(scene, park, "ParkTrees", Color::white());
    float top = 0.0f;  // the highest hill top
    for (const auto& v : ground->vertices) top = std::max(top, v.position.y);
    const vec2 mid = (lo + hi) * 0.5f;
    trigger_box(scene, &park, "ParkGround", "Ground", {mid.x, (top + kGroundTriggerHeight) / 2, mid.y},
                {hi.x - lo.x, top + kGroundTriggerHeight, hi.y - lo.y});
}

}  // namespace

tp::MeshRenderer& add_mesh(tp::GameObject& o, tp::MeshPtr mesh, tp::Color color, float emission) {
    auto& r = o.add_component<tp::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    r.material.emission = emission;
    return r;
}

namespace {

// Metres. A fall into the water is caught by a respawn zone whose centre lies kRespawnDrop under
// the surface, kRespawnHeight tall.
constexpr float kRespawnDrop = 3.0f, kRespawnHeight = 5.0f;
// A bridge's deck, kBridgeDeck thick with its top at the road's, is kBridgeOverhang wider than its
// road and longer than the river is wide; its rails stand kRailOut outside the road.
constexpr float kBridgeOverhang = 2.0f, kBridgeDeck = 0.8f, kRailOut = 0.7f;

// The river: a channel bed, the water surface and its respawn zone, and the bridges over it.
void build_river(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    const float land = CityPlan::kLandHalf;
    const float width = p.river_north - p.river_south;
    const float mid = (p.river_north + p.river_south) / 2;
    solid_box(scene, &root, "RiverBed", {0, -12.0f, mid}, {2 * land, 4.0f, width}, {0.35f, 0.30f, 0.22f, 1});
    GameObject& water = flat(scene, &root, "River", {0, CityPlan::kWaterLevel, mid}, {2 * land, width},
                             {0.15f, 0.38f, 0.62f, 0.9f});
    water.get_component<tp::MeshRenderer>()->material.texture_scale = {72.0f, 2.0f};
    water.get_component<tp::MeshRenderer>()->material.texture = tp::textures::ripples();
    water.get_component<tp::MeshRenderer>()->is_static = false;  // its texture scrolls
    water.add_component<MovingWaterSingleton>().m_SelfMaterial =
        &water.get_component<tp::MeshRenderer>()->material;
    trigger_box(scene, &root, "RiverRespawn", "Respawn", {0, CityPlan::kWaterLevel - kRespawnDrop, mid},
                {2 * land, kRespawnHeight, width});
    for (const auto& e : p.roads.edges) {
        if (!e.bridge) continue;
        const float x = e.points.front().x;
        solid_box(scene, &root, "Bridge", {x, -kBridgeDeck / 2, mid},
                  {e.width + kBridgeOverhang, kBridgeDeck, width + kBridgeOverhang}, kAsphalt);
        for (float side : {-1.0f, 1.0f}) {
            GameObject& rail =
                solid_box(scene, &root, "BridgeRail", {x + side * (e.width / 2 + kRailOut), 0.5f, mid},
                          {0.4f, 1.0f, width}, {0.8f, 0.8f, 0.75f, 1});
            auto* look = rail.get_component<tp::MeshRenderer>();
            look->mesh = railing_mesh(width);
            look->material.color = Color::white();
            look->max_distance = kRailingDistance;
        }
    }
}

// The harbour: sea all round the land, with its respawn zone under the surface.
void build_sea(tp::Scene& scene, GameObject& root) {
    const float land = CityPlan::kLandHalf;
    GameObject& sea = flat(scene, &root, "Sea", {0, CityPlan::kWaterLevel, 0},
                           {2 * CityPlan::kSeaHalf, 2 * CityPlan::kSeaHalf}, {0.12f, 0.33f, 0.55f, 1});
    sea.get_component<tp::MeshRenderer>()->mesh = sea_mesh(land, CityPlan::kSeaHalf);
    sea.get_component<tp::MeshRenderer>()->material.texture = tp::textures::ripples();
    sea.get_component<tp::MeshRenderer>()->is_static = false;  // its texture scrolls
    sea.get_component<tp::MeshRenderer>()->material.texture_scale = {120.0f, 120.0f};
    sea.add_component<MovingWaterSingleton>().m_SelfMaterial =
        &sea.get_component<tp::MeshRenderer>()->material;
    const float ring = CityPlan::kSeaHalf - land;
    for (int k = 0; k < 4; ++k) {
        const bool along_x = k < 2;
        const float sign = (k % 2 == 0) ? -1.0f : 1.0f;
        const vec3 centre = along_x ? vec3{0, CityPlan::kWaterLevel - kRespawnDrop, sign * (land + ring / 2)}
                                    : vec3{sign * (land + ring / 2), CityPlan::kWaterLevel - kRespawnDrop, 0};
        const vec3 size = along_x ? vec3{2 * CityPlan::kSeaHalf, kRespawnHeight, ring}
                                  : vec3{ring, kRespawnHeight, 2 * land};
        trigger_box(scene, &root, "SeaRespawn", "Respawn", centre, size);
    }
}

}  // namespace

void build_ground_and_water(tp::Scene& scene, const CityPlan& p) {
    GameObject& root = scene.create_object("City");
    const float land = CityPlan::kLandHalf;
    const float slab = 4.0f;  // thickness of the land slabs
    const Color grass{0.36f, 0.55f, 0.30f, 1};
    // Land south and north of the river: solid slabs whose top is the road surface (y = 0).
    const float south_len = p.river_south + land;
    const float north_len = land - p.river_north;
    // The streets and pavements cover the land inside the city: its top is drawn only round it.
    const vec2 city_lo{p.street_x.front() - CityPlan::kStreet / 2,
                       p.street_z.front() - CityPlan::kStreet / 2};
    const vec2 city_hi{p.street_x.back() + CityPlan::kStreet / 2, p.street_z.back() + CityPlan::kStreet / 2};
    for (const bool south : {true, false}) {
        const vec3 centre{0, -slab / 2, south ? -land + south_len / 2 : p.river_north + north_len / 2};
        const vec3 size{2 * land, slab, south ? south_len : north_len};
        GameObject& g = solid_box(scene, &root, south ? "GroundSouth" : "GroundNorth", centre, size, grass);
        g.get_component<tp::MeshRenderer>()->mesh =
            land_mesh(size, city_lo - vec2{centre.x, centre.z}, city_hi - vec2{centre.x, centre.z});
    }
    // One ground trigger over all the land and bridges: entering it is touching down.
    trigger_box(scene, &root, "GroundTrigger", "Ground", {0, kGroundTriggerHeight / 2 - 0.3f, 0},
                {2 * land, kGroundTriggerHeight + 0.6f, 2 * land});

    build_streets(scene, root, p);
    build_pavements_and_crossings(scene, root, p);
    build_river(scene, root, p);
    build_sea(scene, root);
}

void build_buildings(tp::Scene& scene, const CityPlan& p) {
    GameObject& root = scene.create_object("Buildings");
    std::array<tp::TexturePtr, kFacadeStyles> facades;
    for (int i = 0; i < kFacadeStyles; ++i) facades[static_cast<size_t>(i)] = facade_texture(i);
    const tp::TexturePtr shops = shopfront_texture();
    int n = 0;
    for (const auto& b : p.buildings) {
        const unsigned seed = p.seed * 7919u + static_cast<unsigned>(n) * 104729u;
        GameObject& o = scene.create_object("Building" + std::to_string(n++), &root);
        o.transform().local_position = {b.centre.x, b.size.y / 2, b.centre.z};
        o.add_component<tp::BoxCollider>().size = b.size;
        // Tall ones are offices of glass; the rest take a style by their number. Most have shops.
        const int style = b.size.y > 34.0f ? 2
                          : static_cast<int>(seed % 7u) % kFacadeStyles == 2
                              ? 0
                              : static_cast<int>(seed % 7u) % kFacadeStyles;
        const bool with_shops = seed % 5u != 0u;
        const vec3 foot{0, -b.size.y / 2, 0};
        dressing(scene, &o, "Facade", foot, facade_mesh(b.size, with_shops),
                 facades[static_cast<size_t>(style)], b.color);
        // Walls, shop fronts and roof close the body: what stands wholly behind it is not drawn.
        auto& body = o.add_component<tp::Occluder>();
        body.size = b.size;
        if (with_shops) dressing(scene, &o, "Shops", foot, shops_mesh(b.size), shops);
        dressing(scene, &o, "Roof", {0, b.size.y / 2, 0}, roof_mesh(b.size, b.color));
        dressing(scene, &o, "RoofUnits", {0, b.size.y / 2, 0}, roof_units_mesh(b.size, seed))
            .get_component<tp::MeshRenderer>()
            ->max_distance = kRoofUnitsDistance;
    }
}

void build_coins_and_ramps(tp::Scene& scene, const CityPlan& p) {
    GameObject& coins = scene.create_object("Coins");
    auto& spin = coins.add_component<CoinSpin>();
    auto coin = coin_mesh(0.7f, 0.18f);
    auto far_coin = far_coin_mesh(0.7f, 0.18f);
    int n = 0;
    for (const vec3& c : p.coins) {
        GameObject& o = scene.create_object("Coin" + std::to_string(n++), &coins);
        o.tag = "Coin";
        o.transform().local_position = c;
        auto& look = add_mesh(o, coin, Color::white(), 0.3f);
        look.max_distance = kCoinDistance;
        look.far_mesh = far_coin;
        look.far_from = kCoinDetailDistance;
        GameObject& glint = o.add_child("Glint");
        glint.transform().local_position = {0.35f, 0.35f, 0.2f};
        auto& flare = glint.add_component<tp::LightFlare>();
        flare.color = {1.0f, 0.97f, 0.85f, 1};
        flare.size = 0.7f;
        flare.brightness = 0.0f;
        spin.add(o, flare);
        auto& t = o.add_component<tp::SphereCollider>();
        t.radius = 1.3f;
        t.is_trigger = true;
    }
    GameObject& ramps = scene.create_object("Ramps");
    n = 0;
    for (const auto& r : p.ramps) {
        GameObject& o = scene.create_object("Ramp" + std::to_string(n++), &ramps);
        const float yaw = glm::radians(r.yaw);
        const vec3 along{std::sin(yaw), 0.0f, std::cos(yaw)};
        o.transform().local_position = r.foot + along * (r.size.z / 2) + vec3{0, r.size.y / 2, 0};
        o.transform().set_local_euler_angles({0.0f, r.yaw, 0.0f});
        auto mesh = tp::Mesh::wedge(r.size);
        add_mesh(o, ramp_mesh(r.size), Color::white()).is_static = true;
        auto& c = o.add_component<tp::MeshCollider>();
        for (const auto& v : mesh->vertices) c.vertices.push_back(v.position);
        c.indices = mesh->indices;
    }
}

namespace {

constexpr float kCraneHeight = 36.0f, kCraneFoot = 3.8f;  // metres: a crane's collider
constexpr float kPadSide = 14.0f;                         // metres: a landing pad, square

// Homes: a block's houses in one mesh, each with a collider of its own.
void build_homes(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    std::vector<std::vector<const CityPlan::House*>> by_block(p.blocks.size());
    for (const auto& h : p.houses) by_block[static_cast<size_t>(h.block)].push_back(&h);
    int n = 0;
    for (size_t k = 0; k < by_block.size(); ++k) {
        if (by_block[k].empty()) continue;
        const vec3 c{p.blocks[k].centre.x, 0.0f, p.blocks[k].centre.y};
        tp::MeshBuilder b;
        GameObject& homes = scene.create_object("Homes" + std::to_string(n++), &root);
        homes.transform().local_position = c;
        for (const CityPlan::House* h : by_block[k]) {
            add_house(b, h->centre - c + vec3{0, 0.16f, 0}, h->size, h->roof, h->ridge_along_x, h->wall,
                      h->roof_color);
            GameObject& wall = homes.add_child("House");
            wall.transform().local_position = h->centre - c + vec3{0, (h->size.y + h->roof) / 2, 0};
            wall.add_component<tp::BoxCollider>().size = {h->size.x, h->size.y + h->roof, h->size.z};
        }
        add_mesh(homes, b.build(), Color::white()).is_static = true;
    }
}

// The harbour: containers and sheds in one mesh, the cranes in another.
void build_harbour(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    Tiles b;
    GameObject& yard = scene.create_object("Harbour", &root);
    for (const auto& box : p.boxes) {
        add_container(b.at(box.centre), box.centre + vec3{0, 0.16f, 0}, box.size, box.color);
        GameObject& solid = yard.add_child("Container");
        solid.transform().local_position = box.centre + vec3{0, box.size.y / 2, 0};
        solid.add_component<tp::BoxCollider>().size = box.size;
    }
    for (const auto& crane : p.cranes) {
        add_crane(b.at(crane.position), crane.position);
        GameObject& solid = yard.add_child("Crane");
        solid.transform().local_position = crane.position + vec3{0, kCraneHeight / 2, 0};
        solid.add_component<tp::BoxCollider>().size = {kCraneFoot, kCraneHeight, kCraneFoot};
    }
    b.build(scene, yard, "Yard", Color::white());
}

// Landmarks, seen from afar.
void build_landmarks(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    for (const auto& l : p.landmarks) {
        const char* name = l.kind == CityPlan::LandmarkKind::Tower     ? "TallTower"
                           : l.kind == CityPlan::LandmarkKind::Stadium ? "Stadium"
                                                                       : "Lighthouse";
        tp::MeshPtr mesh = l.kind == CityPlan::LandmarkKind::Tower     ? tower_mesh(l.size)
                           : l.kind == CityPlan::LandmarkKind::Stadium ? stadium_mesh(l.size)
                                                                       : lighthouse_mesh(l.size);
        GameObject& o = dressing(scene, &root, name, l.at, std::move(mesh));
        if (l.kind == CityPlan::LandmarkKind::Stadium) {
            // The plaza under it, and its wall as a ring of boxes round the bowl.
            flat(scene, &o, "Plaza", {0, 0.02f, 0}, {148.0f, 94.0f}, {0.66f, 0.64f, 0.6f, 1});
            constexpr int kSides = 24;
            for (int k = 0; k < kSides; ++k) {
                const float a = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(k) + 0.5f) / kSides;
                GameObject& wall = o.add_child("StadiumWall");
                wall.transform().local_position = {l.size.x * 0.45f * std::cos(a), l.size.y / 2,
                                                   l.size.z * 0.45f * std::sin(a)};
                wall.transform().set_local_euler_angles({0, -glm::degrees(a), 0});
                wall.add_component<tp::BoxCollider>().size = {l.size.x * 0.1f, l.size.y, l.size.x * 0.14f};
            }
        } else {
            GameObject& body = o.add_child("Body");
            body.transform().local_position = {0, l.size.y * 0.4f, 0};
            body.add_component<tp::BoxCollider>().size = {l.size.x, l.size.y * 0.8f, l.size.z};
        }
    }
}

// Goals in the air: rings to fly through and pads on the roofs to land on (they count as ground).
void build_air_goals(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    GameObject& rings = scene.create_object("Rings", &root);
    auto hoop = ring_mesh(CityPlan::kRingRadius);
    int n = 0;
    for (const auto& r : p.rings) {
        GameObject& o = rings.add_child("Ring" + std::to_string(n++));
        o.transform().local_position = r.position;
        o.transform().set_local_euler_angles({0, r.yaw, 0});
        add_mesh(o, hoop, Color::white(), 0.5f).is_static = true;
    }
    auto pad = landing_pad_mesh(kPadSide);
    n = 0;
    for (const vec3& at : p.landing_pads) {
        GameObject& o =
            dressing(scene, &root, "LandingPad" + std::to_string(n++), at - vec3{0, 0.3f, 0}, pad);
        trigger_box(scene, &o, "PadGround", "Ground", {0, kGroundTriggerHeight / 2, 0},
                    {kPadSide, kGroundTriggerHeight + 0.6f, kPadSide});
    }
}

}  // namespace

void build_districts(tp::Scene& scene, const CityPlan& p) {
    GameObject& root = scene.create_object("Districts");
    build_homes(scene, root, p);
    build_harbour(scene, root, p);
    build_park(scene, root, p);
    build_landmarks(scene, root, p);
    build_air_goals(scene, root, p);
}

}  // namespace game
