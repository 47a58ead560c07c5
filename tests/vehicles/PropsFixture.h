// A small world for the prop and camera tests: one engine with an in-memory store and a headless
// device, one scene built by the test, and frames of a chosen length on the virtual clock.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefsStore.h"
#include "support/Require.h"

struct PropsWorld {
    std::unique_ptr<tp::PrefsStore> prefs = tp::PrefsStore::in_memory();
    tp::HeadlessDevice device;
    tp::Engine engine;

    PropsWorld() {
        engine.services().prefs = prefs.get();
        engine.services().device = &device;
    }
    void load(std::function<void(tp::Scene&)> build, int index = 1) {
        engine.scenes().register_scene({index, "Props" + std::to_string(index), {std::move(build)}});
        engine.scenes().load_now(index);
    }
    tp::Scene& scene() { return tp::test::require(engine.scenes().active(), "loaded scene"); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
};
