/*
 * Opening and closing the panel switches widgets and game time, while the reward a video is for
 * travels as markers in Rewards, written before the advert manager is asked to play it.
 */
#include "flow/VideoOffers.h"

#include "ads/AdmobManager.h"
#include "game/Rewards.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace game {

namespace {
void show(tp::GameObject* object, bool on) {
    if (object) object->set_active(on);
}
void say(tp::Text* t, const char* text) {
    if (t) t->text = text;
}
}  // namespace

void VideoOffers::OpenVideoPanelFuel() {
    show(WatchAdBtn, true);
    say(VideoAdFor, "Watch a video advert to get 2X free fuel.");
    show(VideoADPanel, true);
    engine().time().time_scale = 0.0f;
}

void VideoOffers::OpenVideoPanelCar() {
    show(WatchAdBtn, false);
    say(VideoAdFor, "Watch a video advert to unlock car.");
    show(VideoADPanel, true);
}

void VideoOffers::CloseVideoPanel() {
    show(VideoADPanel, false);
    Rewards::of(engine()).clear_car_and_fuel();
    engine().time().time_scale = 1.0f;
}

void VideoOffers::show_video_for(int car, int fuel, int coins) {
    // The markers go in first, so they already stand when the video starts; without an advert
    // manager they are written and nothing plays.
    Rewards::of(engine()).write_markers(car, fuel, coins);
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->ShowRewardBasedVideo();
}

}  // namespace game
