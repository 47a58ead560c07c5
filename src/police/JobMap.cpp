/*
 * Paints a heading-up picture of the streets, traffic and job target round the car into one
 * texture, which the HUD widget shares. update() counts time and calls draw() at intervals; draw()
 * makes the texture if start() has not, copies in a prepared ground, then lays streets, cars,
 * target and player over it, later layers covering earlier ones. Streets come from a grid that
 * sort_streets() fills when draw() meets a different network, so a drawing looks up only the
 * squares near the car.
 */
#include "police/JobMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "police/Jobs.h"
#include "police/Traffic.h"

namespace game {

namespace {

using glm::vec2;

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr float kSquare = 50.0f;  // metres, the squares the streets are sorted into

const Rgba kGround{22, 30, 40, 200}, kRoad{120, 128, 140, 235}, kCar{190, 190, 195, 255},
    kTarget{255, 210, 40, 255}, kPlayer{255, 255, 255, 255}, kRim{235, 235, 240, 255};

// Rounding can put the root of t on either side of the limit, so t moves one float at a time: down
// while its root is too big, then up while the next float's root still fits.
float largest_square_within(float limit) {
    float t = limit * limit;
    while (std::sqrt(t) > limit) t = std::nextafter(t, 0.0f);
    while (std::sqrt(std::nextafter(t, limit * limit * 2.0f)) <= limit)
        t = std::nextafter(t, limit * limit * 2.0f);
    return t;
}

}  // namespace

void JobMap::start() {
    texture_ = std::make_shared<tp::Texture>();
    texture_->width = texture_->height = kSize;
    texture_->rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    if (map) map->texture = texture_;
}

// Each stretch is listed in the squares its bounding box touches, so a diagonal one also lands in
// squares it never crosses; that costs a lookup but loses no street.
void JobMap::sort_streets() {
    streets_of_ = traffic->network.get();
    stretches_.clear();
    vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& e : traffic->network->graph().edges)
        for (size_t i = 0; i + 1 < e.points.size(); ++i) {
            stretches_.push_back({e.points[i], e.points[i + 1]});
            lo = glm::min(lo, glm::min(e.points[i], e.points[i + 1]));
            hi = glm::max(hi, glm::max(e.points[i], e.points[i + 1]));
        }
    // With no stretches, lo and hi still hold the float extremes, whose difference no int can
    // hold; zeros give one empty square.
    if (stretches_.empty()) lo = hi = vec2(0.0f);
    origin_ = lo;
    // The +1 covers the remainder: streets 120 m across need 3 squares, numbered 0 to 2.
    across_ = static_cast<int>((hi.x - lo.x) / kSquare) + 1;
    down_ = static_cast<int>((hi.y - lo.y) / kSquare) + 1;
    squares_.assign(static_cast<size_t>(across_ * down_), {});
    for (uint32_t i = 0; i < stretches_.size(); ++i) {
        const vec2 a = glm::min(stretches_[i].a, stretches_[i].b) - origin_,
                   b = glm::max(stretches_[i].a, stretches_[i].b) - origin_;
        const int x0 = std::clamp(static_cast<int>(a.x / kSquare), 0, across_ - 1),
                  x1 = std::clamp(static_cast<int>(b.x / kSquare), 0, across_ - 1);
        const int y0 = std::clamp(static_cast<int>(a.y / kSquare), 0, down_ - 1),
                  y1 = std::clamp(static_cast<int>(b.y / kSquare), 0, down_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) squares_[static_cast<size_t>(y * across_ + x)].push_back(i);
    }
    // Stamp 0 means not drawn yet: draw() raises drawing_ before it compares.
    drawn_.assign(stretches_.size(), 0);
    drawing_ = 0;
}

