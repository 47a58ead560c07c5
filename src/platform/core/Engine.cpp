/*
 * Runs the frame: step() advances the clocks, delivers input and queued work, then takes the
 * scenes and schedulers through their phases. Presses travel as handles, which find_clickable
 * makes from names and deliver_presses resolves again at click time. The hold root ties these
 * together, since it stops game time, holds back scheduled calls and narrows both the name search
 * and the clicks to one object tree.
 */
#include "platform/core/Engine.h"

#include "platform/core/Clickable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace tp {

Engine::Engine() : scenes_(*this) {}

// Members die in reverse order of declaration, so without this call invokes_ and routines_ would
// be gone before scenes_ is.
Engine::~Engine() { scenes_.unload_all(); }  // while the schedulers still exist

namespace {
// Depth first, parent before children; an inactive object ends the search of its whole branch.
GameObject* find_active(GameObject& root, std::string_view name) {
    if (!root.active_in_hierarchy()) return nullptr;
    if (root.name == name) return &root;
    for (auto& child : root.children())
        if (GameObject* o = find_active(*child, name)) return o;
    return nullptr;
}

bool is_within(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

// Clickable is not a base of Component, so only a dynamic_cast can find it on the concrete type; a
// null c gives null.
Clickable* interactable(Component* c) {
    auto* k = dynamic_cast<Clickable*>(c);
    return k && k->interactable() ? k : nullptr;
}
}  // namespace

void Engine::hold_game(GameObject* input_root) {
    hold_root_ = input_root;
    input_.set_blocked(input_root != nullptr);
}

Handle<Component> Engine::find_clickable(std::string_view name) {
    GameObject* o = hold_root_ ? find_active(*hold_root_, name) : scenes_.find(name, /*active_only=*/true);
    if (!o) return {};
    for (size_t i = 0; i < o->components().size(); ++i)
        if (interactable(o->components()[i].get())) return Handle<Component>(o->components()[i].get());
    return {};
}

// Each press is checked just before its click, because an earlier click in the same batch may have
// destroyed or hidden the target or changed the hold.
void Engine::deliver_presses(const std::vector<Handle<Component>>& presses) {
    for (const Handle<Component>& press : presses) {
        Component* c = press.get();
        if (!c || !c->game_object().active_in_hierarchy()) continue;
        if (hold_root_ && !is_within(c->game_object(), *hold_root_)) continue;  // input reaches the advert only
        if (Clickable* k = interactable(c)) k->click();
    }
}

void Engine::step(double real_dt) {
    Time& t = time_;
    // Under a full-screen advert the game's clock stands still whatever its time scale.
    const double scale = hold_root_ ? 0.0 : t.time_scale;
    // The scale was read before presses are delivered, so a hold that a click starts or ends
    // changes the clocks from the next frame.
    t.unscaled_delta_time = static_cast<float>(real_dt);
    t.real_time += real_dt;
    t.delta_time = static_cast<float>(real_dt * scale);
    t.time += real_dt * scale;
    // The first frame seeds the average, so this must run before frame_count goes up. Later, an
    // average of 0.020 and a frame of 0.030 give 0.021.
    t.smooth_delta_time = t.frame_count == 0 ? static_cast<float>(real_dt)
                                             : t.smooth_delta_time * 0.9f + static_cast<float>(real_dt) * 0.1f;
    ++t.frame_count;

    deliver_presses(input_.begin_frame());
    main_thread_.drain();
    for (auto& hook : frame_hooks_) hook();
    scenes_.step_background_load();

    scenes_.for_each_scene([](Scene& s) { s.run_start(); });

    // Physics steps at a fixed rate of game time; inside them delta_time is the step.
    fixed_time_ += real_dt * scale;
    const float frame_dt = t.delta_time;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 from zero runs two steps and carries 0.01 over. The
    // epsilon lets a step run when rounding leaves the sum a hair short.
    while (fixed_time_ >= t.fixed_delta_time - kTimeEpsilon) {
        if (steps == t.max_fixed_steps_per_frame) {
            fixed_time_ = 0.0;  // physics falls behind game time rather than the frame rate behind it
            break;
        }
        ++steps;
        fixed_time_ -= t.fixed_delta_time;
        ++fixed_steps_done_;
        t.delta_time = t.fixed_delta_time;
        const float step = t.fixed_delta_time;
        scenes_.for_each_scene([step](Scene& s) { s.run_fixed_step(step); });
    }
    // Update and later phases must see the frame's own delta again, not the physics step.
    t.delta_time = frame_dt;

    scenes_.for_each_scene([](Scene& s) { s.run_update(); });
    // Calls that fell behind (one repeat a frame) wait too while the game is held.
    if (!hold_root_) invokes_.run_due(t.time);
    routines_.resume_due(t);
    scenes_.for_each_scene([](Scene& s) { s.run_late_update(); });
    routines_.resume_end_of_frame(t);
    scenes_.for_each_scene([](Scene& s) { s.flush_destroyed(); });
    scenes_.finish_frame();
}

void Engine::set_application_paused(bool paused) {
    if (paused_ == paused) return;
    // Stored before the callbacks, so they already read the new state from application_paused().
    paused_ = paused;
    if (on_application_pause) on_application_pause(paused);
    scenes_.for_each_scene([paused](Scene& s) { s.run_application_pause(paused); });
}

}  // namespace tp
