/*
 * Keeps the tree of named objects consistent while objects gain components, change parent, switch
 * on and off, and die. Ownership runs down the tree: scene_->roots_ owns the roots and children_
 * the rest, so a move hands over the owning pointer. Activity is cached per object in
 * active_in_hierarchy_, and refresh_active() pushes changes down from whichever object changed.
 * Destruction here only marks; the scene is told once, through note_destroyed().
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace tp {

GameObject::GameObject(Scene& scene, std::string object_name, GameObject* parent)
    : name(std::move(object_name)), scene_(&scene), parent_(parent), transform_(*this) {
    active_in_hierarchy_ = parent ? parent->active_in_hierarchy_ : true;
}

GameObject::~GameObject() = default;

GameObject* GameObject::find_child(std::string_view child_name) const {
    for (auto& ch : children_) {
        if (ch->name == child_name) return ch.get();
        // Goes depth-first, so a match deep under the first child wins over a direct second child
        // of that name.
        if (auto* found = ch->find_child(child_name)) return found;
    }
    return nullptr;
}

GameObject& GameObject::add_child(std::string child_name) {
    return scene_->create_object(std::move(child_name), this);
}

void GameObject::set_parent(GameObject* new_parent) {
    if (new_parent == parent_) return;
    ++moves_made_;
    Owned<GameObject> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        // Ownership must leave the slot before the erase: erasing a slot that still owned this
        // object would destroy it mid-call.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        auto& roots = scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& c) { return c.get() == this; });
        self = std::move(*it);
        roots.erase(it);
    }
    parent_ = new_parent;
    if (new_parent)
        new_parent->children_.push_back(std::move(self));
    else
        scene_->roots_.push_back(std::move(self));
    refresh_active(new_parent ? new_parent->active_in_hierarchy_ : true);
}

void GameObject::attach(Owned<Component> component) {
    Component& c = *component;
    c.object_ = this;
    c.engine_ = &scene_->engine();
    components_.push_back(std::move(component));
    scene_->register_component(c);
    scene_->activate_component(c);
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    // Descendants depend on this object only through this flag, so an unchanged value ends the
    // walk here.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    // Index loops: a callback may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (now)
            scene_->activate_component(c);
        else
            scene_->deactivate_component(c);
    }
    // Passes the member, not `now`: a callback above may have switched this object again.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_active(active_in_hierarchy_);
}

void GameObject::dont_destroy_on_load() {
    if (parent_) return;  // only root objects move
    scene_->engine().scenes().move_to_persistent(*this);
}

void GameObject::destroy() {
    if (destroyed_) return;
    mark_destroyed();
    scene_->note_destroyed(*this);
}

void GameObject::mark_destroyed() {
    destroyed_ = true;
    // Handles turn invalid here, though the object's memory is still in place.
    mark_dead();
    for (auto& c : components_) scene_->mark_destroyed(*c);
    for (auto& ch : children_) ch->mark_destroyed();
}

}  // namespace tp
