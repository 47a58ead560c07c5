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
// Components live in per-type pools (GameObject::add_component); reach one that may be destroyed
// through a Handle<T> (platform/core/Handle.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/core/Pool.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace tp {

class Engine;
class GameObject;
class Scene;
class Transform;

class Component : public Pooled {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // A type that does not override one of these is never put on that frame list (add_component
    // sees it at compile time); should one still be reached, the empty base version takes the
    // component off the list. Overrides must not call them.
    virtual void update() { drop_frame_call(kCallsUpdate); }
    virtual void late_update() { drop_frame_call(kCallsLateUpdate); }
    virtual void fixed_update() { drop_frame_call(kCallsFixedUpdate); }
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

    // The frame calls type T overrides (conservative: a name it hides in any other way counts).
    template <class T>
    static constexpr uint8_t frame_calls_of() {
        using Base = void (Component::*)();
        uint8_t calls = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::update), Base>; }) calls |= kCallsUpdate;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::late_update), Base>; })
            calls |= kCallsLateUpdate;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::fixed_update), Base>; })
            calls |= kCallsFixedUpdate;
        return calls;
    }

private:
    friend class GameObject;
    friend class Scene;
    // Frame calls are due: started, enabled on an active object, not destroyed. Exactly the
    // components for which this holds are on their scene's frame lists.
    bool runs() const { return started_ && live_enabled_ && !destroyed_; }
    void drop_frame_call(uint8_t call);

    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    uint32_t order_ = 0;  // creation order within its scene: the frame lists' sort key
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_enabled_ = false;  // on_enable delivered and on_disable not yet
    bool destroyed_ = false;
    bool listed_ = false;  // on the frame lists of its phases
    uint8_t frame_calls_ = kCallsUpdate | kCallsLateUpdate | kCallsFixedUpdate;
};

}  // namespace tp
