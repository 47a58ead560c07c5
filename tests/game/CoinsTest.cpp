// The coin wallet: one per engine, owed coins added at once when settled, the balance reported.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "game/Coins.h"
#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefsStore.h"

namespace game::test {
namespace {

// Backs each engine with its own in-memory store, so two runs in one test share no coins. The
// wallet writes through the engine to that store, where cash() reads the result. The engine keeps
// only a raw pointer to the store, so the store is declared first and outlives it.
struct GameRun {
    std::unique_ptr<tp::PrefsStore> store = tp::PrefsStore::in_memory();
    tp::Engine engine;
    GameRun() { engine.services().prefs = store.get(); }
    int cash() { return store->get_int(keys::kCash, 0); }
};

TEST(Coins, each_engine_has_its_own_wallet_and_settling_adds_what_is_still_owed) {
    GameRun a, b;
    Coins& wallet = Coins::of(a.engine);
    EXPECT_EQ(&wallet, &Coins::of(a.engine));
    EXPECT_NE(&wallet, &Coins::of(b.engine));

    std::vector<int> reported;
    wallet.on_balance_changed = [&](int cash) { reported.push_back(cash); };
    // Of 25 owed, two single coins are paid out, leaving 23 for settle() to add.
    wallet.owe(25);
    wallet.add_one();
    wallet.add_one();
    EXPECT_EQ(a.cash(), 2);
    EXPECT_EQ(wallet.owed(), 23);
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
    EXPECT_EQ(Coins::of(b.engine).owed(), 0) << "another run owes nothing";

    wallet.settle();
    EXPECT_EQ(a.cash(), 25);
    EXPECT_EQ(wallet.owed(), 0);
    wallet.settle();
    EXPECT_EQ(a.cash(), 25) << "settled once";
    EXPECT_EQ(b.cash(), 0);
}

// A count kept near the top (an edited store) stays at the top instead of wrapping negative.
TEST(Coins, coins_added_at_the_top_of_the_count_hold_there) {
    GameRun run;
    Coins& wallet = Coins::of(run.engine);
    run.store->set_int(keys::kCash, std::numeric_limits<int>::max() - 1);
    wallet.owe(std::numeric_limits<int>::max());
    wallet.owe(5);
    EXPECT_EQ(wallet.owed(), std::numeric_limits<int>::max());
    wallet.add_one();
    wallet.add_one();
    EXPECT_EQ(run.cash(), std::numeric_limits<int>::max());
    wallet.settle();
    EXPECT_EQ(run.cash(), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace game::test
