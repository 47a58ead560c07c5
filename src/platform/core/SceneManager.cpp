/*
 * Replaces the loaded scene in two phases: a request only records what to load, and finish_frame
 * makes the swap. An immediate request leaves an index and its scene is built whole during the
 * swap, while a background request gets one stage from each step_background_load call and is
 * swapped in once its stages run out. Both paths meet in finish_frame, which retires the old scene
 * before the new one goes live. The persistent scene stays outside this cycle.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tp {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, -1, "DontDestroyOnLoad")) {
    persistent_->go_live();
}

SceneManager::~SceneManager() { unload_all(); }

// Runs again from the destructor after an explicit call, which is harmless because resetting an
// empty pointer does nothing.
void SceneManager::unload_all() {
    background_.reset();
    active_.reset();
    persistent_.reset();
}

// Registering a build index a second time replaces the earlier definition.
void SceneManager::register_scene(SceneDefinition definition) {
    const int index = definition.build_index;
    definitions_[index] = std::move(definition);
}

bool SceneManager::has_scene(int build_index) const { return definitions_.count(build_index) > 0; }

void SceneManager::load_scene(int build_index) {
    if (!TP_ASSERT(has_scene(build_index), "Scene " + std::to_string(build_index) + " is not registered; load ignored"))
        return;
    // There is one slot, so the last request before finish_frame wins. The check above keeps
    // definitions_.at from throwing there.
    pending_index_ = build_index;
}

void SceneManager::load_scene(std::string_view name) {
    // The map is walked in ascending index, so of two scenes sharing a name the lowest index is
    // loaded.
    for (const auto& [index, definition] : definitions_)
        if (definition.name == name) return load_scene(index);
    TP_ASSERT(false, "no scene named \"" + std::string(name) + "\" is registered; load ignored");
}

std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(int build_index) {
    auto handle = std::make_shared<AsyncLoad>();
    auto it = definitions_.find(build_index);
    if (!TP_ASSERT(it != definitions_.end(),
                   "Scene " + std::to_string(build_index) + " is not registered; load ignored"))
        return handle;
    // A new request drops a background load still in progress, with its partly built scene.
    background_ = std::make_unique<Background>();
    // The pointer stays valid while other scenes are registered, since std::map does not move its
    // elements.
    background_->def = &it->second;
    background_->scene = std::make_unique<Scene>(engine_, build_index, it->second.name);
    background_->handle = handle;
    return handle;
}

std::unique_ptr<Scene> SceneManager::build(const SceneDefinition& def) {
    auto scene = std::make_unique<Scene>(engine_, def.build_index, def.name);
    for (auto& stage : def.stages) stage(*scene);
    return scene;
}

void SceneManager::load_now(int build_index) {
    load_scene(build_index);
    finish_frame();
}

void SceneManager::step_background_load() {
    if (!background_) return;
    Background& b = *background_;
    const size_t total = b.def->stages.size();
    if (b.next_stage < total) b.def->stages[b.next_stage++](*b.scene);
    // Not after the last: the scene goes live at the end of this frame, and what the host does now
    // would weigh on the frame that first shows it.
    if (b.next_stage < total && engine_.prepare_scene) engine_.prepare_scene(*b.scene);
    // The last tenth is the swap itself, as on the phones' engine.
    b.handle->progress_ = total == 0 ? 0.9f : 0.9f * static_cast<float>(b.next_stage) / static_cast<float>(total);
}

void SceneManager::finish_frame() {
    std::unique_ptr<Scene> next;
    std::shared_ptr<AsyncLoad> handle;
    if (pending_index_ >= 0) {
        next = build(definitions_.at(pending_index_));
        pending_index_ = -1;
        background_.reset();  // an immediate load wins over a background one
    } else if (background_ && background_->next_stage >= background_->def->stages.size()) {
        next = std::move(background_->scene);
        // Kept past the reset below, because the handle is marked done only after the scene is
        // live.
        handle = background_->handle;
        background_.reset();
    }
    if (!next) return;
    if (active_) {
        active_->destroy_all();
        active_.reset();
    }
    active_ = std::move(next);
    active_->go_live();
    if (handle) {
        handle->progress_ = 1.0f;
        handle->done_ = true;
    }
    // Comes last, so the host sees the new scene active and the handle finished.
    if (engine_.on_scene_loaded) engine_.on_scene_loaded(*active_);
}

GameObject* SceneManager::find(std::string_view name, bool active_only) const {
    if (!persistent_) return nullptr;
    if (active_)
        if (auto* o = active_->find(name, active_only)) return o;
    return persistent_->find(name, active_only);
}

void SceneManager::move_to_persistent(GameObject& object) {
    Scene& from = object.scene();
    // Without this an object already there would be released and adopted by the same scene.
    if (&from == persistent_.get()) return;
    auto owned = from.release_root(object);
    if (owned) persistent_->adopt_root(std::move(owned));
}

}  // namespace tp
