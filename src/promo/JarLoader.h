// JarLoader: the bridge to the package-lister plug-in on the Android side. Its state is static and
// kept for the whole run; its operations are static too. Without an Android runtime (the desktop)
// attaching fails and every answer is the empty one, so nothing counts as installed.
// Depends on: tp::AndroidBridge (engine services). Limits: main thread only; the engine is the one
// the last manager bound (a new engine starts a new run: handles and ScriptReady are reset).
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
    static bool LoggingEnabled;
    static bool ScriptReady;
    static std::optional<tp::JavaRef> ActivityContext;
    static std::optional<tp::JavaRef> JavaClass;

    void awake() override;
    void on_destroy() override;

    static void GetInstance();
    static std::string GetPackageList(const std::string& searchString);
    static int32_t GetDensity();
    static void DisplayToastMessage(const std::string& inString);
    static void CancelToastMessage();
    static void DebugLog(std::string_view Message);

    // The engine whose bridge and scenes the static operations use. Binding starts a new run (the
    // handles and ScriptReady are cleared); the host binds at start and unbinds before the engine
    // goes. A manager binds its own engine if nothing else has.
    static void Bind(tp::Engine& engine);
    static void Unbind(const tp::Engine& engine);
    static bool BoundTo(const tp::Engine& engine) { return engine_ == &engine; }

    static constexpr float kDesktopScreenDpi = 96.0f;

private:
    static tp::Engine* engine_;
    static bool creating_;
    static JarLoader* live_;
};

}  // namespace game
