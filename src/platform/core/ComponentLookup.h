// ComponentLookup<T>: a remembered get_component<T>() for code that asks the same object every
// frame. Depends on GameObject and Handle. Main thread only, like the objects it looks at.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

namespace tp {

// The first T on an object, as get_component<T>() answers, kept between calls so that per-frame
// code pays a handle test instead of a search. It searches again once the T it found is gone, while
// none was found, and when asked about another object. Components only join at the end of an
// object's list, so a live first T stays the first.
template <class T>
class ComponentLookup {
public:
    T* on(const GameObject& object) const {
        if (&object == object_)
            if (T* found = found_.get()) return found;
        object_ = &object;
        T* found = object.get_component<T>();
        found_ = found;
        return found;
    }

private:
    mutable const GameObject* object_ = nullptr;
    mutable Handle<T> found_;
};

}  // namespace tp
