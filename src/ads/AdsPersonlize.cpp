/*
 * Asks the player about personalised adverts and records the answer. The two choice buttons change
 * only the pending value and the widgets that mirror it; nothing is stored until Continue, which
 * saves 1 (non-personalised) if neither was pressed.
 */
#include "ads/AdsPersonlize.h"

#include "ads/AdmobManager.h"
#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace game {
namespace {
void show(tp::GameObject* o, bool on) {
    if (o) o->set_active(on);
}
void paint(tp::GameObject* o, tp::Color c) {
    if (!o) return;
    if (auto* image = o->get_component<tp::Image>()) image->color = c;
}
}  // namespace

void AdsPersonlize::start() {
    // A missing key reads as 0, so a first run asks; any other stored value hides the screen.
    const bool ask = prefs(*this).get_int(keys::kPolicyCheck, 0) == 0;
    game_object().set_active(ask);
    show(AdPanel, true);
    // The start scene moves on after 2 seconds; the question stays on screen until it is answered.
    if (ask) game_object().dont_destroy_on_load();
}

void AdsPersonlize::Manage() {
    if (settingBar) settingBar->set_active(!settingBar->active_self());
}

void AdsPersonlize::PersonalisedadsSet() {
    show(Unpersonlisedbar, false);
    show(Personlisedbar, true);
    show(AcceptText, true);
    show(DeclineText, false);
    npaTempValue = 0;
    paint(continueBg, continueBgGenuineClr);
}

void AdsPersonlize::UnPersonalisedadsSet() {
    show(Unpersonlisedbar, true);
    show(Personlisedbar, false);
    show(AcceptText, false);
    show(DeclineText, true);
    npaTempValue = 1;
    paint(continueBg, tp::Color::red());
}

// Adds a slash only when a non-empty site lacks one. An empty site gives the bare page name, which
// OnClickPrivacyPolicy then refuses to open.
std::string AdsPersonlize::privacy_page_url() const {
    std::string site = settings(*this).privacy_site_url;
    if (!site.empty() && site.back() != '/') site += '/';
    return site + (IsThisVelmora ? "privacy.html" : "quillon-privacy.html");
}

void AdsPersonlize::OnClickPrivacyPolicy() {
    const std::string url = privacy_page_url();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; it is case-sensitive.
    if (url.rfind("https://", 0) != 0) {
        tp::log("AdsPersonlize: privacy_site_url is not an https address; privacy page not opened");
        return;
    }
    if (auto* d = device(*this)) d->open_url(url);
}

void AdsPersonlize::Continue() {
    prefs(*this).set_int(keys::kNpa, npaTempValue);
    game_object().set_active(false);
    // Once moved to the persistent scene, the object would outlive scene changes, so it is
    // destroyed here; in an ordinary scene, hiding it is enough.
    if (&game_object().scene() == &engine().scenes().persistent()) game_object().destroy();
    prefs(*this).set_int(keys::kPolicyCheck, 1);
    prefs(*this).set_int(keys::kYesCallpref, 1);
    if (AdmobManager* m = AdmobManager::of(*this))
        m->RequestBanner();
    else
        tp::log("AdsPersonlize: no advert manager; the first banner was not requested");
}

}  // namespace game
