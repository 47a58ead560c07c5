// JarLoader: the bridge to the package-lister plug-in on the Android side. Its state lives in the
// engine's run state (one per engine, gone with it); its operations take the engine. Without an
// Android runtime (the desktop) attaching fails and every answer is the empty one, so nothing
// counts as installed.
// Depends on: tp::AndroidBridge (engine services). Limits: main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/sdk/AndroidBridge.h"

namespace tp {
class Engine;
}

namespace game {

class JarLoader : public tp::Component {
public:
    // What the bridge keeps for one run.
    struct State {
        explicit State(tp::Engine& e) : engine(e) {}
        tp::Engine& engine;
        bool LoggingEnabled = false;
        bool ScriptReady = false;
        std::optional<tp::JavaRef> ActivityContext;
        std::optional<tp::JavaRef> JavaClass;
        bool creating = false;  // GetInstance is adding the bridge object
        JarLoader* live = nullptr;
    };
    static State& state(tp::Engine& engine);

    void awake() override;
    void on_destroy() override;

    static void GetInstance(tp::Engine& engine);
    static std::string GetPackageList(tp::Engine& engine, const std::string& searchString);
    static int32_t GetDensity(tp::Engine& engine);
    static void DisplayToastMessage(tp::Engine& engine, const std::string& inString);
    static void CancelToastMessage(tp::Engine& engine);
    static void DebugLog(tp::Engine& engine, std::string_view Message);

    static constexpr float kDesktopScreenDpi = 96.0f;
};

}  // namespace game
