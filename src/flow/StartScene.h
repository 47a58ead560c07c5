// StartScene: the controller of the start scene (scene 0). From the stored "review" counter it
// either shows the rating prompt (five stars) and waits for the player, or counts the run and moves
// on to the menu scene (scene 1) after 2 seconds. It also offers the scene's small analytics
// operations and the button-click event "ButtonPressedOrvanta".
// Depends on: platform core/ui, the store (game/PersistentKeys.h), the device and settings (store
// page URL), the analytics helpers (ads/AnalyticsEvents.h).
// Limits: one per start scene. Every follow-up is a scheduled call of this component, so all of
// them die when scene 1 replaces scene 0 and only the first LoadNextScene that fires has an effect.
// Fields are filled in by the scene builder; any left unset is skipped.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Inspect.h"

namespace tp {
class GameObject;
class Image;
}  // namespace tp

namespace game {

class StartScene : public tp::Component, public tp::Inspectable {
public:
    static constexpr int kStarCount = 5;
    static constexpr int kMenuScene = 1;
    static constexpr double kMenuDelay = 2.0;        // seconds before LoadNextScene
    static constexpr double kLowRatingDelay = 0.5;   // one to three stars: CancelRate
    static constexpr double kHighRatingDelay = 1.0;  // four or five stars: OkThanks
    static constexpr double kThanksDelay = 1.0;      // thankyouPanel on screen

    // Scene objects and widgets.
    tp::GameObject* LoadingPanel = nullptr;          // hidden whenever the change to the menu is scheduled
    tp::GameObject* starPanel = nullptr;             // the rating prompt
    tp::GameObject* thankyouPanel = nullptr;         // after a rating of one to three stars
    std::array<tp::Image*, kStarCount> starImage{};  // the lit stars, index 0 the first

    int startcOUNT = 0;  // the star count of the last star button pressed

    void start() override;

    void LoadNextScene();
    void Stars(int star);
    void CancelRate();
    void OkThanks();
    void callForReview();
    // Closes the prompt without a rating; the menu follows after 2 seconds like every other ending.
    void OffStar_Panel();
    void RatePanel();
    void OffThanks();
    void RateUs();

    // Analytics: one event with the pairs in argument order.
    void FireBaseEvenetClick(const std::string& name);
    void OneParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                               const std::string& param1Value);
    void TwoParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                               const std::string& param1Value, const std::string& param2,
                               const std::string& param2Value);
    void ThreeParamAnalyticsFunc(const std::string& EventName, const std::string& param1,
                                 const std::string& param1Value, const std::string& param2,
                                 const std::string& param2Value, const std::string& param3,
                                 const std::string& param3Value);

    // The runner's `get StartScene`: startcOUNT and whether the menu is scheduled.
    void inspect(std::vector<tp::StateField>& out) const override;

private:
    void schedule_menu();
    void show_stars(int count);
};

}  // namespace game
