// SceneManager: scenes registered by build index, each built in code by a list of stages. A load
// at once replaces the loaded scene at the end of the frame; a background load builds one stage per
// frame into a scene that is not yet live (the host may look at it after each stage but the last:
// Engine::prepare_scene), reports its progress from 0 to 1, and replaces the loaded scene at the end
// of the frame in which the last stage was built. Objects marked to survive scene
// loads live in a persistent scene that is never replaced.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Engine;
class GameObject;
class Scene;

using SceneStage = std::function<void(Scene&)>;

struct SceneDefinition {
    int build_index = 0;
    std::string name;
    std::vector<SceneStage> stages;
};

class AsyncLoad {
public:
    float progress() const { return progress_; }  // 0 to 1
    bool is_done() const { return done_; }

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    void unload_all();  // every scene, the persistent one too (engine shutdown)

    void register_scene(SceneDefinition definition);
    bool has_scene(int build_index) const;

    void load_scene(int build_index);  // replaced at the end of this frame
    void load_scene(std::string_view name);  // the registered scene of that name
    std::shared_ptr<AsyncLoad> load_scene_async(int build_index);
    void load_now(int build_index);    // host start-up: builds and goes live immediately

    Scene* active() const { return active_.get(); }
    Scene& persistent() const { return *persistent_; }

    // First object of that name: loaded scene first, then the persistent scene.
    GameObject* find(std::string_view name, bool active_only = false) const;
    template <class F>
    void for_each_scene(F&& f) const {
        if (persistent_) f(*persistent_);
        if (active_) f(*active_);
    }

    // Frame phases, called by the Engine.
    void step_background_load();  // one stage of a running background load
    void finish_frame();          // swaps in a finished load

    void move_to_persistent(GameObject& object);

private:
    std::unique_ptr<Scene> build(const SceneDefinition& def);

    Engine& engine_;
    std::map<int, SceneDefinition> definitions_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    int pending_index_ = -1;

    struct Background {
        const SceneDefinition* def = nullptr;
        std::unique_ptr<Scene> scene;
        size_t next_stage = 0;
        std::shared_ptr<AsyncLoad> handle;
    };
    std::unique_ptr<Background> background_;
};

}  // namespace tp
