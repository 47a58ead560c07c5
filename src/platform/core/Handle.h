// Handle: a checked reference to an object that may be destroyed first. The object keeps a
// HandleSource; every Handle made from it answers valid() == false, and get() == nullptr, once the
// source is gone, reset or renewed. Event subscriptions and the player's widget references hold a
// Handle instead of a raw pointer, so whatever arrives after its object has gone does nothing.
// Components have a source of their own (handle_of(component)).
// Depends on the standard library. Limits: main thread only (nothing is locked).
#pragma once

#include <memory>

namespace tp {

class HandleSource;

template <class T>
class Handle {
public:
    Handle() = default;

    bool valid() const { return object_ && !alive_.expired(); }
    T* get() const { return valid() ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return valid(); }
    // The same object (valid or not): compares addresses only while both are valid.
    bool refers_to(const T* object) const { return valid() && object_ == object; }

private:
    friend class HandleSource;
    Handle(T* object, std::weak_ptr<const void> alive) : object_(object), alive_(std::move(alive)) {}

    T* object_ = nullptr;
    std::weak_ptr<const void> alive_;
};

class HandleSource {
public:
    HandleSource() = default;
    HandleSource(const HandleSource&) = delete;  // a copy is another object
    HandleSource& operator=(const HandleSource&) = delete;

    template <class T>
    Handle<T> handle(T* object) const {
        return Handle<T>(object, token_);
    }
    // Every handle given out so far turns invalid; new ones are valid (a new round of requests).
    void renew() { token_ = std::make_shared<const char>(0); }
    // Every handle, given out or to come, is invalid (the object is shutting down).
    void reset() { token_.reset(); }

private:
    std::shared_ptr<const void> token_ = std::make_shared<const char>(0);
};

}  // namespace tp
