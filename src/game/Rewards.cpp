/*
 * Keeps three reward flags in memory with a copy in the store. Each method that reads or changes
 * the flags makes sure they count as loaded, so the store is read at most once per engine run.
 * Without a store the flags still work, for this run only.
 */
#include "game/Rewards.h"

#include <string>

#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

Rewards& Rewards::of(tp::Engine& engine) {
    return engine.run_state<Rewards>();
}

void Rewards::load_once() {
    if (loaded_) return;
    loaded_ = true;
    if (tp::PrefsStore* store = engine_.services().prefs) {
        // Exactly 1 counts as marked; a missing key reads as 0.
        car_ = store->get_int(keys::kAdForCar, 0) == 1;
        fuel_ = store->get_int(keys::kAdForFuel, 0) == 1;
        coins_ = store->get_int(keys::kAdForCoins, 0) == 1;
    }
}

void Rewards::write_markers(int car, int fuel, int coins) {
    // These values are newer than the stored ones, so a later load_once() must not read over them.
    loaded_ = true;
    car_ = car == 1;
    fuel_ = fuel == 1;
    coins_ = coins == 1;
    if (tp::PrefsStore* store = engine_.services().prefs) {
        store->set_int(keys::kAdForCar, car);
        store->set_int(keys::kAdForFuel, fuel);
        store->set_int(keys::kAdForCoins, coins);
    }
}

void Rewards::clear_car_and_fuel() {
    load_once();
    car_ = fuel_ = false;
    if (tp::PrefsStore* store = engine_.services().prefs) {
        store->set_int(keys::kAdForFuel, 0);
        store->set_int(keys::kAdForCar, 0);
    }
}

Reward Rewards::pending() {
    load_once();
    // With car and fuel both marked, Car is returned and fuel stays marked.
    if (car_) return Reward::Car;
    if (fuel_) return Reward::Fuel;
    if (coins_) return Reward::Coins;
    return Reward::None;
}

void Rewards::dispatch() {
    const Reward reward = pending();
    if (reward == Reward::None) return;
    if (receiver_) return receiver_->receive_reward(reward);
    const char* what = reward == Reward::Car ? "a car" : reward == Reward::Fuel ? "fuel" : "coins";
    tp::log(std::string("Reward for ") + what + " arrived after its scene was left; nothing granted");
}

}  // namespace game
