// AdsFixture: the SDK fixture with the advert manager: made as scene 0 makes it, and the live one.
#pragma once

#include "ads/AdmobManager.h"
#include "support/SdkFixture.h"

namespace tp::test {

class AdsFixture : public SdkFixture {
protected:
    // The run's live advert manager (the test fails without one).
    game::AdmobManager& live_manager() { return require(game::AdmobManager::of(engine), "advert manager"); }

    // A manager as scene 0 builds it: configured from the settings, awake at once, started next frame.
    game::AdmobManager& make_manager() {
        net();
        auto& m =
            engine.scenes().persistent().create_object("AdmobManager").add_component<game::AdmobManager>();
        m.configure(settings.ads);
        return m;
    }
};

}  // namespace tp::test
