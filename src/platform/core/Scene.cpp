#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace tp {

Scene::Scene(Engine& engine, int build_index, std::string name)
    : engine_(engine), build_index_(build_index), name_(std::move(name)) {}

Scene::~Scene() { destroy_all(); }

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name), parent);
    GameObject& ref = *owned;
    if (parent)
        parent->children_.push_back(std::move(owned));
    else
        roots_.push_back(std::move(owned));
    return ref;
}

namespace {
GameObject* find_in(const GameObject& o, std::string_view name, bool active_only) {
    if (active_only && !o.active_in_hierarchy()) return nullptr;
    if (o.name == name && !o.destroyed()) return const_cast<GameObject*>(&o);
    for (auto& ch : o.children())
        if (auto* f = find_in(*ch, name, active_only)) return f;
    return nullptr;
}
}  // namespace

GameObject* Scene::find(std::string_view name, bool active_only) const {
    for (auto& r : roots_)
        if (auto* f = find_in(*r, name, active_only)) return f;
    return nullptr;
}

void Scene::register_component(Component& c) {
    components_.push_back(&c);
    if (c.frame_calls_ & Component::kCallsUpdate) updaters_.push_back(&c);
    if (c.frame_calls_ & Component::kCallsLateUpdate) late_updaters_.push_back(&c);
    if (c.frame_calls_ & Component::kCallsFixedUpdate) fixed_updaters_.push_back(&c);
}

void Scene::forget(const std::function<bool(Component*)>& gone) {
    std::erase_if(components_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(late_updaters_, gone);
    std::erase_if(fixed_updaters_, gone);
    std::erase_if(start_pending_, gone);
}

template <uint8_t kFlag, void (Component::*kCall)()>
void Scene::run_list(std::vector<Component*>& list) {
    const size_t n = list.size();  // what is added during the frame starts next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!(c->frame_calls_ & kFlag)) continue;
        if (c->runs()) {
            (c->*kCall)();
            if (!(c->frame_calls_ & kFlag)) lists_dirty_ = true;
        }
    }
}

void Scene::activate_component(Component& c) {
    Scene& owner = c.object_->scene();
    if (!owner.live_ || c.destroyed_ || !c.object_->active_in_hierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    if (!c.live_enabled_ && c.is_active_and_enabled()) {
        c.live_enabled_ = true;
        c.on_enable();
        if (!c.started_) owner.start_pending_.push_back(&c);
    }
}

void Scene::deactivate_component(Component& c) {
    if (!c.live_enabled_ || c.is_active_and_enabled()) return;
    c.live_enabled_ = false;
    c.on_disable();
    // As on the phones' engine: routines stop with their object, not with a disabled component.
    if (!c.object_->active_in_hierarchy() || c.destroyed_) engine_.routines().stop_owner(&c);
}

void Scene::go_live() {
    if (live_) return;
    live_ = true;
    // Parents before children, in creation order. Awake may move a root to the persistent scene.
    auto visit = [this](auto& self, GameObject* o) -> void {
        if (&o->scene() != this || o->destroyed()) return;
        if (o->active_in_hierarchy())
            for (size_t i = 0; i < o->components_.size(); ++i) activate_component(*o->components_[i]);
        for (size_t i = 0; i < o->children_.size(); ++i) self(self, o->children_[i].get());
    };
    std::vector<GameObject*> roots;
    for (auto& r : roots_) roots.push_back(r.get());
    for (GameObject* r : roots) visit(visit, r);
}

void Scene::run_start() {
    if (start_pending_.empty()) return;
    std::vector<Component*> batch;
    batch.swap(start_pending_);
    for (Component* c : batch) {
        if (c->started_ || !c->is_active_and_enabled()) continue;
        c->started_ = true;
        c->start();
    }
}

void Scene::run_update() { run_list<Component::kCallsUpdate, &Component::update>(updaters_); }

void Scene::run_late_update() { run_list<Component::kCallsLateUpdate, &Component::late_update>(late_updaters_); }

void Scene::run_fixed_step(float dt) {
    run_list<Component::kCallsFixedUpdate, &Component::fixed_update>(fixed_updaters_);
    for (auto& s : systems_) s->fixed_step(dt);
}

void Scene::run_application_pause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->is_active_and_enabled()) c->on_application_pause(paused);
    }
}

namespace {
void retire(Engine& engine, Component& c) {
    engine.invokes().cancel_owner(&c);
    engine.routines().stop_owner(&c);
}

void prune(std::vector<std::unique_ptr<GameObject>>& list) {
    std::erase_if(list, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
}
}  // namespace

void Scene::flush_destroyed() {
    if (lists_dirty_) {
        lists_dirty_ = false;
        std::erase_if(updaters_, [](Component* c) { return !(c->frame_calls_ & Component::kCallsUpdate); });
        std::erase_if(late_updaters_, [](Component* c) { return !(c->frame_calls_ & Component::kCallsLateUpdate); });
        std::erase_if(fixed_updaters_, [](Component* c) { return !(c->frame_calls_ & Component::kCallsFixedUpdate); });
    }
    if (!pending_destroy_) return;
    pending_destroy_ = false;
    // Callbacks first, for every component going away, then free the memory.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->destroyed_) continue;
        if (c->live_enabled_) {
            c->live_enabled_ = false;
            c->on_disable();
        }
        c->on_destroy();
        retire(engine_, *c);
    }
    forget([](Component* c) { return c->destroyed_; });
    // Free destroyed components of surviving objects, and destroyed objects with their subtrees.
    std::vector<GameObject*> walk;
    for (auto& r : roots_) walk.push_back(r.get());
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        if (o->destroyed()) continue;
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
        prune(o->children_);
        for (auto& ch : o->children_) walk.push_back(ch.get());
    }
    prune(roots_);
}

void Scene::destroy_all() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->live_enabled_) {
            c->live_enabled_ = false;
            c->on_disable();
        }
        c->destroyed_ = true;
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->on_destroy();
        retire(engine_, *components_[i]);
    }
    forget([](Component*) { return true; });
    roots_.clear();
    systems_.clear();
}

void Scene::adopt_root(std::unique_ptr<GameObject> object) {
    std::vector<GameObject*> walk{object.get()};
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        o->scene_ = this;
        for (auto& c : o->components_) {
            register_component(*c);
            if (c->live_enabled_ && !c->started_) start_pending_.push_back(c.get());
        }
        for (auto& ch : o->children_) walk.push_back(ch.get());
    }
    GameObject& ref = *object;
    roots_.push_back(std::move(object));
    // A moved subtree that was not yet live gets its lifecycle calls here.
    std::vector<GameObject*> again{&ref};
    while (!again.empty()) {
        GameObject* o = again.back();
        again.pop_back();
        for (size_t i = 0; i < o->components_.size(); ++i) activate_component(*o->components_[i]);
        for (auto& ch : o->children_) again.push_back(ch.get());
    }
}

std::unique_ptr<GameObject> Scene::release_root(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    std::vector<const Component*> moving;
    std::vector<GameObject*> walk{owned.get()};
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        for (auto& c : o->components_) moving.push_back(c.get());
        for (auto& ch : o->children_) walk.push_back(ch.get());
    }
    auto is_moving = [&](Component* c) { return std::find(moving.begin(), moving.end(), c) != moving.end(); };
    forget(is_moving);
    return owned;
}

}  // namespace tp
