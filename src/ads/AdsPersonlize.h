// AdsPersonlize: the consent screen on which the player decides, once, whether adverts may be
// personalised. Shown while "PolicyCheck" is 0; Continue stores the choice as "npa", marks consent
// ("PolicyCheck", "yesCallpref") and requests the first banner. The stored choice reaches advert
// requests from the next start of the advert manager on.
// Depends on: PrefsStore, the live AdmobManager, the device's open-a-URL, settings (privacy site).
// Limits: fields are filled in by the scene builder; any left unset is skipped.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widget.h"

namespace tp {
class GameObject;
}

namespace game {

class AdsPersonlize : public tp::Component {
public:
    bool IsThisVelmora = false;  // which privacy page the privacy button opens
    tp::GameObject* AdPanel = nullptr;
    tp::GameObject* Personlisedbar = nullptr;
    tp::GameObject* Unpersonlisedbar = nullptr;
    tp::GameObject* AcceptText = nullptr;
    tp::GameObject* DeclineText = nullptr;
    tp::GameObject* continueBg = nullptr;  // carries the tp::Image whose colour shows the choice
    tp::GameObject* settingBar = nullptr;
    tp::Color continueBgGenuineClr{0.18f, 0.62f, 0.3f, 1.0f};
    int npaTempValue = 1;  // the pending choice: 1 non-personalised, 0 personalised

    void start() override;

    void Manage();
    void PersonalisedadsSet();
    void UnPersonalisedadsSet();
    void OnClickPrivacyPolicy();
    void Continue();

    // The page the privacy button opens: the privacy site joined with the page's name.
    std::string privacy_page_url() const;
};

}  // namespace game
