/*
 * Reduces what the renderers would read in a frame to one 64-bit number and decides from it, and
 * from the clock, whether the frame is drawn. picture_of() feeds a single Digest with the drawable
 * size, the quality level, the scene trees, the laid-out UI and the pointer's buttons. The hash
 * depends on order, so two frames compare equal only if they are walked in the same order.
 * RedrawGate keeps the last digest with the times of the last change and the last drawing, and is
 * asked once a frame.
 */
#include "app/player/StillFrame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Quality.h"
#include "platform/render/Rendering.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace app {
namespace {

// 64-bit multiply-xor over 32-bit words: a frame digests some thousand objects, so bytes one by
// one would cost more than the step itself.
struct Digest {
    uint64_t h = 0x9e3779b97f4a7c15ull;

    void word(uint32_t w) {
        h ^= w;
        h *= 0x100000001b3ull;
        // The multiplication carries differences only towards the high bits; this shift brings
        // them back down, so that later words mix with them.
        h ^= h >> 29;
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t w;
            std::memcpy(&w, b + i, 4);
            word(w);
        }
        // The last 0 to 3 bytes go in zero-filled, with the length mixed in: "ab" and "ab" plus a
        // zero byte have the same tail but differ by 2 against 3. A word is fed even when nothing
        // is left over, so an empty string still leaves its mark.
        uint32_t tail = 0;
        std::memcpy(&tail, b + i, n - i);
        word(tail ^ static_cast<uint32_t>(n));
    }
    template <class T>
    void add(const T& v) {
        // No padded structs: their padding bytes are indeterminate.
        static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>) ||
                      std::is_floating_point_v<T> || std::is_same_v<T, glm::vec2> ||
                      std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::quat> ||
                      std::is_same_v<T, tp::Color> || std::is_same_v<T, tp::Rect>);
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) { bytes(s.data(), s.size()); }
    // An address tells which object it is, not what it holds: a change made behind the same
    // address goes unnoticed unless a field of it is added too.
    void add(const void* p) { add(reinterpret_cast<uintptr_t>(p)); }
    void add(const tp::TexturePtr& t) {
        add(static_cast<const void*>(t.get()));
        // The version makes a texture changed in place count, though its address stays the same.
        if (t) add(t->version);
    }
    void add(const tp::Material& m) {
        add(m.color);
        add(m.texture);
        add(m.texture_offset);
        add(m.texture_scale);
        add(m.unlit);
        add(m.emission);
    }
};

// The scene renderer's share: shown objects' places and the drawn components' fields.
void add_object(Digest& d, tp::GameObject& o, bool& moving) {
    if (!o.active_in_hierarchy()) return;
    const tp::Transform& t = o.transform();
    d.add(t.local_position);
    d.add(t.local_rotation);
    d.add(t.local_scale);
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        tp::Component* p = c.get();
        if (auto* m = tp::GameObject::component_cast<tp::MeshRenderer>(p)) {
            d.add(static_cast<const void*>(m->mesh.get()));
            d.add(static_cast<const void*>(m->far_mesh.get()));
            d.add(m->material);
            d.add(m->cast_shadows);
            d.add(m->max_distance);
            d.add(m->far_from);
        } else if (auto* f = tp::GameObject::component_cast<tp::LightFlare>(p)) {
            d.add(f->color);
            d.add(f->brightness);
            d.add(f->size);
        } else if (auto* ps = tp::GameObject::component_cast<tp::ParticleSystem>(p)) {
            d.add(ps->is_playing());
            // Only a playing system that still emits marks the picture as moving. The flag is
            // never cleared here, as an earlier object may have set it.
            moving = moving || (ps->is_playing() && ps->emission_rate > 0.0f);
        } else if (auto* b = tp::GameObject::component_cast<tp::BlobShadow>(p)) {
            d.add(b->size);
            d.add(b->ground_y);
            d.add(b->strength);
        } else if (auto* cam = tp::GameObject::component_cast<tp::Camera>(p)) {
            d.add(cam->field_of_view);
            d.add(cam->near_clip);
            d.add(cam->far_clip);
            d.add(cam->clear_color);
            d.add(cam->depth);
            d.add(cam->portrait_lift);
        } else if (auto* l = tp::GameObject::component_cast<tp::Light>(p)) {
            d.add(l->direction);
            d.add(l->color);
            d.add(l->intensity);
            d.add(l->ambient);
            d.add(l->shadows);
            d.add(l->fog_density);
            d.add(l->draw_distance);
            d.add(l->sky);
        } else {
            // Other components leave no trace, not even their address, so enabling or changing one
            // causes no drawing by itself.
            continue;
        }
        d.add(static_cast<const void*>(p));  // which component it was, not only what it holds
    }
    d.word(0xc0ffee);  // children below: the tree's shape counts, not only its members
    for (auto& ch : o.children()) add_object(d, *ch, moving);
    // Closes the list opened above: with B under A the marks run open, open, close, close; with B
    // beside A they run open, close, open, close.
    d.word(0xdecaf);
}

