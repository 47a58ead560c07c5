// RunSingleton: the one live object of a class for one engine, kept in the engine's run state (not
// in a static, so two engines in one process each have their own). The loaded scene's controller,
// the advert manager and the other run-wide components register themselves here while they live;
// callers test for nullptr. Also the awake-time guard of a component that lives for the whole run:
// the first copy is kept across scene loads, a later copy removes its object.
// Depends on core (Engine, Component, GameObject). Limits: main thread only.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace game {

template <class T>
struct RunInstance {
    explicit RunInstance(tp::Engine&) {}
    T* live = nullptr;
};

// The live T of this engine, or nullptr.
template <class T>
T* run_instance(tp::Engine& engine) {
    return engine.run_state<RunInstance<T>>().live;
}
template <class T>
T* run_instance(const tp::Component& c) {
    return run_instance<T>(c.engine());
}

// `self` becomes the live T (the most recently made one wins).
template <class T>
void set_run_instance(T& self) {
    self.engine().template run_state<RunInstance<T>>().live = &self;
}

// `self` is going: it is no longer the live T (a newer one stays).
template <class T>
void clear_run_instance(T& self) {
    T*& live = self.engine().template run_state<RunInstance<T>>().live;
    if (live == &self) live = nullptr;
}

// True when `self` is now the run's instance, kept across scene loads; false for a second copy,
// which removes its object (at the end of the frame) and stays idle.
template <class T>
bool claim_run_instance(T& self) {
    T*& live = self.engine().template run_state<RunInstance<T>>().live;
    if (live && live != &self) {
        self.game_object().destroy();
        return false;
    }
    live = &self;
    self.game_object().dont_destroy_on_load();
    return true;
}

}  // namespace game
