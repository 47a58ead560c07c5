/*
 * Routes package, density and toast requests to a Java class through the engine's Android bridge,
 * keeping one bridge object and two cached Java references per engine. Each request first runs
 * GetInstance, which creates the object if none has registered yet and looks up the references
 * when either is missing. The request then tests the references it needs and otherwise falls back
 * to an empty string, the screen's own DPI or just a log line. awake and GetInstance share the
 * creating, ScriptReady and live fields to tell the first object from a duplicate.
 */
#include "promo/JarLoader.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"

namespace game {

JarLoader::State& JarLoader::state(tp::Engine& engine) { return engine.run_state<State>(); }

void JarLoader::awake() {
    State& s = state(engine());
    // GetInstance sets live and ScriptReady itself once add_component has returned, so nothing is
    // recorded here.
    if (s.creating) return;
    if (s.ScriptReady && s.live != this) {
        game_object().destroy();
        DebugLog(engine(), "Destroyed duplicate JarLoader!");
        return;
    }
    s.ScriptReady = true;
    s.live = this;
}

void JarLoader::on_destroy() {
    State& s = state(engine());
    // A duplicate removed by awake also passes through here; the test keeps it from clearing the
    // pointer to the surviving object.
    if (s.live == this) s.live = nullptr;
}

void JarLoader::DebugLog(tp::Engine& engine, std::string_view Message) {
    if (state(engine).LoggingEnabled) tp::log(Message);
}

void JarLoader::GetInstance(tp::Engine& engine) {
    State& s = state(engine);
    DebugLog(engine, "Running GetInstance..");
    if (!s.ScriptReady) {
        tp::GameObject& o = engine.scenes().persistent().create_object("JarLoaderObj");
        s.creating = true;  // its creation step must not count it a duplicate
        JarLoader& made = o.add_component<JarLoader>();
        s.creating = false;
        s.live = &made;
        s.ScriptReady = true;
        DebugLog(engine, "JarLoader was created");
    }
    // The references are fetched as a pair, so one missing makes both be looked up again. A failed
    // attach leaves them unchanged and the next request tries again.
    if (!s.ActivityContext || !s.JavaClass) {
        tp::AndroidBridge* b = engine.services().android;
        if (!b || b->attach_current_thread() < 0) {
            DebugLog(engine, "Failed to attach current thread to Java (Dalvik) VM");
            return;
        }
        s.ActivityContext = b->get_static_object_field(tp::kAndroidPlayerClass, tp::kCurrentActivityField);
        s.JavaClass = b->find_class(tp::kPackageListerClass);
    }
}

std::string JarLoader::GetPackageList(tp::Engine& engine, const std::string& searchString) {
    GetInstance(engine);
    const State& s = state(engine);
    DebugLog(engine, "Getting package list..");
    std::string answer;
    // JavaClass is filled only after GetInstance has found a bridge, which is why the android
    // pointer is not tested again.
    if (s.JavaClass && s.ActivityContext) {
        DebugLog(engine, "About to get package list, here we go!");
        tp::JavaValue v = engine.services().android->call_static(*s.JavaClass, "GetPackageList",
                                                                 {*s.ActivityContext, searchString});
        // A result of another type leaves the answer empty, just as a missing class does.
        if (auto* text = std::get_if<std::string>(&v)) answer = *text;
    } else {
        DebugLog(engine, "The Java class or ActivityContext wasn't ready when getting package list!");
    }
    DebugLog(engine, "Getting package list..");
    if (answer.empty())
        DebugLog(engine, "Output was null or empty!");
    else
        DebugLog(engine, "Output: " + answer);
    return answer;
}

int32_t JarLoader::GetDensity(tp::Engine& engine) {
    GetInstance(engine);
    const State& s = state(engine);
    DebugLog(engine, "Getting display density..");
    if (s.JavaClass && s.ActivityContext) {
        tp::JavaValue v = engine.services().android->call_static(*s.JavaClass, "GetDensity", {*s.ActivityContext});
        // A result that is not a 32-bit integer goes on to the DPI fallback.
        if (auto* d = std::get_if<int32_t>(&v)) return *d;
    }
    DebugLog(engine, "Failed to get display density!");
    // The screen's DPI to the nearest integer, halves to the even neighbour.
    const tp::Device* d = engine.services().device;
    return static_cast<int32_t>(std::nearbyint(d ? d->screen_dpi : kDesktopScreenDpi));
}

void JarLoader::DisplayToastMessage(tp::Engine& engine, const std::string& inString) {
    GetInstance(engine);
    const State& s = state(engine);
    if (s.JavaClass) {
        // Only the class is required here. Without an ActivityContext the first argument stays a
        // default JavaValue, so the text and the number keep their positions.
        std::vector<tp::JavaValue> args(3);
        if (s.ActivityContext) args[0] = *s.ActivityContext;
        args[1] = inString;
        args[2] = int32_t{5};
        engine.services().android->call_static(*s.JavaClass, "DisplayToast", args);
        DebugLog(engine, "Toast has been popped!");
    } else {
        DebugLog(engine, "The Java class wasn't ready when displaying a toast!");
    }
}

void JarLoader::CancelToastMessage(tp::Engine& engine) {
    GetInstance(engine);
    const State& s = state(engine);
    if (s.JavaClass) {
        engine.services().android->call_static(*s.JavaClass, "ForceEndToast", {});
        DebugLog(engine, "Toast has been cancelled!");
    } else {
        DebugLog(engine, "The Java class wasn't ready when cancelling a toast!");
    }
}

}  // namespace game
