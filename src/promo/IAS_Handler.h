// IAS_Handler: one promotion banner on screen. Sits on a raw image widget, shows banner `bannerID`
// (1-based) of the main or the backscreen set, reloads by itself in the frame after its set was
// loaded again, and opens the banner's link when its button is tapped.
// Depends on: the live IAS_Manager, the device (open URL), tp::RawImage on the same object.
// Limits: a link is opened only when it is http, https or the store's market:// scheme.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Inspect.h"

namespace tp {
class RawImage;
}

namespace game {

class IAS_Handler : public tp::Component, public tp::Inspectable {
public:
    int32_t bannerID = 1;
    bool backscreen_ad = false;
    bool textureSet = false;
    float LastUpdated = 0.0f;
    tp::RawImage* TextureIas = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    void LoadTexture();
    void FncBtnPress();

    void inspect(std::vector<tp::StateField>& out) const override;

    // http://, https:// and market:// links without control characters.
    static bool link_openable(std::string_view url);
};

}  // namespace game
