/*
 * Keeps the wallet in the stored cash value and, beside it, a tally of coins promised but not yet
 * paid. A reward calls owe first, the ticks of start_count_up then call add_one, and settle pays
 * what is left if the count is cut short.
 */
#include "game/Coins.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "game/PersistentKeys.h"
#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

Coins& Coins::of(tp::Engine& engine) {
    return engine.run_state<Coins>();
}
Coins& Coins::of(const tp::Component& c) {
    return of(c.engine());
}

tp::PrefsStore* Coins::store() const {
    tp::PrefsStore* s = engine_.services().prefs;
    TP_ASSERT(s, "the coin wallet has no preferences store");
    return s;
}

int Coins::balance() const {
    tp::PrefsStore* s = store();
    return s ? s->get_int(keys::kCash, 0) : 0;
}

void Coins::add_one() {
    if (owed_ > 0) --owed_;
    tp::PrefsStore* s = store();
    if (!s) return;
    const int cash = s->add_int(keys::kCash, 1);
    if (on_balance_changed) on_balance_changed(cash);
}

void Coins::owe(int coins) {
    // The sum is made in long long so it cannot overflow, then held between 0 and INT_MAX.
    owed_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(owed_) + coins, 0, INT_MAX));
}

void Coins::settle() {
    if (owed_ <= 0) return;
    if (tp::PrefsStore* s = engine_.services().prefs) s->add_int(keys::kCash, owed_);
    owed_ = 0;
}

std::string Coins::start_count_up(tp::Component& owner, std::string_view name, int coins, double first_delay,
                                  double interval, std::function<void()> tick) {
    // The serial keeps two counts under one name apart, as "CoinsAnim#1" and "CoinsAnim#2", so
    // ending one leaves the other running.
    std::string unique = std::string(name) + "#" + std::to_string(++serial_);
    if (coins <= 0) return unique;
    // Held by shared pointer so that copies of the scheduled function count down together.
    auto left = std::make_shared<int>(coins);
    tp::Component* self = &owner;
    owner.invoke_repeating(unique, first_delay, interval, [self, unique, left, tick = std::move(tick)] {
        if (*left <= 0) return;
        --*left;
        tick();
        if (*left <= 0) self->cancel_invoke(unique);
    });
    return unique;
}

}  // namespace game
