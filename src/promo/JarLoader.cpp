/*
 * Lets static callers ask an Android Java class for the package list, the display density and
 * toasts. Each request first runs GetInstance, which makes the one live component in the
 * persistent scene if none is ready, then looks up the activity and class handles that the Java
 * calls need. Those handles last until Bind or Unbind clears them, and a request made without them
 * logs a message and falls back.
 */
#include "promo/JarLoader.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"

namespace game {

bool JarLoader::LoggingEnabled = false;
bool JarLoader::ScriptReady = false;
std::optional<tp::JavaRef> JarLoader::ActivityContext;
std::optional<tp::JavaRef> JarLoader::JavaClass;
tp::Engine* JarLoader::engine_ = nullptr;
bool JarLoader::creating_ = false;
// Only compared by address, never dereferenced here.
JarLoader* JarLoader::live_ = nullptr;

namespace {
tp::AndroidBridge* bridge(tp::Engine* e) { return e ? e->services().android : nullptr; }
}  // namespace

void JarLoader::Bind(tp::Engine& engine) {
    engine_ = &engine;
    ScriptReady = false;
    live_ = nullptr;
    ActivityContext.reset();
    JavaClass.reset();
}

void JarLoader::Unbind(const tp::Engine& engine) {
    // An engine that is no longer the bound one is ignored, so its late teardown cannot wipe the
    // state of the engine bound after it.
    if (engine_ != &engine) return;
    engine_ = nullptr;
    ScriptReady = false;
    live_ = nullptr;
    ActivityContext.reset();
    JavaClass.reset();
}

void JarLoader::awake() {
    // While GetInstance adds the component, it records live_ and ScriptReady itself.
    if (creating_) return;
    if (ScriptReady && live_ != this && engine_ == &engine()) {
        game_object().destroy();
        DebugLog("Destroyed duplicate JarLoader!");
        return;
    }
    // Must come before the two assignments below, because Bind clears both ScriptReady and live_.
    if (!BoundTo(engine())) Bind(engine());
    ScriptReady = true;
    live_ = this;
}

void JarLoader::on_destroy() {
    // A duplicate being destroyed is not live_, so the surviving component stays recorded.
    if (live_ == this) live_ = nullptr;
}

void JarLoader::DebugLog(std::string_view Message) {
    if (LoggingEnabled) tp::log(Message);
}

void JarLoader::GetInstance() {
    DebugLog("Running GetInstance..");
    if (!ScriptReady && engine_) {
        tp::Scene& scene = engine_->scenes().persistent();
        tp::GameObject& o = scene.create_object("JarLoaderObj");
        creating_ = true;  // its creation step must not count it a duplicate
        JarLoader& made = o.add_component<JarLoader>();
        creating_ = false;
        live_ = &made;
        ScriptReady = true;
        DebugLog("JarLoader was created");
    }
    // Both handles are looked up again while either is missing, so a failed attach is retried at
    // the next request.
    if (!ActivityContext || !JavaClass) {
        tp::AndroidBridge* b = bridge(engine_);
        if (!b || b->attach_current_thread() < 0) {
            DebugLog("Failed to attach current thread to Java (Dalvik) VM");
            return;
        }
        ActivityContext = b->get_static_object_field(tp::kAndroidPlayerClass, tp::kCurrentActivityField);
        JavaClass = b->find_class(tp::kPackageListerClass);
    }
}

std::string JarLoader::GetPackageList(const std::string& searchString) {
    GetInstance();
    DebugLog("Getting package list..");
    std::string answer;
    if (JavaClass && ActivityContext) {
        DebugLog("About to get package list, here we go!");
        // The bridge needs no null test: GetInstance fills the handles only through a non-null
        // one, and Bind and Unbind clear them whenever engine_ changes.
        tp::JavaValue v = bridge(engine_)->call_static(*JavaClass, "GetPackageList", {*ActivityContext, searchString});
        // A result of another type leaves the answer empty, just as missing handles do.
        if (auto* s = std::get_if<std::string>(&v)) answer = *s;
    } else {
        DebugLog("The Java class or ActivityContext wasn't ready when getting package list!");
    }
    DebugLog("Getting package list..");
    if (answer.empty())
        DebugLog("Output was null or empty!");
    else
        DebugLog("Output: " + answer);
    return answer;
}

int32_t JarLoader::GetDensity() {
    GetInstance();
    DebugLog("Getting display density..");
    if (JavaClass && ActivityContext) {
        tp::JavaValue v = bridge(engine_)->call_static(*JavaClass, "GetDensity", {*ActivityContext});
        if (auto* d = std::get_if<int32_t>(&v)) return *d;
    }
    // Also reached when the Java call returned something other than an int32_t.
    DebugLog("Failed to get display density!");
    // The screen's DPI to the nearest integer, halves to the even neighbour.
    const tp::Device* d = engine_ ? engine_->services().device : nullptr;
    // For example 96.5 gives 96 and 97.5 gives 98; without a device the desktop constant is used.
    return static_cast<int32_t>(std::nearbyint(d ? d->screen_dpi : kDesktopScreenDpi));
}

void JarLoader::DisplayToastMessage(const std::string& inString) {
    GetInstance();
    if (JavaClass) {
        std::vector<tp::JavaValue> args(3);
        // Unlike the two queries above, a toast needs only the class; without an activity the
        // first argument keeps its default value.
        if (ActivityContext) args[0] = *ActivityContext;
        args[1] = inString;
        args[2] = int32_t{5};
        bridge(engine_)->call_static(*JavaClass, "DisplayToast", args);
        DebugLog("Toast has been popped!");
    } else {
        DebugLog("The Java class wasn't ready when displaying a toast!");
    }
}

void JarLoader::CancelToastMessage() {
    GetInstance();
    if (JavaClass) {
        bridge(engine_)->call_static(*JavaClass, "ForceEndToast", {});
        DebugLog("Toast has been cancelled!");
    } else {
        DebugLog("The Java class wasn't ready when cancelling a toast!");
    }
}

}  // namespace game
