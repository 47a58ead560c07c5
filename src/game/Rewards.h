// Rewards: the seam between the advert manager and the controller of the loaded scene. That
// controller registers itself as the RewardReceiver while its scene is loaded; a screen that offers
// a video writes the reward markers here before asking for the video, and when the player has
// earned it the advert manager calls dispatch(), which hands the pending reward to the registered
// receiver. The markers are also written to the store ("AdForCar", "AdForFuel", "AdForCoins") as
// they always were; the pending reward is read from there once, on first use in a run, so a
// marker left by an earlier launch still counts.
// Depends on: core (Engine), the store. Limits: main thread only; one receiver at a time (the most
// recently registered).
#pragma once

namespace tp {
class Engine;
class GameObject;
}  // namespace tp

namespace game {

enum class Reward { None, Car, Fuel, Coins };

// What the advert manager asks of the loaded scene's controller.
class RewardReceiver {
public:
    // Grants an earned reward. A controller that never offers a kind may ignore it.
    virtual void receive_reward(Reward reward) = 0;
    // The panel shown behind an interstitial while it loads, or nullptr.
    virtual tp::GameObject* advert_loading_panel() const = 0;

protected:
    ~RewardReceiver() = default;
};

// Run state: the registered receiver and the pending reward.
class Rewards {
public:
    explicit Rewards(tp::Engine& engine) : engine_(engine) {}
    static Rewards& of(tp::Engine& engine);

    void register_receiver(RewardReceiver& receiver) { receiver_ = &receiver; }
    // Only the registered receiver unregisters (a newer one stays).
    void unregister_receiver(const RewardReceiver& receiver) {
        if (receiver_ == &receiver) receiver_ = nullptr;
    }
    RewardReceiver* receiver() const { return receiver_; }

    // Before a rewarded video: what it is for (1 or 0 for a car, fuel, coins).
    void write_markers(int car, int fuel, int coins);
    // Closing a video offer forgets a car or fuel reward (a coin one stays).
    void clear_car_and_fuel();
    // The first of car, fuel, coins that is marked.
    Reward pending();

    // The player earned a reward: the pending one goes to the registered receiver, which is left
    // pending (the next offer writes its own). Without a receiver it is logged and not granted.
    void dispatch();

private:
    void load_once();

    tp::Engine& engine_;
    RewardReceiver* receiver_ = nullptr;
    bool loaded_ = false;
    bool car_ = false, fuel_ = false, coins_ = false;
};

}  // namespace game
