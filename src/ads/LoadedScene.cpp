/*
 * Gives the advert code its way into the loaded scene without holding a pointer to it. The stored
 * menu value is read afresh on each call to choose a controller, whose static Instance is checked
 * for null before use. Markers written ahead of a rewarded video are what dispatch_reward later
 * turns into one call on that controller.
 */
#include "ads/LoadedScene.h"

#include <string>

#include "flow/MainMenu.h"
#include "flow/carSelection.h"
#include "game/PersistentKeys.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"

namespace game {
namespace {
// A missing value reads as 0, which counts as the gameplay scene.
bool menu_scene_loaded(tp::PrefsStore& prefs) {
    return prefs.get_int(keys::kMainMenu, 0) != 0;
}

void nobody_to_reward(const char* what) {
    tp::log(std::string("Reward for ") + what + " arrived after its scene was left; nothing granted");
}
}  // namespace

tp::GameObject* loading_advert_panel_of_loaded_scene(tp::PrefsStore& prefs) {
    if (menu_scene_loaded(prefs))
        return MainMenu::Instance ? MainMenu::Instance->loading_advert_panel : nullptr;
    return carSelection::Instance ? carSelection::Instance->loading_advert_panel : nullptr;
}

void write_reward_markers(tp::PrefsStore& prefs, int car, int fuel, int coins) {
    prefs.set_int(keys::kAdForCar, car);
    prefs.set_int(keys::kAdForFuel, fuel);
    prefs.set_int(keys::kAdForCoins, coins);
}

void clear_car_and_fuel_markers(tp::PrefsStore& prefs) {
    prefs.set_int(keys::kAdForFuel, 0);
    prefs.set_int(keys::kAdForCar, 0);
}

void dispatch_reward(tp::PrefsStore& prefs) {
    // Each flag rules out the later ones: with all three markers at 1 only the car reward is
    // given.
    const bool car = prefs.get_int(keys::kAdForCar, 0) == 1;
    const bool fuel = !car && prefs.get_int(keys::kAdForFuel, 0) == 1;
    const bool coins = !car && !fuel && prefs.get_int(keys::kAdForCoins, 0) == 1;
    if (!car && !fuel && !coins) return;
    // At most one of these two is non-null; both are null once the chosen controller is gone.
    MainMenu* menu = menu_scene_loaded(prefs) ? MainMenu::Instance : nullptr;
    carSelection* gameplay = menu_scene_loaded(prefs) ? nullptr : carSelection::Instance;
    if (car) {
        if (menu) return menu->RewardForCar();
        if (gameplay) return gameplay->RewardForCar();
        return nobody_to_reward("a car");
    }
    if (fuel) {
        if (gameplay) return gameplay->RewardedFuel();
        if (menu_scene_loaded(prefs)) return;  // the menu's video buttons never ask for fuel
        return nobody_to_reward("fuel");
    }
    // Coins in the menu: the menu's own coin reward (the gameplay controller is not loaded then).
    if (menu) return menu->RewardedcOINS();
    if (gameplay) return gameplay->RewardedcOINS();
    nobody_to_reward("coins");
}

}  // namespace game
