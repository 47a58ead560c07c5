#include "scenes/City.h"

#include <algorithm>
#include <array>
#include <cmath>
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
constexpr float kRoofUnitsDistance = 220.0f;  // metres: boxes on the roofs
constexpr float kCoinDistance = 130.0f;       // metres: coins further away are a speck under the fog
constexpr float kCoinDetailDistance = 35.0f;  // metres: further away a coin is a plain disc
// Thin things seen edge on: further away they are thinner than a pixel and mostly fog.
constexpr float kPaintDistance = 220.0f;    // lane lines and crossings
constexpr float kRailingDistance = 260.0f;  // the bridges' railings
constexpr float kGroundTriggerHeight = 1.6f;  // a car on the road overlaps it, one in the air not

// A static solid box: the drawn box and its collider.
GameObject& solid_box(tp::Scene& scene, GameObject* parent, std::string name, vec3 centre, vec3 size, Color color) {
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

GameObject& flat(tp::Scene& scene, GameObject* parent, std::string name, vec3 centre, vec2 size, Color color) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.transform().local_position = centre;
    auto& r = add_mesh(o, tp::Mesh::plane(size), color);
    r.cast_shadows = false;
    r.is_static = true;
    return o;
}

// A street surface with its lane markings (geometry, not a texture: an untextured pixel is the
// cheapest there is, and the road fills half the view); `along_z` for the north-south streets.
GameObject& road(tp::Scene& scene, GameObject* parent, vec3 centre, vec2 size, bool along_z,
                 const std::vector<float>& junctions = {}) {
    GameObject& o = flat(scene, parent, "Street", centre, size, kAsphalt);
    // In pieces about a block long, so the pieces a building hides are left out with it.
    const float length = along_z ? size.y : size.x;
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / CityPlan::kPitch)));
    tp::MeshBuilder surface;
    for (int i = 0; i < pieces; ++i) {
        const float mid = (static_cast<float>(i) + 0.5f) * length / static_cast<float>(pieces) - length / 2;
        const float piece = length / static_cast<float>(pieces);
        surface.decal(along_z ? vec3{0, 0, mid} : vec3{mid, 0, 0},
                      along_z ? vec2{size.x, piece} : vec2{piece, size.y});
    }
    o.get_component<tp::MeshRenderer>()->mesh = surface.build();
    GameObject& marks = o.add_child("Markings");
    auto& r = add_mesh(
        marks, road_markings_mesh(along_z ? size.y : size.x, along_z ? size.x : size.y, along_z, junctions),
        Color::white());
    r.is_static = true;
    r.cast_shadows = false;
    r.max_distance = kPaintDistance;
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
                b.decal({x0 + (static_cast<float>(i) + 0.5f) * dx, h.y, z0 + (static_cast<float>(k) + 0.5f) * dz},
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

bool in_building(const CityPlan& p, vec2 xz, float margin) {
    for (const auto& b : p.buildings)
        if (std::abs(xz.x - b.centre.x) < b.size.x / 2 + margin && std::abs(xz.y - b.centre.z) < b.size.z / 2 + margin)
            return true;
    return false;
}

// Each block: a pavement with kerbs, street lights and trees along its edges, and in its open lots
// grass, trees and benches. Then zebra crossings at every junction, on the land.
void build_pavements_and_crossings(tp::Scene& scene, GameObject& root, const CityPlan& p) {
    const float half = CityPlan::kBlock / 2;
    int n = 0;
    for (size_t i = 0; i + 1 < p.street_x.size(); ++i) {
        for (size_t j = 0; j + 1 < p.street_z.size(); ++j) {
            if (static_cast<int>(j) == CityPlan::kRiverRow) continue;
            const vec3 c{p.street_x[i] + CityPlan::kPitch / 2, 0.0f, p.street_z[j] + CityPlan::kPitch / 2};
            tp::MeshBuilder b, props;
            b.open_bottom = true;  // the pavement and all on it stand on the land
            b.color = {0.6f, 0.6f, 0.58f, 1};
            b.box({0, 0.08f, 0}, {CityPlan::kBlock, 0.16f, CityPlan::kBlock});
            b.color = {0.78f, 0.78f, 0.76f, 1};  // the kerb stones
            for (float s : {-1.0f, 1.0f}) {
                b.box({s * (half - 0.15f), 0.085f, 0}, {0.3f, 0.17f, CityPlan::kBlock});
                b.box({0, 0.085f, s * (half - 0.15f)}, {CityPlan::kBlock, 0.17f, 0.3f});
            }
            for (int side = 0; side < 4; ++side) {
                const vec3 out = side == 0 ? vec3{1, 0, 0} : side == 1 ? vec3{-1, 0, 0} : side == 2 ? vec3{0, 0, 1} : vec3{0, 0, -1};
                const vec3 along{out.z, 0, out.x};
                for (float t : {-12.0f, 12.0f}) add_street_light(props, out * (half - 0.8f) + along * t + vec3{0, 0.16f, 0}, out);
                for (float t : {-17.0f, -4.0f, 4.0f, 17.0f}) {
                    const vec3 at = out * (half - 2.2f) + along * t + vec3{0, 0.16f, 0};
                    if (!in_building(p, {c.x + at.x, c.z + at.z}, 1.2f)) add_tree(props, at, 4.5f + static_cast<float>((n + side) % 3));
                }
            }
            // The open lots: a lawn with trees and benches.
            const float lot = CityPlan::kBlock / 4;
            for (float lx : {-lot, lot})
                for (float lz : {-lot, lot}) {
                    if (in_building(p, {c.x + lx, c.z + lz}, 0.0f)) continue;
                    b.color = {0.32f, 0.52f, 0.27f, 1};
                    b.box({lx, 0.17f, lz}, {lot * 1.6f, 0.02f, lot * 1.6f});
                    for (const vec2 d : {vec2{-4, -3}, vec2{3, 4}, vec2{5, -5}}) add_tree(props, {lx + d.x, 0.16f, lz + d.y}, 6.0f);
                    add_bench(props, {lx, 0.16f, lz + 6.5f}, true);
                    add_bench(props, {lx - 6.5f, 0.16f, lz}, false);
                }
            dressing(scene, &root, "Block" + std::to_string(n), c, b.build());
            // Street furniture is small: it is left out beyond a couple of blocks.
            dressing(scene, &root, "BlockProps" + std::to_string(n++), c, props.build())
                .get_component<tp::MeshRenderer>()
                ->max_distance = kPropsDistance;
        }
    }
    tp::MeshBuilder zebras;
    const float reach = CityPlan::kStreet / 2 + 2.2f;
    for (float x : p.street_x)
        for (float z : p.street_z)
            for (const vec2 d : {vec2{0, reach}, vec2{0, -reach}, vec2{reach, 0}, vec2{-reach, 0}}) {
                const vec2 at{x + d.x, z + d.y};
                if (!p.on_land(at) || std::abs(at.x) > std::abs(p.street_x.back()) + 1 ||
                    std::abs(at.y - (p.street_z.front() + p.street_z.back()) / 2) > (p.street_z.back() - p.street_z.front()) / 2 + 1)
                    continue;
                add_zebra(zebras, {at.x, kRoadLift * 1.5f + 0.012f, at.y}, d.x != 0.0f, CityPlan::kStreet);
            }
    dressing(scene, &root, "Crossings", {0, 0, 0}, zebras.build()).get_component<tp::MeshRenderer>()->max_distance =
        kPaintDistance;
}

}  // namespace

