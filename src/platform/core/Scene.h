// Scene: owns a tree of GameObjects and the flat list of their components that the frame loop walks
// in creation order (parents before children). A scene is built while not live (no lifecycle calls),
// then goes live: awake and on_enable run for every active component in tree order. Components added
// during a frame get their first frame calls in the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FrameList.h"
#include "platform/core/Pool.h"

namespace tp {

class Component;
class Engine;
class GameObject;

// Per-scene machinery stepped by the frame loop (the physics world is one).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void fixed_step(float dt) = 0;  // after every component's fixed_update of the step
};

class Scene {
public:
    Scene(Engine& engine, int build_index, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int build_index() const { return build_index_; }
    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }
    bool live() const { return live_; }

    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    const std::vector<Owned<GameObject>>& roots() const { return roots_; }

    // First object of that name in tree order (depth-first), active or not unless asked.
    GameObject* find(std::string_view name, bool active_only = false) const;

    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T, class... Args>
    T& add_system(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }

    // Frame phases, called by the Engine.
    void go_live();
    void run_start();
    void run_update();
    void run_late_update();
    void run_fixed_step(float dt);
    void run_application_pause(bool paused);
    void flush_destroyed();
    void destroy_all();  // on_disable/on_destroy for everything, then frees the tree

    // Bookkeeping, called by GameObject and Component.
    void register_component(Component& c);
    void activate_component(Component& c);             // delivers awake/on_enable when due
    void deactivate_component(Component& c);           // delivers on_disable when due
    void mark_destroyed(Component& c);                 // no more frame calls; handles to it turn invalid
    void drop_frame_call(Component& c, uint8_t call);  // c has nothing to do in that phase
    // Something on `at` was destroyed: the object itself, or one of its components.
    void note_destroyed(GameObject& at) {
        pending_destroy_ = true;
        destroyed_at_.push_back(&at);
    }
    void adopt_root(Owned<GameObject> object);
    Owned<GameObject> release_root(GameObject& object);
    size_t component_count() const { return components_.size(); }
    // Components on the update list (running ones with an update of their own).
    size_t updating_count() const { return updaters_.size(); }

private:
    friend class GameObject;
    Engine& engine_;
    int build_index_;
    std::string name_;
    bool live_ = false;
    bool pending_destroy_ = false;
    std::vector<Owned<GameObject>> roots_;
    template <void (Component::*kCall)()>
    void run_list(FrameList& list);
    void sync_lists(Component& c);  // puts c on or takes it off its phases' lists as c.runs() says
    void unlist(Component& c);
    void forget(const std::function<bool(Component*)>& gone);

    std::vector<Component*> components_;  // creation order: parents before children
    uint32_t next_order_ = 0;
    FrameList updaters_;  // running components with work in each phase, same order
    FrameList late_updaters_;
    FrameList fixed_updaters_;
    std::vector<Component*> start_pending_;
    // Since the last flush: the components marked destroyed, and where destroy() was called, so a
    // flush visits only the branches of the tree that changed. A root moved out of the scene in
    // the meantime makes the next flush look at everything, as it once always did.
    std::vector<Component*> dying_;
    std::vector<GameObject*> destroyed_at_;
    bool flush_everything_ = false;
    void flush_marked();
    void flush_everything();
    void forget_dying();
    void free_destroyed(bool marked_only);
    std::vector<std::unique_ptr<SceneSystem>> systems_;
};

}  // namespace tp