// The UI renderer's share: each laid-out node's rectangle and what its widgets draw.
void add_ui(Digest& d, const tp::UiFrame& ui) {
    d.add(ui.window);
    for (const tp::UiNode& node : ui.nodes) {
        d.add(node.rect);
        d.add(node.scale);
        d.add(static_cast<const void*>(node.object));
        for (auto& c : node.object->components()) {
            if (!c->enabled()) continue;
            tp::Component* p = c.get();
            // Unlike in the scene walk, the address goes in before the type is known, so an
            // enabled component of any kind counts by its presence.
            d.add(static_cast<const void*>(p));
            if (auto* panel = tp::GameObject::component_cast<tp::Panel>(p)) {
                d.add(panel->color);
            } else if (auto* i = tp::GameObject::component_cast<tp::Image>(p)) {
                d.add(i->color);
                d.add(i->fill_method);
                d.add(i->fill_amount());
                d.add(i->shape);
                d.add(i->icon);
            } else if (auto* r = tp::GameObject::component_cast<tp::RawImage>(p)) {
                d.add(r->texture);
                d.add(r->color);
            } else if (auto* b = tp::GameObject::component_cast<tp::Button>(p)) {
                d.add(b->color);
                d.add(b->is_interactable);
                d.add(b->label);
            } else if (auto* t = tp::GameObject::component_cast<tp::Text>(p)) {
                d.add(t->text);
                d.add(t->color);
                d.add(t->font_size);
                d.add(t->bold);
                d.add(t->align);
            } else if (auto* a = tp::GameObject::component_cast<tp::Animator>(p)) {
                // A phase that advances gives a new digest each frame, which keeps an animated UI
                // drawing without the moving flag.
                d.add(a->phase());
            }
        }
    }
}

// Whether opaque layers across the whole width cover the window from top to bottom (a consent
// screen over the garage): then nothing of the scene shows, however it moves.
bool scene_hidden(const tp::UiFrame& ui) {
    std::vector<std::pair<float, float>> bands;
    for (const tp::UiNode& node : ui.nodes) {
        const tp::Rect& r = node.rect;
        // Each layer has to span the width alone; two halves side by side are not joined. Such a
        // scene counts as visible, which costs some work but leaves no stale picture.
        if (r.x > 0.5f || r.x + r.w < ui.window.x - 0.5f) continue;
        bool opaque = false;
        for (auto& c : node.object->components()) {
            if (!c->enabled()) continue;
            // A layer across the window is drawn with square corners.
            if (auto* panel = tp::GameObject::component_cast<tp::Panel>(c.get()))
                opaque = panel->color.a >= 0.999f;
            // Rounded shapes and partly filled images let the scene through, so they don't count
            // as cover even at full alpha.
            if (auto* i = tp::GameObject::component_cast<tp::Image>(c.get()))
                opaque = i->color.a >= 0.999f && i->shape == tp::Image::Shape::Rect &&
                         (i->fill_method == tp::FillMethod::None || i->fill_amount() >= 1.0f);
            if (opaque) break;
        }
        if (opaque) bands.emplace_back(r.y, r.y + r.h);
    }
    // Sorted by top edge, so one pass finds the first gap. In a window 600 high, bands 0-200 and
    // 150-600 cover it; with 0-200 and 300-600 the pass stops at 200 and the scene shows.
    std::sort(bands.begin(), bands.end());
    float covered = 0.0f;
    for (const auto& [top, bottom] : bands) {
        if (top > covered + 0.5f) break;
        // The maximum matters for nested bands: after 0-400, a band 100-200 must not pull the
        // covered height back to 200.
        covered = std::max(covered, bottom);
    }
    return covered >= ui.window.y - 0.5f;
}

}  // namespace

Picture picture_of(tp::Engine& engine, const tp::UiFrame& ui, const tp::Button* hovered,
                   const tp::Button* pressed, glm::ivec2 drawable) {
    Digest d;
    Picture picture;
    d.add(drawable);
    d.add(tp::quality_level(engine));  // the level decides every quality setting
    // Skipping the scenes also leaves `moving` false, so particles behind a full cover don't keep
    // the drawing going.
    if (!scene_hidden(ui)) {
        engine.scenes().for_each_scene([&](tp::Scene& s) {
            d.add(static_cast<const void*>(&s));
            for (auto& root : s.roots()) add_object(d, *root, picture.moving);
        });
    }
    add_ui(d, ui);
    d.add(static_cast<const void*>(hovered));
    d.add(static_cast<const void*>(pressed));
    picture.digest = d.h;
    return picture;
}

// A true answer is recorded as a drawing at `now`, so the caller has to draw whenever it gets one.
bool RedrawGate::should_draw(const Picture& picture, bool forced, double now) {
    // The first call draws whatever the digest is. While the picture moves or input comes in, each
    // frame restarts the settling time.
    if (!started_ || picture.digest != digest_ || picture.moving || forced) {
        started_ = true;
        digest_ = picture.digest;
        changed_at_ = now;
    }
    // After a change at 20.0 s frames are drawn until just before 21.5 s, then one about every ten
    // seconds. A heartbeat leaves changed_at_ alone, so it draws a single frame and no settling
    // run.
    if (now - changed_at_ < kSettleSeconds || now - drawn_at_ >= kHeartbeatSeconds || changed_at_ == now) {
        drawn_at_ = now;
        return true;
    }
    return false;
}

}  // namespace app
