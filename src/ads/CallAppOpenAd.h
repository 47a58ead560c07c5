// CallAppOpenAd: the scene component that starts the first app-open load when it first runs and
// asks for a show each time the app comes back from the background. It survives scene loads; a
// second copy removes itself. Depends on: AppOpenAdManager, the advertising SDK and settings.
#pragma once

#include "ads/AppOpenAdManager.h"
#include "platform/core/Component.h"

namespace game {

class CallAppOpenAd : public tp::Component {
public:
    void awake() override;
    void start() override;
    void on_application_pause(bool paused) override;
    void on_destroy() override;

private:
    bool duplicate_ = false;
};

}  // namespace game
