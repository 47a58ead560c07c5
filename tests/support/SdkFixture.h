// SdkFixture: an engine with an in-memory store, a headless device, the built-in settings and the
// simulated ad network, stepped in 1/60 s frames of virtual time. Components are created on demand
// in the persistent scene. Platform only: the advert manager's fixture (AdsFixture) builds on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "support/Require.h"

namespace tp::test {

class SdkFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    SdkFixture() {
        auto& s = engine.services();
        s.prefs = prefs.get();
        s.device = &device;
        s.settings = &settings;
    }
    ~SdkFixture() override { engine.scenes().unload_all(); }

    // The network, created on first use so a test can change the settings first.
    SimulatedAdNetwork& net() {
        if (!network_) {
            network_ = std::make_unique<SimulatedAdNetwork>(engine, settings.ad_network);
            engine.services().ads = network_.get();
        }
        return *network_;
    }

    // The network goes (the host shuts it down) while the engine runs on.
    void drop_network() {
        engine.services().ads = nullptr;
        network_.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

    template <class T>
    T& make_component(const std::string& name) {
        return engine.scenes().persistent().create_object(name).template add_component<T>();
    }

    // Unit ids of the recorded requests of one format, in order.
    std::vector<std::string> units(AdFormat format) const {
        std::vector<std::string> out;
        for (auto& r : network_->requests())
            if (r.format == format) out.push_back(r.unit_id);
        return out;
    }

    // Lines of the log from the first that equals `from` on.
    std::vector<std::string> lines_from(const std::string& from) const {
        auto& l = log.lines();
        auto it = std::find(l.begin(), l.end(), from);
        return {it, l.end()};
    }

    LogCapture log;
    Engine engine;
    std::unique_ptr<PrefsStore> prefs = PrefsStore::in_memory();
    HeadlessDevice device;
    Settings settings;

private:
    std::unique_ptr<SimulatedAdNetwork> network_;
};

}  // namespace tp::test
