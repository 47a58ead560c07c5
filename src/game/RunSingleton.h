// RunSingleton: the awake-time guard of an advert component that lives for the whole run. The
// first copy takes the class's instance pointer and is kept across scene loads; a copy that finds
// another one already there removes its object (at the end of the frame) and is told to stay idle.
// Depends on core (Component, GameObject). Limits: main thread only; the caller clears the pointer
// in its on_destroy.
#pragma once

#include "platform/core/GameObject.h"

namespace game {

// True when `self` is now the run's instance; false for a second copy, which is on its way out.
template <class T>
bool claim_run_instance(T*& instance, T& self) {
    if (instance && instance != &self) {
        self.game_object().destroy();
        return false;
    }
    instance = &self;
    self.game_object().dont_destroy_on_load();
    return true;
}

}  // namespace game
