#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace tp {

Scene::Scene(Engine& engine, int build_index, std::string name)
    : engine_(engine), build_index_(build_index), name_(std::move(name)) {}

Scene::~Scene() {
    destroy_all();
}

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    Owned<GameObject> owned(pool_for<GameObject>().create<GameObject>(*this, std::move(name), parent));
    GameObject& ref = *owned;
    if (parent)
        parent->children_.push_back(std::move(owned));
    else
        roots_.push_back(std::move(owned));
    return ref;
}

namespace {
// With active_only, an inactive object hides its whole subtree. A destroyed object is not returned
// itself, but its children are still searched.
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
    // The counter only grows, so order_ is unique within this scene and serves as the component's
    // key in the frame lists.
    c.order_ = next_order_++;
    components_.push_back(&c);
    sync_lists(c);
}

void Scene::sync_lists(Component& c) {
    const bool runs = c.runs();
    // listed_ mirrors membership in all the lists together, so a repeated call changes nothing and
    // cannot insert a component twice.
    if (runs == c.listed_) return;
    if (!runs) {
        unlist(c);
        return;
    }
    c.listed_ = true;
    if (c.frame_calls_ & Component::kCallsUpdate) updaters_.insert(&c, c.order_);
    if (c.frame_calls_ & Component::kCallsLateUpdate) late_updaters_.insert(&c, c.order_);
    if (c.frame_calls_ & Component::kCallsFixedUpdate) fixed_updaters_.insert(&c, c.order_);
}

void Scene::unlist(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    if (c.frame_calls_ & Component::kCallsUpdate) updaters_.remove(c.order_);
    if (c.frame_calls_ & Component::kCallsLateUpdate) late_updaters_.remove(c.order_);
    if (c.frame_calls_ & Component::kCallsFixedUpdate) fixed_updaters_.remove(c.order_);
}

void Scene::drop_frame_call(Component& c, uint8_t call) {
    if (!(c.frame_calls_ & call)) return;
    c.frame_calls_ &= static_cast<uint8_t>(~call);
    if (!c.listed_) return;
    FrameList& list = call == Component::kCallsUpdate       ? updaters_
                      : call == Component::kCallsLateUpdate ? late_updaters_
                                                            : fixed_updaters_;
    list.remove(c.order_);
}

void Scene::mark_destroyed(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    dying_.push_back(&c);
    c.mark_dead();
    unlist(c);
}

void Scene::forget(const std::function<bool(Component*)>& gone) {
    std::erase_if(components_, gone);
    std::erase_if(start_pending_, gone);
}

template <void (Component::*kCall)()>
void Scene::run_list(FrameList& list) {
    // next_order_ is read before the walk begins, so a component registered by one of the
    // callbacks has an order at or above this limit.
    list.walk(next_order_, [](Component* c) { (c->*kCall)(); });
}

void Scene::activate_component(Component& c) {
    // The scene comes from the object, not from this, because the component may belong to another
    // scene than the one called.
    Scene& owner = c.object_->scene();
    if (!owner.live_ || c.destroyed_ || !c.object_->active_in_hierarchy()) return;
    // awake needs only an active object, so a disabled component gets it too; on_enable below also
    // needs the component enabled. The flag is set before the call so that a nested activation
    // cannot awake it twice.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // If awake moved the object to a live scene, adopt_root may already have enabled the component
    // there; live_enabled_ is then set and this block is skipped.
    if (!c.live_enabled_ && c.is_active_and_enabled()) {
        c.live_enabled_ = true;
        c.on_enable();
        if (!c.started_) owner.start_pending_.push_back(&c);
        owner.sync_lists(c);
    }
}

void Scene::deactivate_component(Component& c) {
    if (!c.live_enabled_ || c.is_active_and_enabled()) return;
    // Cleared before on_disable runs, so a nested call stops at the guard above and on_disable is
    // not delivered twice.
    c.live_enabled_ = false;
    c.object_->scene().sync_lists(c);
    c.on_disable();
    // As on the phones' engine: routines stop with their object, not with a disabled component.
    if (!c.object_->active_in_hierarchy() || c.destroyed_) engine_.routines().stop_owner(&c);
}

