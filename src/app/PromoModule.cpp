// PromoModule: wires the desktop Android bridge for the promotion banners. With
// installed_packages_file set, a package lister reading that file answers the plug-in's calls so
// the installed-app filter can be tried by hand; without it the bridge has no runtime to attach to.
#include <memory>

#include "app/GameApp.h"
#include "platform/image/ImageDecoder.h"
#include "platform/sdk/AndroidBridge.h"
#include "platform/sdk/PackageLister.h"

namespace app {
namespace {

class PromoModule : public AppModule {
public:
    void install(GameApp& app) override {
        tp::PackageLister* lister = nullptr;
        if (!app.settings().installed_packages_file.empty())
            lister = &app.keep(std::make_unique<tp::PackageLister>(app.settings().installed_packages_file));
        auto& bridge = app.keep(std::make_unique<tp::DesktopAndroidBridge>(lister));
        app.engine().services().packages = lister;
        app.engine().services().android = &bridge;
    }

    // Banner images still being decoded count as downloads still coming in.
    size_t in_flight() const override { return tp::ImageDecodeQueue::decoding(); }
};

}  // namespace

std::unique_ptr<AppModule> make_promo_module() { return std::make_unique<PromoModule>(); }

}  // namespace app
