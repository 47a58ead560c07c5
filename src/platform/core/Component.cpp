/*
 * Forwards a component's calls to the object, scene and engine it is attached to, holding almost
 * no logic of its own. Scheduled calls and routines are registered with the component's own
 * address as owner, which is how they can later be cancelled or stopped together. Both object_ and
 * engine_ must be set before these calls are used, so a constructor is too early for them.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace tp {

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}
const Time& Component::time() const {
    return engine_->time();
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

// Setting the value it already has returns early, so the scene is told only of real changes, and
// by then enabled_ holds the new value.
void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled)
        object_->scene().activate_component(*this);
    else
        object_->scene().deactivate_component(*this);
}

// The scheduler takes an absolute due time: a delay of 0.5 at game time 12.0 is due at 12.5. The
// interval of -1.0 takes the place of the repeat period that invoke_repeating passes.
void Component::invoke(std::string_view name, double delay, std::function<void()> fn) {
    engine_->invokes().invoke(this, name, engine_->time().time + delay, -1.0, std::move(fn));
}

void Component::invoke_repeating(std::string_view name, double first_delay, double interval,
                                 std::function<void()> fn) {
    engine_->invokes().invoke(this, name, engine_->time().time + first_delay, interval, std::move(fn));
}

void Component::cancel_invoke(std::string_view name) {
    engine_->invokes().cancel(this, name);
}
void Component::cancel_all_invokes() {
    engine_->invokes().cancel_owner(this);
}
bool Component::is_invoking(std::string_view name) const {
    return engine_->invokes().pending(this, name);
}

RoutineId Component::start_routine(Routine routine) {
    return engine_->routines().start(this, std::move(routine), engine_->time());
}
void Component::stop_routine(RoutineId id) {
    engine_->routines().stop(id);
}
void Component::stop_all_routines() {
    engine_->routines().stop_owner(this);
}

void Component::destroy() {
    if (destroyed_) return;
    Scene& s = object_->scene();
    s.mark_destroyed(*this);
    s.note_destroyed(*object_);
}

void Component::drop_frame_call(uint8_t call) {
    object_->scene().drop_frame_call(*this, call);
}

}  // namespace tp
