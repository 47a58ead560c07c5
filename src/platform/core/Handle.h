// Handle<T>: a checked, non-owning reference to a GameObject or a Component (of any type derived
// from it). valid() turns false as soon as the object is destroyed (destroy() called on it, its
// object, or its scene unloaded), and stays false when the pool hands the same memory to a new
// object later. Use it wherever a reference may outlive what it points to: event subscriptions,
// widget references held by the host, a component's link to another object.
//
//   tp::Handle<Button> play = &button;
//   ...
//   if (Button* b = play.get()) b->click();   // nullptr once the button is gone
//
// An object that is not pooled (an SDK, a manager reached from SDK events) keeps a HandleSource and
// gives out handles from it: they turn invalid when the source goes with its object, is reset, or
// is renewed (answers to an earlier round of requests are then dropped). Its handles check the same
// pool slot generation as a component's.
//
// Cost: a pointer compare and a load; no allocation, no reference counting. T may be incomplete
// where a handle is only declared. Main thread only.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "platform/core/Pool.h"

namespace tp {

class HandleSource;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // A handle to an object already destroyed (or not made by a pool) is empty.
    Handle(T* object) {
        static_assert(std::is_base_of_v<Pooled, T>, "handles point into pools: GameObject or a Component");
        if (!object) return;
        const PoolSlot* slot = static_cast<const Pooled*>(object)->pool_slot();
        if (!slot || !slot->alive()) return;
        object_ = object;
        slot_ = slot;
        generation_ = slot->generation;
    }
    Handle(T& object) : Handle(&object) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.get())) {}

    bool valid() const { return slot_ && slot_->generation == generation_; }
    explicit operator bool() const { return valid(); }
    T* get() const { return valid() ? object_ : nullptr; }
    T* operator->() const {
        assert(valid() && "dereferencing a handle whose object is gone: test valid() first");
        return object_;
    }
    T& operator*() const { return *operator->(); }
    void reset() { *this = Handle(); }

    // Same target; two empty or stale handles to the same slot and generation are equal too.
    friend bool operator==(const Handle& a, const Handle& b) {
        return a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }
    // Whether this handle still refers to that object (false when stale).
    bool refers_to(const T* object) const { return valid() && object_ == object; }

private:
    friend class HandleSource;
    Handle(T* object, const PoolSlot* slot) : object_(object), slot_(slot), generation_(slot->generation) {}

    T* object_ = nullptr;
    const PoolSlot* slot_ = nullptr;
    uint32_t generation_ = 0;
};

class HandleSource {
public:
    HandleSource() { renew(); }
    HandleSource(const HandleSource&) = delete;  // a copy would be another object
    HandleSource& operator=(const HandleSource&) = delete;

    // A handle to `object`, the owner of this source; empty after reset().
    template <class T>
    Handle<T> handle(T* object) const {
        if (!token_) return {};
        return Handle<T>(object, token_->pool_slot());
    }
    // Every handle given out so far turns invalid; new ones are valid.
    void renew() { token_.reset(pool_for<Token>().create<Token>()); }
    // Every handle, given out or to come, is invalid (the owner is shutting down).
    void reset() { token_.reset(); }

private:
    // Only its slot matters: releasing it changes the generation its handles hold.
    struct Token : Pooled {};
    Owned<Token> token_;
};

}  // namespace tp