void JobMap::draw(vec2 at, vec2 forward) {
    if (!texture_) start();
    auto& px = texture_->rgba;
    const float c = kSize * 0.5f, rim = c - 1.5f, scale = rim / kRadius;
    // A car pointing straight up or down has no heading on the map, so +z is taken as ahead.
    const vec2 f = glm::length(forward) > 1e-4f ? glm::normalize(forward) : vec2(0, 1);
    const vec2 r{f.y, -f.x};
    // Rows grow downwards, so the distance ahead is subtracted. The scale is 62.5 / 220, about
    // 0.284 pixels per metre: a point 100 m ahead lands about 28 pixels above the centre.
    auto to_px = [&](vec2 p) {
        const vec2 d = p - at;
        return vec2(c + glm::dot(d, r) * scale, c - glm::dot(d, f) * scale);
    };
    // Within rim - 1 of the centre, tested on the squared distance against the largest square
    // whose root is within it: the same answer as comparing the root.
    static const float inside2 = largest_square_within(rim - 1.0f);
    auto inside = [&](vec2 q) {
        const vec2 v = vec2(c) - q;
        return glm::dot(v, v) <= inside2;
    };
    auto put = [&](int x, int y, Rgba k) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        uint8_t* p = &px[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
        p[0] = k.r;
        p[1] = k.g;
        p[2] = k.b;
        p[3] = k.a;
    };
    // half = 1 gives a block of 3 by 3 pixels. Each is tested by itself, so a dot at the edge is
    // cut by the circle.
    auto dot = [&](vec2 q, int half, Rgba k) {
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x) {
                const vec2 s = q + vec2(x, y);
                if (inside(s)) put(static_cast<int>(s.x), static_cast<int>(s.y), k);
            }
    };
    // The round ground and its rim, made once.
    if (ground_.empty()) {
        ground_.assign(px.size(), 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Measured from pixel centres: ground up to 61.5 pixels, rim up to 63, transparent
                // beyond.
                const float d = glm::distance(vec2(x + 0.5f, y + 0.5f), vec2(c));
                const Rgba k = d > rim + 0.5f ? Rgba{0, 0, 0, 0} : d > rim - 1.0f ? kRim : kGround;
                uint8_t* p = &ground_[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
                p[0] = k.r;
                p[1] = k.g;
                p[2] = k.b;
                p[3] = k.a;
            }
    }
    std::copy(ground_.begin(), ground_.end(), px.begin());
    // Streets: their centre lines, a street's width wide.
    if (traffic && traffic->network) {
        const float width = std::max(1.0f, 14.0f * scale * 0.5f);
        if (streets_of_ != traffic->network.get()) sort_streets();
        ++drawing_;
        // The squares under the map's reach; a stretch in several is drawn once.
        const float reach = kRadius + 10.0f + 1.0f;
        // floor, not a plain cast: 30 m before the origin must give square -1, not 0, so a car far
        // outside the city gets an empty range.
        const auto square = [](float v) { return static_cast<int>(std::floor(v / kSquare)); };
        const int x0 = std::max(0, square(at.x - reach - origin_.x)),
                  x1 = std::min(across_ - 1, square(at.x + reach - origin_.x));
        const int y0 = std::max(0, square(at.y - reach - origin_.y)),
                  y1 = std::min(down_ - 1, square(at.y + reach - origin_.y));
        for (int sy = y0; sy <= y1; ++sy)
            for (int sx = x0; sx <= x1; ++sx)
                for (uint32_t i : squares_[static_cast<size_t>(sy * across_ + sx)]) {
                    if (drawn_[i] == drawing_) continue;
                    drawn_[i] = drawing_;
                    // Only stretches that come within the map's reach.
                    const vec2 pa = stretches_[i].a, pb = stretches_[i].b, ab = pb - pa;
                    const float l2 = glm::dot(ab, ab);
                    // The point of the stretch nearest the car. Testing only the ends would drop a
                    // long street that passes the car with both ends out of reach. A stretch of no
                    // length uses its start, avoiding a division by zero.
                    const float t = l2 > 0 ? std::clamp(glm::dot(at - pa, ab) / l2, 0.0f, 1.0f) : 0.0f;
                    if (glm::distance(pa + ab * t, at) > kRadius + 10.0f) continue;
                    const vec2 a = to_px(pa), b = to_px(pb);
                    // At least one step, since the loop divides by it, and points less than a
                    // pixel apart: 10.4 pixels take 11 steps.
                    const int steps = static_cast<int>(glm::distance(a, b)) + 1;
                    // At this size and radius the width is about 1.99, so half is 0 and streets
                    // are lines one pixel wide.
                    const int half = static_cast<int>(width * 0.5f);
                    int last_x = -1, last_y = -1;  // the pixel the last point lit
                    for (int s = 0; s <= steps; ++s) {
                        const vec2 q = glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps));
                        if (half > 0) {
                            dot(q, half, kRoad);
                            continue;
                        }
                        // Short stretches light one pixel over and over: once is enough.
                        const int x = static_cast<int>(q.x), y = static_cast<int>(q.y);
                        if ((x == last_x && y == last_y) || !inside(q)) continue;
                        put(x, y, kRoad);
                        last_x = x;
                        last_y = y;
                    }
                }
        for (const auto& car : traffic->cars())
            if (!car.suspect) dot(to_px(car.xz), 1, kCar);
    }
    // The target, on the map or held on its rim, and the arrow pointing at it.
    if (jobs && jobs->has_target()) {
        const glm::vec3 t3 = jobs->target();
        vec2 t = to_px({t3.x, t3.z});
        const vec2 dir = glm::length(t - vec2(c)) > 1e-3f ? glm::normalize(t - vec2(c)) : vec2(0, -1);
        // A target off the map keeps its bearing but is drawn 56.5 pixels from the centre.
        if (!inside(t)) t = vec2(c) + dir * (rim - 6.0f);
        dot(t, 3, kTarget);
        // The arrow: a wedge just inside the rim.
        const vec2 side{-dir.y, dir.x};
        // The wedge narrows from 9 pixels wide, 46.5 from the centre, to a tip at 56.5. Half-pixel
        // steps leave no holes when it is slanted.
        for (float k = 0; k <= 10; k += 0.5f) {
            const float w = (10 - k) * 0.45f;
            const vec2 base = vec2(c) + dir * (rim - 16.0f + k);
            for (float u = -w; u <= w; u += 0.5f) {
                const vec2 q = base + side * u;
                put(static_cast<int>(q.x), static_cast<int>(q.y), kTarget);
            }
        }
    }
    // The driven car: a small white wedge pointing up.
    for (int y = -4; y <= 4; ++y)
        for (int x = -(y + 4) / 2; x <= (y + 4) / 2; ++x)
            put(static_cast<int>(c) + x, static_cast<int>(c) + y, kPlayer);
    ++texture_->version;
}

void JobMap::update() {
    // since_ starts at 1 and keeps growing without a player, so the first frame that has one draws
    // at once.
    since_ += time().delta_time;
    tp::GameObject* p = player ? player() : nullptr;
    if (distance_text) {
        const bool show = jobs && jobs->has_target() && p;
        // Set ahead of the early return below, so the distance stays current between drawings.
        distance_text->text =
            show ? std::to_string(static_cast<int>(std::lround(jobs->distance()))) + " m" : "";
    }
    if (since_ < 0.2f || !p) return;
    since_ = 0.0f;
    const glm::vec3 pos = p->transform().position(), fwd = p->transform().forward();
    draw({pos.x, pos.z}, {fwd.x, fwd.z});
}

}  // namespace game
