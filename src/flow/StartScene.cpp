/*
 * Decides at startup whether to ask for a rating or go on to the menu scene. start() keeps a count
 * in the store: at the prompt value it opens the star panel and waits for the player, otherwise it
 * adds one and schedules the menu. Stars() sends the answer down a low or high path by timer, and
 * both paths, like closing the panel, lead to schedule_menu(). The analytics methods pass their
 * arguments on to the shared analytics functions.
 */
#include "flow/StartScene.h"

#include <cstdint>
#include <limits>

#include "ads/AnalyticsEvents.h"
#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace game {
namespace {

void set_shown(tp::GameObject* object, bool shown) {
    if (object) object->set_active(shown);
}

}  // namespace

void StartScene::start() {
    const int32_t review = prefs(*this).get_int(keys::kReview, 0);
    // This branch returns without writing the count, so if the player leaves without answering,
    // the prompt comes back at the next start.
    if (review == keys::kReviewShowPrompt) {
        set_shown(starPanel, true);
        tp::log("is this calling two");
        // All stars start hidden because show_stars() only switches stars on.
        for (tp::Image* image : starImage)
            if (image) image->game_object().set_active(false);
        return;
    }
    // A store edited to the top value stays there rather than wrapping to a negative count.
    const int32_t next = review == std::numeric_limits<int32_t>::max() ? review : review + 1;
    prefs(*this).set_int(keys::kReview, next);
    schedule_menu();
}

void StartScene::LoadNextScene() {
    engine().scenes().load_scene(kMenuScene);
}

void StartScene::schedule_menu() {
    set_shown(LoadingPanel, false);
    // inspect() looks the timer up by this name, so the two strings must match.
    invoke("LoadNextScene", kMenuDelay, [this] { LoadNextScene(); });
}

void StartScene::show_stars(int count) {
    for (int i = 0; i < count; ++i)
        if (starImage[static_cast<size_t>(i)])
            starImage[static_cast<size_t>(i)]->game_object().set_active(true);
}

// The rating is kept in startcOUNT because OkThanks() reads it later, when its timer fires. A 3
// lights three stars and leads to CancelRate(); a 4 lights four and leads to OkThanks(). Numbers
// outside 1 to kStarCount are only recorded: no star lights and no timer starts, which also keeps
// show_stars() inside the array.
void StartScene::Stars(int star) {
    startcOUNT = star;
    if (star >= 1 && star <= 3) {
        show_stars(star);
        invoke("CancelRate", kLowRatingDelay, [this] { CancelRate(); });
    } else if (star >= 4 && star <= kStarCount) {
        show_stars(star);
        invoke("OkThanks", kHighRatingDelay, [this] { OkThanks(); });
    }
}

// The low-rating ending thanks the player without opening the store page, and sets the count to 0
// so that counting begins again at the next start.
void StartScene::CancelRate() {
    set_shown(starPanel, false);
    set_shown(thankyouPanel, true);
    invoke("OffThanks", kThanksDelay, [this] { OffThanks(); });
    prefs(*this).set_int(keys::kReview, 0);
    schedule_menu();
}

void StartScene::OkThanks() {
    set_shown(starPanel, false);
    // Only ratings above 3 go on to the store page; with a lower one this method just closes the
    // panels.
    if (startcOUNT > 3) callForReview();
    set_shown(thankyouPanel, false);
}

void StartScene::callForReview() {
    // The menu is scheduled before the page is opened, so the scene moves on even when there is no
    // device to open it.
    schedule_menu();
    prefs(*this).set_int(keys::kReview, keys::kReviewDone);
    RateUs();
}

void StartScene::OffStar_Panel() {
    set_shown(starPanel, false);
    prefs(*this).set_int(keys::kReview, keys::kReviewDone);
    // Closing is an ending like the others: without this the player would be left on an empty scene.
    schedule_menu();
}

void StartScene::RatePanel() {
    set_shown(starPanel, false);
    set_shown(thankyouPanel, true);
}

void StartScene::OffThanks() {
    set_shown(thankyouPanel, false);
}

void StartScene::RateUs() {
    if (tp::Device* d = device(*this)) d->open_url(settings(*this).store_page_url);
}

void StartScene::FireBaseEvenetClick(const std::string& name) {
    TwoParamAnalyticsFunc("ButtonPressedOrvanta", "ScreenName", "StartScene", "ButtonClicked", name);
}

// The analytics:: prefix is needed in this and the next two methods: without it the name would
// find the member itself instead of the free function.
void StartScene::OneParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                                       const std::string& param1Value) {
    analytics::OneParamAnalyticsFunc(engine(), EventName, param1, param1Value);
}

void StartScene::TwoParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                                       const std::string& param1Value, const std::string& param2,
                                       const std::string& param2Value) {
    analytics::TwoParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value);
}

void StartScene::ThreeParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                                         const std::string& param1Value, const std::string& param2,
                                         const std::string& param2Value, const std::string& param3,
                                         const std::string& param3Value) {
    analytics::ThreeParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                       param3Value);
}

void StartScene::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"startcOUNT", std::to_string(startcOUNT)});
    out.push_back({"menu_scheduled", is_invoking("LoadNextScene") ? "1" : "0"});
}

}  // namespace game