void Scene::go_live() {
    if (live_) return;
    // Must be set before the visit, because activate_component does nothing in a scene that is not
    // live.
    live_ = true;
    // Parents before children, in creation order. Awake may move a root to the persistent scene.
    auto visit = [this](auto& self, GameObject* o) -> void {
        // An object that a callback moved to another scene is left alone here; adopt_root has
        // already activated it there.
        if (&o->scene() != this || o->destroyed()) return;
        if (o->active_in_hierarchy())
            for (size_t i = 0; i < o->components_.size(); ++i) activate_component(*o->components_[i]);
        for (size_t i = 0; i < o->children_.size(); ++i) self(self, o->children_[i].get());
    };
    // Walks a copy, since moving a root away during awake erases it from roots_ and would
    // invalidate an iterator.
    std::vector<GameObject*> roots;
    for (auto& r : roots_) roots.push_back(r.get());
    for (GameObject* r : roots) visit(visit, r);
}

void Scene::run_start() {
    if (start_pending_.empty()) return;
    std::vector<Component*> batch;
    // Components enabled by a start call below go into the emptied start_pending_ and wait for the
    // next run_start.
    batch.swap(start_pending_);
    for (Component* c : batch) {
        // A component disabled before its start is dropped from the batch; activate_component
        // queues it again when it is enabled, as started_ is still false.
        if (c->started_ || !c->is_active_and_enabled()) continue;
        c->started_ = true;
        c->start();
        // The scene is looked up after start, which may have moved the object.
        c->object_->scene().sync_lists(*c);
    }
}

void Scene::run_update() {
    run_list<&Component::update>(updaters_);
}

void Scene::run_late_update() {
    run_list<&Component::late_update>(late_updaters_);
}

void Scene::run_fixed_step(float dt) {
    run_list<&Component::fixed_update>(fixed_updaters_);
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

void prune(std::vector<Owned<GameObject>>& list) {
    std::erase_if(list, [](const Owned<GameObject>& o) { return o->destroyed(); });
}
}  // namespace

void Scene::flush_destroyed() {
    updaters_.compact();
    late_updaters_.compact();
    fixed_updaters_.compact();
    if (!pending_destroy_) return;
    pending_destroy_ = false;
    if (flush_everything_)
        flush_everything();
    else
        flush_marked();
    dying_.clear();
    destroyed_at_.clear();
}

// Looks at every component and object of the scene for what was destroyed.
void Scene::flush_everything() {
    flush_everything_ = false;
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
    free_destroyed(false);
}

// The same as flush_everything, with the same calls in the same order, looking only at what was
// destroyed since the last flush and at the branches of the tree that lead to it.
void Scene::flush_marked() {
    // Callbacks in creation order, as the walk over every component gives them. A component
    // destroyed by a callback gets its own in turn when it comes later in that order; one that
    // comes earlier is freed without (the walk had passed it).
    const auto by_order = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    std::vector<Component*> due = dying_;
    std::sort(due.begin(), due.end(), by_order);
    size_t routed = dying_.size();
    for (size_t k = 0; k < due.size(); ++k) {
        Component* c = due[k];
        if (c->live_enabled_) {
            c->live_enabled_ = false;
            c->on_disable();
        }
        c->on_destroy();
        retire(engine_, *c);
        if (flush_everything_) {
            // A callback moved a root out of the scene: the rest as the walk over everything.
            for (size_t j = 0; j < components_.size(); ++j) {
                Component* d = components_[j];
                if (!d->destroyed_ || d->order_ <= c->order_) continue;
                if (d->live_enabled_) {
                    d->live_enabled_ = false;
                    d->on_disable();
                }
                d->on_destroy();
                retire(engine_, *d);
            }
            flush_everything_ = false;
            forget([](Component* d) { return d->destroyed_; });
            free_destroyed(false);
            return;
        }
        if (dying_.size() == routed) continue;
        std::vector<Component*> fresh(dying_.begin() + static_cast<long>(routed), dying_.end());
        routed = dying_.size();
        std::erase_if(fresh, [c](const Component* d) { return d->order_ < c->order_; });
        std::sort(fresh.begin(), fresh.end(), by_order);
        const long mid = static_cast<long>(due.size());
        due.insert(due.end(), fresh.begin(), fresh.end());
        std::inplace_merge(due.begin() + static_cast<long>(k) + 1, due.begin() + mid, due.end(), by_order);
    }
    forget_dying();
    // The branches: from each object destroyed, its parent (which lets go of it); from each object
    // that lost a component, itself; up to its root.
    for (GameObject* at : destroyed_at_)
        for (GameObject* o = at->destroyed() ? at->parent() : at; o && !o->flush_mark_; o = o->parent())
            o->flush_mark_ = true;
    free_destroyed(true);
}

