// Coins: the run's coin wallet, one per engine. The balance is the store's "Cash"; coins promised
// by a count-up (a pickup, a coin video) and not yet added are owed, and settle() adds what is
// still owed at once, so a scene that ends in the middle of a count-up loses no coin.
// Depends on core (Engine, Component, invokes) and prefs. Limits: main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tp {
class Component;
class Engine;
class PrefsStore;
}  // namespace tp

namespace game {

class Coins {
public:
    // The wallet of this engine's run, made on first use and gone with the engine.
    static Coins& of(tp::Engine& engine);
    static Coins& of(const tp::Component& c);

    int balance() const;
    void owe(int coins);
    int owed() const { return owed_; }
    // One coin: "Cash" + 1 and one less owed; the change is reported.
    void add_one();
    // Adds whatever is still owed.
    void settle();

    // Starts a count-up on owner's schedule: `tick` runs after first_delay and then every interval
    // seconds of game time, `coins` times in all. Each count-up has a name of its own (returned),
    // so two close together both run to the end.
    std::string start_count_up(tp::Component& owner, std::string_view name, int coins, double first_delay,
                               double interval, std::function<void()> tick);

    // Told the new balance whenever a coin is added (the gameplay HUD's counter). One listener;
    // the listener clears it when it goes.
    std::function<void(int cash)> on_balance_changed;

    explicit Coins(tp::Engine& engine) : engine_(engine) {}

private:
    tp::PrefsStore* store() const;

    tp::Engine& engine_;
    int owed_ = 0;
    long serial_ = 0;
};

}  // namespace game
