// The scene controllers behind the game floor's seams: each registers as the reward receiver (and
// the gameplay controller as the drive's listener) while it lives, answers what it offers, and a
// controller that goes leaves a newer one in place.
#include <gtest/gtest.h>

#include <memory>

#include "flow/MainMenu.h"
#include "flow/Respawn.h"
#include "flow/carSelection.h"
#include "game/DriveEvents.h"
#include "game/PersistentKeys.h"
#include "game/Rewards.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefsStore.h"

namespace game {
namespace {

// Runs the controllers on a bare engine, with no game scene loaded: each test builds just the
// objects its controller touches. The services hold raw pointers to the store and the device, so
// both are set before a test makes a controller.
struct Controllers : ::testing::Test {
    tp::Engine engine;
    std::unique_ptr<tp::PrefsStore> prefs = tp::PrefsStore::in_memory();
    tp::HeadlessDevice device;
    Controllers() {
        engine.services().prefs = prefs.get();
        engine.services().device = &device;
    }
    // Members are destroyed in reverse order, so the device and the store go before the engine.
    // Unloading here ends the controllers while both still exist.
    ~Controllers() override { engine.scenes().unload_all(); }
    template <class T>
    T& make(const char* name) {
        return engine.scenes().persistent().create_object(name).add_component<T>();
    }
    tp::GameObject& widget(const char* name, bool shown) {
        tp::GameObject& o = engine.scenes().persistent().create_object(name);
        o.set_active(shown);
        return o;
    }
    // Tests that call destroy() step one frame before looking at the registrations again.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
    }
    int videos() const { return prefs->get_int(keys::kTotoalWatchedVideos, 0); }
};

TEST_F(Controllers, the_newest_controller_receives_and_one_that_goes_leaves_the_newer_in_place) {
    Rewards& rewards = Rewards::of(engine);
    EXPECT_EQ(rewards.receiver(), nullptr);
    MainMenu& menu = make<MainMenu>("MainMenu");
    EXPECT_EQ(rewards.receiver(), &menu);
    EXPECT_EQ(DriveEvents::of(engine), nullptr) << "the menu drives nothing";
    carSelection& drive = make<carSelection>("carSelection");
    EXPECT_EQ(rewards.receiver(), &drive);
    EXPECT_EQ(DriveEvents::of(engine), &drive);
    // The older controller goes first. If it cleared the receiver without checking that it was
    // still the one registered, the drive would lose its place here.
    menu.game_object().destroy();
    frames(1);
    EXPECT_EQ(rewards.receiver(), &drive) << "the older one going leaves the newer one";
    drive.game_object().destroy();
    frames(1);
    // With the last one gone the slot is empty; it does not fall back to an earlier receiver.
    EXPECT_EQ(rewards.receiver(), nullptr);
    EXPECT_EQ(DriveEvents::of(engine), nullptr);
    EXPECT_EQ(carSelection::of(engine), nullptr);
}

TEST_F(Controllers, the_menu_grants_cars_and_coins_and_never_fuel) {
    MainMenu& menu = make<MainMenu>("MainMenu");
    frames(1);
    // Fuel comes first, while both counts are still zero, so a wrong grant cannot hide behind the
    // later rewards.
    menu.receive_reward(Reward::Fuel);
    EXPECT_EQ(videos(), 0);
    EXPECT_EQ(prefs->get_int(keys::kCash, 0), 0);
    menu.receive_reward(Reward::Car);
    EXPECT_EQ(videos(), 1);
    menu.receive_reward(Reward::Coins);
    EXPECT_EQ(prefs->get_int(keys::kCash, 0), MainMenu::kCoinVideoReward);
}

TEST_F(Controllers, the_gameplay_controller_answers_the_drive_on_its_hud) {
    // No frame is stepped in this test, so each effect checked below must happen inside the call
    // itself.
    carSelection& cs = make<carSelection>("carSelection");
    cs.coinGet = &widget("coinGet", true);
    cs.coinGet2 = &widget("coinGet2", false);
    cs.coinGet3 = &widget("coinGet3", false);
    cs.SirenOffPng = &widget("SirenOffPng", true);
    cs.respawn().BlackScreen = &widget("BlackScreen", false);
    cs.Player = &widget("Car", true);
    DriveEvents& drive = *DriveEvents::of(engine);
    EXPECT_EQ(drive.driven_vehicle(), cs.Player);

    drive.on_coin_glow(2);
    EXPECT_TRUE(cs.coinGet2->active_self());
    EXPECT_FALSE(cs.coinGet3->active_self());
    drive.on_coin_glow(3);
    EXPECT_TRUE(cs.coinGet3->active_self());
    // Clears all three glows, including coinGet, which was shown from the start and which no call
    // above touched.
    drive.on_coin_glow_over();
    for (tp::GameObject* o : {cs.coinGet, cs.coinGet2, cs.coinGet3})
        EXPECT_FALSE(o->active_self()) << o->name;

    // The picture follows the flag: false hides it, true shows it. It starts shown, so both calls
    // have to change something.
    drive.on_siren_switched(false);
    EXPECT_FALSE(cs.SirenOffPng->active_self());
    drive.on_siren_switched(true);
    EXPECT_TRUE(cs.SirenOffPng->active_self());

    drive.on_fell_into_water();
    EXPECT_TRUE(cs.respawn().respawingOnce);
    EXPECT_TRUE(cs.respawn().BlackScreen->active_self()) << "the respawn starts behind the black screen";
}

}  // namespace
}  // namespace game