// Takes the components destroyed since the last flush out of the scene's lists: each found by
// its creation order (the list is in that order), then one pass closes the gaps.
void Scene::forget_dying() {
    std::vector<size_t> gone;
    gone.reserve(dying_.size());
    for (const Component* d : dying_) {
        auto it = std::lower_bound(components_.begin(), components_.end(), d->order_,
                                   [](const Component* a, uint32_t order) { return a->order_ < order; });
        if (it == components_.end() || *it != d) {  // not where it should be: the slow way
            forget([](Component* c) { return c->destroyed_; });
            return;
        }
        gone.push_back(static_cast<size_t>(it - components_.begin()));
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (!gone.empty()) {
        size_t w = gone.front();
        for (size_t r = gone.front(), j = 0; r < components_.size(); ++r) {
            if (j < gone.size() && gone[j] == r) {
                ++j;
                continue;
            }
            components_[w++] = components_[r];
        }
        components_.resize(w);
    }
    std::erase_if(start_pending_, [](const Component* c) { return c->destroyed_; });
}

// Frees destroyed components of surviving objects, and destroyed objects with their subtrees,
// walking the whole tree or only its marked branches (in the same order).
void Scene::free_destroyed(bool marked_only) {
    std::vector<GameObject*> walk;
    for (auto& r : roots_)
        if (!marked_only || r->flush_mark_) walk.push_back(r.get());
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        o->flush_mark_ = false;
        if (o->destroyed()) continue;
        std::erase_if(o->components_, [](const Owned<Component>& c) { return c->destroyed_; });
        prune(o->children_);
        for (auto& ch : o->children_)
            if (!marked_only || ch->flush_mark_) walk.push_back(ch.get());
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
        mark_destroyed(*c);
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->on_destroy();
        retire(engine_, *components_[i]);
    }
    forget([](Component*) { return true; });
    updaters_.clear();
    late_updaters_.clear();
    fixed_updaters_.clear();
    roots_.clear();
    systems_.clear();
    dying_.clear();
    destroyed_at_.clear();
    pending_destroy_ = false;
}

void Scene::adopt_root(Owned<GameObject> object) {
    ++GameObject::moves_made_;
    flush_everything_ = true;  // it may hold what its old scene had noted as destroyed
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

Owned<GameObject> Scene::release_root(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
    if (it == roots_.end()) return nullptr;
    Owned<GameObject> owned = std::move(*it);
    roots_.erase(it);
    ++GameObject::moves_made_;
    flush_everything_ = true;  // what it holds may be among the destroyed noted
    std::vector<const Component*> moving;
    std::vector<GameObject*> walk{owned.get()};
    while (!walk.empty()) {
        GameObject* o = walk.back();
        walk.pop_back();
        for (auto& c : o->components_) {
            unlist(*c);
            moving.push_back(c.get());
        }
        for (auto& ch : o->children_) walk.push_back(ch.get());
    }
    std::sort(moving.begin(), moving.end());
    forget([&](Component* c) { return std::binary_search(moving.begin(), moving.end(), c); });
    return owned;
}

}  // namespace tp
