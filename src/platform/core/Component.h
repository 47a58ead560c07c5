// Component: behaviour attached to a GameObject. The frame loop calls, in this order:
//   awake         once, when the object is first active in a live scene
//   on_enable     each time it becomes active and enabled (after awake)
//   start         once, before its first update
//   update, late_update    each frame while active and enabled
//   fixed_update  each physics step (50 Hz of game time) while active and enabled
//   on_trigger_enter/exit  trigger contacts, after the physics step, with the other object
//   on_application_pause   when the app goes to the background (true) or comes back (false)
//   on_disable    when it stops being active and enabled
//   on_destroy    at the end of the frame in which it (or its object, or its scene) was destroyed
// Scheduled calls and timed routines belong to the component and die with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace tp {

class Engine;
class GameObject;
class Scene;
class Transform;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // The empty base versions take the component off their frame list the first time they run, so
    // a scene walks only components that do work there. Overrides must not call them.
    virtual void update() { frame_calls_ &= static_cast<uint8_t>(~kCallsUpdate); }
    virtual void late_update() { frame_calls_ &= static_cast<uint8_t>(~kCallsLateUpdate); }
    virtual void fixed_update() { frame_calls_ &= static_cast<uint8_t>(~kCallsFixedUpdate); }
    virtual void on_trigger_enter(GameObject& /*other*/) {}
    virtual void on_trigger_exit(GameObject& /*other*/) {}
    virtual void on_application_pause(bool /*paused*/) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const { return *engine_; }
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const;

    // Scheduled calls by name, on game time.
    void invoke(std::string_view name, double delay, std::function<void()> fn);
    void invoke_repeating(std::string_view name, double first_delay, double interval, std::function<void()> fn);
    void cancel_invoke(std::string_view name);
    void cancel_all_invokes();
    bool is_invoking(std::string_view name) const;

    // Timed routines.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    void destroy();  // at the end of the frame

    static constexpr uint8_t kCallsUpdate = 1, kCallsLateUpdate = 2, kCallsFixedUpdate = 4;

private:
    friend class GameObject;
    friend class Scene;
    // Frame calls are due: started, enabled on an active object, not destroyed.
    bool runs() const { return started_ && live_enabled_ && !destroyed_; }

    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_enabled_ = false;  // on_enable delivered and on_disable not yet
    bool destroyed_ = false;
    uint8_t frame_calls_ = kCallsUpdate | kCallsLateUpdate | kCallsFixedUpdate;
};

}  // namespace tp
