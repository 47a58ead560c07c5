// The sound mix as a player hears it, measured on the game's own mixer: the menu and the drive
// about as loud, the siren under the engine at full gas, a coin pickup heard over the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/PersistentKeys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "support/GameplayFixture.h"
#include "vehicles/policeSirens.h"

namespace game::test {
namespace {

constexpr int kRate = 22050;

// Loudness in dB of full scale: the RMS of what the mixer puts out over `seconds` of play.
struct Listener {
    tp::AudioMixer mixer{kRate, 1};
    double level(const std::function<void()>& frame, double seconds) {
        double sum = 0.0;
        long n = 0;
        std::vector<float> b(kRate / 60);
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            frame();
            render(b, sum, n);
        }
        return 10.0 * std::log10(std::max(sum / static_cast<double>(n), 1e-12));
    }
    tp::Engine* engine = nullptr;
    void render(std::vector<float>& b, double& sum, long& n) {
        mixer.sync(*engine);
        mixer.render(b.data(), static_cast<int>(b.size()));
        for (float s : b) sum += static_cast<double>(s) * s;
        n += static_cast<long>(b.size());
    }
};

class SoundMixTest : public GameplayFixture {
protected:
    // Every source under the scene's roots; `keep` says which stay audible.
    void solo(const std::function<bool(const tp::GameObject&)>& keep) {
        engine().scenes().for_each_scene([&](tp::Scene& s) {
            for (auto& root : s.roots()) mute_walk(*root, keep);
        });
    }
    static void mute_walk(tp::GameObject& o, const std::function<bool(const tp::GameObject&)>& keep) {
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<tp::AudioSource*>(c.get())) a->mute = !keep(o);
        for (auto& ch : o.children()) mute_walk(*ch, keep);
    }
};

TEST_F(SoundMixTest, menu_and_drive_are_as_loud_the_siren_sits_under_the_engine_and_a_coin_is_heard_over_it) {
    // The menu: its music alone.
    app_ = std::make_unique<app::GameApp>(app::AppOptions{.data_dir = dir_.path(), .in_memory_prefs = true});
    engine().scenes().load_now(1);
    app_->step();
    auto step = [&] { app_->step(); };
    Listener menu;
    menu.engine = &engine();
    const double menu_db = menu.level(step, 8.0);

    // The drive at full gas: everything, then the engine, the siren and a pickup on their own.
    auto drive = [&](Listener& ear) {
        open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
        ear.engine = &engine();
        engine().input().set_axis("Vertical", 1.0f);
        ear.level(step, 1.0);
    };
    Listener all;
    drive(all);
    const double drive_db = all.level(step, 5.0);
    Listener alone;
    drive(alone);
    tp::GameObject* car = cs().Player;
    solo([&](const tp::GameObject& o) { return &o == car || o.parent() == car; });
    const double engine_db = alone.level(step, 5.0);
    solo([&](const tp::GameObject& o) { return o.name == "LightBar"; });
    const double siren_db = alone.level(step, 2.0);
    solo([&](const tp::GameObject& o) { return o.name == "GameplayMusic"; });
    const double music_db = alone.level(step, 7.5);
    solo([&](const tp::GameObject& o) { return o.name == "carSelection"; });
    cs().on_coin_taken();
    const double coin_db = alone.level(step, 0.25);

    EXPECT_LT(std::abs(menu_db - drive_db), 3.0);
    EXPECT_GE(engine_db - siren_db, 4.0);
    EXPECT_GE(coin_db - engine_db, 6.0);
    EXPECT_GT(music_db, engine_db - 8.0) << "the drive has music of its own, under the engine";
    std::printf("menu %.1f dBFS, drive %.1f; at full gas engine %.1f, siren %.1f, music %.1f, coin %.1f\n",
                menu_db, drive_db, engine_db, siren_db, music_db, coin_db);
}

}  // namespace
}  // namespace game::test
