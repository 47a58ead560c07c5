/*
 * Shows one banner of a promotion set and opens its link on a tap, reading both from the live
 * IAS_Manager. The widget polls: update() retries LoadTexture() until it succeeds, and compares
 * its own time with the time at which the manager last marked the set ready. A newer set clears
 * textureSet, so the picture is fetched again on the next frame while the old one stays in place.
 */
#include "promo/IAS_Handler.h"

#include <cctype>
#include <string>

#include "game/GameServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "promo/IAS_Manager.h"

namespace game {

void IAS_Handler::awake() {
    TextureIas = game_object().get_component<tp::RawImage>();
    if (!textureSet && TextureIas) TextureIas->color = {1.0f, 1.0f, 1.0f, 0.0f};
}

void IAS_Handler::start() {
    if (!textureSet) LoadTexture();
}

void IAS_Handler::update() {
    if (!textureSet) LoadTexture();
    IAS_Manager* m = IAS_Manager::of(*this);
    if (!m) return;
    const float t = backscreen_ad ? m->BackscreenLastUpdated() : m->MainLastUpdated();
    // With LastUpdated 3.0 and a set marked ready at 12.5, this frame stores the current time and
    // the next call loads the texture. The stored time has to pass t, or the banner would reload
    // on every frame.
    if (LastUpdated <= t) {
        LastUpdated = static_cast<float>(time().time);
        textureSet = false;
    }
}

void IAS_Handler::LoadTexture() {
    IAS_Manager* m = IAS_Manager::of(*this);
    if (!m) return;
    if (!(backscreen_ad ? m->Backscreen_IASReady() : m->Main_IASReady())) return;
    // Null means an index outside the list or an image that did not load; textureSet then stays
    // false and update() asks again.
    if (!m->GetAdTexture(bannerID, backscreen_ad)) return;
    tp::TexturePtr texture = m->GetAdTexture(bannerID, backscreen_ad);
    if (TextureIas) {
        TextureIas->texture = std::move(texture);
        TextureIas->color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    textureSet = true;
}

bool IAS_Handler::link_openable(std::string_view url) {
    std::string scheme;
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view rest = url.substr(colon);
    const bool scheme_ok = ((scheme == "http" || scheme == "https") && rest.substr(0, 3) == "://") ||
                           (scheme == "market" && rest.substr(0, 3) == "://");
    if (!scheme_ok) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

void IAS_Handler::FncBtnPress() {
    tp::log(game_object().name + ": I am clicked.");
    IAS_Manager* m = IAS_Manager::of(*this);
    if (!m || !(backscreen_ad ? m->Backscreen_IASReady() : m->Main_IASReady())) return;
    const std::string url = m->GetAdURL(bannerID, backscreen_ad);
    if (url.empty()) return;
    if (!link_openable(url)) {
        tp::log("IAS_Handler: not opening \"" + url + "\" (only http, https and market links)");
        return;
    }
    if (tp::Device* d = device(*this)) d->open_url(url);
}

void IAS_Handler::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"bannerID", std::to_string(bannerID)});
    out.push_back({"backscreen", backscreen_ad ? "1" : "0"});
    out.push_back({"textureSet", textureSet ? "1" : "0"});
    const bool shown = TextureIas && TextureIas->texture && TextureIas->color.a > 0.0f;
    out.push_back({"shown", shown ? "1" : "0"});
    if (shown)
        out.push_back({"image", std::to_string(TextureIas->texture->width) + "x" +
                                    std::to_string(TextureIas->texture->height)});
}

}  // namespace game