tp::MeshRenderer& add_mesh(tp::GameObject& o, tp::MeshPtr mesh, tp::Color color, float emission) {
    auto& r = o.add_component<tp::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    r.material.emission = emission;
    return r;
}

void build_ground_and_water(tp::Scene& scene, const CityPlan& p) {
    GameObject& root = scene.create_object("City");
    const float land = CityPlan::kLandHalf;
    const float slab = 4.0f;  // thickness of the land slabs
    const Color grass{0.36f, 0.55f, 0.30f, 1};
    const Color asphalt = kAsphalt;
    // Land south and north of the river: solid slabs whose top is the road surface (y = 0).
    const float south_len = p.river_south + land;
    const float north_len = land - p.river_north;
    // The streets and pavements cover the land inside the city: its top is drawn only round it.
    const vec2 city_lo{p.street_x.front() - CityPlan::kStreet / 2, p.street_z.front() - CityPlan::kStreet / 2};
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

    // Streets drawn on the land.
    const float span_x = p.street_x.back() - p.street_x.front() + CityPlan::kStreet;
    const float span_z = p.street_z.back() - p.street_z.front() + CityPlan::kStreet;
    const float mid_z = (p.street_z.back() + p.street_z.front()) / 2;
    for (size_t i = 0; i < p.street_x.size(); ++i) {
        // A north-south street is cut by the river unless it has a bridge.
        const bool bridged = std::find(p.bridge_x.begin(), p.bridge_x.end(), p.street_x[i]) != p.bridge_x.end();
        if (bridged) {
            road(scene, &root, {p.street_x[i], kRoadLift, mid_z}, {CityPlan::kStreet, span_z}, true);
        } else {
            const float s0 = p.street_z.front() - CityPlan::kStreet / 2, s1 = p.river_south;
            const float n0 = p.river_north, n1 = p.street_z.back() + CityPlan::kStreet / 2;
            road(scene, &root, {p.street_x[i], kRoadLift, (s0 + s1) / 2}, {CityPlan::kStreet, s1 - s0}, true);
            road(scene, &root, {p.street_x[i], kRoadLift, (n0 + n1) / 2}, {CityPlan::kStreet, n1 - n0}, true);
        }
    }
    for (float z : p.street_z)
        road(scene, &root, {0, kRoadLift * 1.5f, z}, {span_x, CityPlan::kStreet}, false, p.street_x);
    // The avenue runs on beyond the city to the open field's ramp.
    const auto& far_ramp = p.ramps.back();
    const float a0 = p.street_z.back(), a1 = far_ramp.foot.z + far_ramp.size.z + 40.0f;
    road(scene, &root, {far_ramp.foot.x, kRoadLift, (a0 + a1) / 2}, {CityPlan::kStreet, a1 - a0}, true);
    build_pavements_and_crossings(scene, root, p);

    // The river: a channel bed, the water surface and its respawn zone, and the bridges over it.
    const float width = p.river_north - p.river_south;
    const float mid = (p.river_north + p.river_south) / 2;
    solid_box(scene, &root, "RiverBed", {0, -12.0f, mid}, {2 * land, 4.0f, width}, {0.35f, 0.30f, 0.22f, 1});
    GameObject& water = flat(scene, &root, "River", {0, CityPlan::kWaterLevel, mid}, {2 * land, width},
                             {0.15f, 0.38f, 0.62f, 0.9f});
    water.get_component<tp::MeshRenderer>()->material.texture_scale = {40.0f, 2.0f};
    water.get_component<tp::MeshRenderer>()->material.texture = tp::textures::ripples();
    water.get_component<tp::MeshRenderer>()->is_static = false;  // its texture scrolls
    water.add_component<MovingWaterSingleton>().m_SelfMaterial = &water.get_component<tp::MeshRenderer>()->material;
    trigger_box(scene, &root, "RiverRespawn", "Respawn", {0, CityPlan::kWaterLevel - 3.0f, mid},
                {2 * land, 5.0f, width});
    for (float x : p.bridge_x) {
        solid_box(scene, &root, "Bridge", {x, -0.4f, mid}, {CityPlan::kStreet + 2.0f, 0.8f, width + 2.0f}, asphalt);
        for (float side : {-1.0f, 1.0f}) {
            GameObject& rail = solid_box(scene, &root, "BridgeRail", {x + side * (CityPlan::kStreet / 2 + 0.7f), 0.5f, mid},
                                         {0.4f, 1.0f, width}, {0.8f, 0.8f, 0.75f, 1});
            auto* look = rail.get_component<tp::MeshRenderer>();
            look->mesh = railing_mesh(width);
            look->material.color = Color::white();
            look->max_distance = kRailingDistance;
        }
    }
    // The harbour: sea all round the land, with its respawn zone under the surface.
    GameObject& sea = flat(scene, &root, "Sea", {0, CityPlan::kWaterLevel, 0},
                           {2 * CityPlan::kSeaHalf, 2 * CityPlan::kSeaHalf}, {0.12f, 0.33f, 0.55f, 1});
    sea.get_component<tp::MeshRenderer>()->mesh = sea_mesh(land, CityPlan::kSeaHalf);
    sea.get_component<tp::MeshRenderer>()->material.texture = tp::textures::ripples();
    sea.get_component<tp::MeshRenderer>()->is_static = false;  // its texture scrolls
    sea.get_component<tp::MeshRenderer>()->material.texture_scale = {60.0f, 60.0f};
    sea.add_component<MovingWaterSingleton>().m_SelfMaterial = &sea.get_component<tp::MeshRenderer>()->material;
    const float ring = CityPlan::kSeaHalf - land;
    for (int k = 0; k < 4; ++k) {
        const bool along_x = k < 2;
        const float sign = (k % 2 == 0) ? -1.0f : 1.0f;
        const vec3 centre = along_x ? vec3{0, CityPlan::kWaterLevel - 3.0f, sign * (land + ring / 2)}
                                    : vec3{sign * (land + ring / 2), CityPlan::kWaterLevel - 3.0f, 0};
        const vec3 size = along_x ? vec3{2 * CityPlan::kSeaHalf, 5.0f, ring} : vec3{ring, 5.0f, 2 * land};
        trigger_box(scene, &root, "SeaRespawn", "Respawn", centre, size);
    }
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
        const int style = b.size.y > 34.0f ? 2 : static_cast<int>(seed % 7u) % kFacadeStyles == 2 ? 0
                                                                                                : static_cast<int>(seed % 7u) % kFacadeStyles;
        const bool with_shops = seed % 5u != 0u;
        const vec3 foot{0, -b.size.y / 2, 0};
        dressing(scene, &o, "Facade", foot, facade_mesh(b.size, with_shops), facades[static_cast<size_t>(style)], b.color);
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

}  // namespace game
