// GameObject: a named node of a scene's tree. It owns its components and children; everything else
// holds plain pointers that stay valid while the scene is loaded. "Show" and "hide" are
// set_active(true/false): a hidden object and everything under it get no frame calls.
// Objects and components live in pools (stable addresses); Handle<GameObject> is the checked
// reference for one that may be destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace tp {

class Scene;

class GameObject : public Pooled {
public:
    GameObject(Scene& scene, std::string name, GameObject* parent);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<Owned<GameObject>>& children() const { return children_; }
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    GameObject* find_child(std::string_view name) const;  // depth-first, first match

    GameObject& add_child(std::string child_name);
    // Moves this object under a new parent (nullptr: the scene root), keeping its local transform.
    void set_parent(GameObject* new_parent);
    // Counts every move of an object to another parent or scene, in any scene of the process, so
    // a cache of "what is above this object" can tell when it may be out of date.
    static uint64_t moves_made() { return moves_made_; }

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        T* made = pool_for<T>().template create<T>(std::forward<Args>(args)...);
        static_cast<Component*>(made)->frame_calls_ = Component::frame_calls_of<T>();
        attach(Owned<Component>(made));
        return *made;
    }
    // The first component that is a T (a dynamic_cast, answered once per component type).
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = component_cast<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    T* get_component_in_children() const {  // this object first, then depth-first
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->get_component_in_children<T>()) return t;
        return nullptr;
    }
    template <class T>
    void get_components_in_children(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = component_cast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (auto& ch : children_) ch->get_components_in_children<T>(out);
    }
    const std::vector<Owned<Component>>& components() const { return components_; }

    // dynamic_cast<T*>(c), without its cost after the first answer for c's type.
    template <class T>
    static T* component_cast(Component* c) {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else {
            Pool* pool = c->pool_slot()->pool;
            return static_cast<T*>(pool->cast(c, &type_tag<T>, [](void* from) -> void* {
                return dynamic_cast<T*>(static_cast<Component*>(from));
            }));
        }
    }

    void set_active(bool active);
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }

    // Keeps the object (a root object) alive across scene loads.
    void dont_destroy_on_load();
    void destroy();  // this object, its components and children, at the end of the frame
    bool destroyed() const { return destroyed_; }

private:
    friend class Scene;
    friend class Component;
    void attach(Owned<Component> component);
    void refresh_active(bool parent_active);  // recomputes active_in_hierarchy_ down the tree
    void mark_destroyed();

    Scene* scene_;
    GameObject* parent_;
    Transform transform_;
    std::vector<Owned<Component>> components_;
    std::vector<Owned<GameObject>> children_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroyed_ = false;
    bool flush_mark_ = false;
    static inline uint64_t moves_made_ = 0;  // on the way to something destroyed, for the scene's next flush
};

}  // namespace tp
