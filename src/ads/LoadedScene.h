// The advert manager's view of the loaded scene: the PrefsStore int "MainMenu" tells the menu scene
// (not 0) from the gameplay scene (0); these reach that scene's controller only through its static
// Instance, so nothing ever calls into a controller whose scene has been left.
// Depends on: flow/MainMenu.h, flow/carSelection.h (an upward call, written down in
// scripts/check-layers), game/PersistentKeys.h, PrefsStore.
#pragma once

namespace tp {
class GameObject;
class PrefsStore;
}  // namespace tp

namespace game {

// The loading_advert_panel of the loaded scene's controller, or nullptr when that controller is gone.
tp::GameObject* loading_advert_panel_of_loaded_scene(tp::PrefsStore& prefs);

// The reward markers: before a rewarded video its caller writes what the reward is for (1 or 0
// for a car, fuel, coins); closing the video offer clears the car and fuel ones.
void write_reward_markers(tp::PrefsStore& prefs, int car, int fuel, int coins);
void clear_car_and_fuel_markers(tp::PrefsStore& prefs);

// The reward dispatch: the first of "AdForCar", "AdForFuel", "AdForCoins" that equals 1 picks the
// reward operation of the loaded scene's controller. The markers are left as they are. This is
// one of the two calls up from the game's components into the scene controllers (the other is
// the gameplay controller with its vehicle components).
void dispatch_reward(tp::PrefsStore& prefs);

}  // namespace game
