/*
 * Runs the gameplay session: start puts the stored car in place behind the loading screen, and
 * LoadingOff, three seconds later, shows the HUD and starts the fuel countdown. ActivePlayer and
 * Locking read the car number, cash and video count from the preferences store rather than taking
 * them as arguments. Videos report back through receive_reward, which adds fuel, car progress or
 * coins. Fuel, offers, driving buttons and respawn live in parts on the same object, made on first
 * use by part().
 */
#include "flow/carSelection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "ads/AdmobManager.h"
#include "flow/DrivingButtons.h"
#include "flow/FuelTank.h"
#include "flow/Respawn.h"
#include "flow/VideoOffers.h"
#include "game/Coins.h"
#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "game/RunSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AutoCam.h"
#include "promo/IAS_Manager.h"
#include "vehicles/ControlsSwitcher.h"
#include "vehicles/policeSirens.h"

namespace game {

namespace {

constexpr int kMenuScene = 1;
constexpr double kCoinEffectSeconds = 0.3;  // between the coin images of a coin reward
constexpr double kCoinRewardTick = 0.01;
constexpr double kCoinEffectsOffAfter = 2.0;

void set_text(tp::Text* t, std::string text) {
    if (t) t->text = std::move(text);
}
void set_fill(tp::Image* i, float f) {
    if (i) i->set_fill_amount(f);
}

// A stored number outside the table is pulled to its nearest end, so 9 becomes 6 and -1 becomes 0,
// and the result can index PlayerPrefabs.
int clamp_car(int n) { return std::clamp(n, 0, carSelection::kCarCount - 1); }

}  // namespace

void carSelection::show(tp::GameObject* object, bool on) {
    if (object) object->set_active(on);
}
bool carSelection::shown(const tp::GameObject* object) { return object && object->active_in_hierarchy(); }

void carSelection::awake() {
    set_run_instance(*this);
    Rewards::of(engine()).register_receiver(*this);
    DriveEvents::attach(engine(), *this);
    // The HUD's counter follows the wallet while this controller lives.
    Coins::of(*this).on_balance_changed = [this](int cash) { set_text(cashCounter, std::to_string(cash)); };
    if (tp::Device* d = device(*this)) d->set_keep_screen_awake(true);
}

// The registrations made in awake are undone here, and the balance callback is dropped because it
// captures this. settle then pays the coins a count-up still owed, since its ticks end with the
// component.
void carSelection::on_destroy() {
    clear_run_instance(*this);
    Rewards::of(engine()).unregister_receiver(*this);
    DriveEvents::detach(engine(), *this);
    Coins& coins = Coins::of(*this);
    coins.on_balance_changed = nullptr;
    coins.settle();
}

void carSelection::start() {
    auto& store = prefs(*this);
    store.set_int(keys::kMainMenu, 0);
    no = clamp_car(store.get_int(keys::kPlayerNo, 0));
    show(CashCounterInGamePlay, false);
    fuel().fill_up();
    show(MainMenuPanel, true);
    show(MainCamera, false);
    Rewards::of(engine()).clear_car_and_fuel();
    CarStatPanel = CarSelection ? CarSelection->child(1) : nullptr;
    DirectPlay();
    LoadInterstitial();
    reset_main_banners();
}

void carSelection::DirectPlay() {
    invoke("LoadingOff", kLoadingSeconds, [this] { LoadingOff(); });
    show(MainMenuPanel, false);
    show(DummyLoading, true);
    ActivePlayer();
}

void carSelection::ActivePlayer() {
    // The outgoing car is hidden while no still holds its number; reading the store first would
    // lose track of it and leave two cars active.
    show(PlayerPrefabs[static_cast<size_t>(clamp_car(no))], false);
    no = clamp_car(prefs(*this).get_int(keys::kPlayerNo, 0));
    Player = PlayerPrefabs[static_cast<size_t>(no)];
    if (!Player) {
        tp::log("carSelection: car " + std::to_string(no) + " is missing from the scene");
        policeSirens = nullptr;
        return;
    }
    Player->set_active(true);
    if (PosForCity) Player->transform().set_position(PosForCity->transform().position());
    // A car driven earlier in this scene would keep the speed it had when it was put away.
    if (auto* body = Player->get_component<tp::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
    if (MainCamera) {
        if (auto* cam = MainCamera->get_component<tp::AutoCam>()) cam->set_target(&Player->transform());
        // glm's quaternion constructor takes w first, so this is the identity rotation: the camera
        // starts unturned whatever the last car left.
        MainCamera->transform().set_rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    ControlsSwitcher* cs = switcher();
    policeSirens = cs ? cs->policeSirens : nullptr;
}

void carSelection::LoadingOff() {
    show(CashCounterInGamePlay, true);
    UpdateCash(0);
    show(DummyLoading, false);
    show(Gameplay, true);
    show(mainMenuiCam, false);
    if (MainCamera && Player)
        if (auto* cam = MainCamera->get_component<tp::AutoCam>()) cam->set_target(&Player->transform());
    show(MainCamera, true);
    fuel().start_countdown();
    if (prefs(*this).get_int(keys::kTutorial, 0) == 0) show(TutorialObj, true);
    reset_main_banners();
}

void carSelection::LoadInterstitial() {
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->RequestInterstitial(false);
}

void carSelection::UpdateCash(int Amount) {
    auto& store = prefs(*this);
    store.add_int(keys::kCash, Amount);
    set_text(cashCounter, std::to_string(store.get_int(keys::kCash, 0)));
}

void carSelection::Timer_Start() { fuel().Timer_Start(); }

void carSelection::FuelEndWindow() { fuel().FuelEndWindow(); }

void carSelection::fillfuel() { fuel().fillfuel(); }

void carSelection::OnClickFuelFill() { fuel().OnClickFuelFill(); }

void carSelection::FuelAD() { OnClickFuelFill(); }

void carSelection::RewardedFuel() {
    fuel().RewardedFuel();
    auto& store = prefs(*this);
    // A fuel video counts towards the cars too, but the unlock level moves only when Locking next
    // runs, from OpenStats or RewardForCar.
    store.add_int(keys::kTotoalWatchedVideos, 1);
    if (AdmobManager* ads = AdmobManager::of(*this)) {
        ads->RequestRewardedVideo();
        ads->RequestRewardedInterstitialVideo();
    }
}

// shown() asks for active in the hierarchy, so a panel whose parent is hidden doesn't hold the
// countdown, nor does an offer panel whose part was never made.
bool carSelection::countdown_held() const { return shown(CarStatPanel) || shown(offer_panel()); }

// Undone by resume_drive. The HUD goes away and the car is frozen before the interstitial is asked
// for, so the car cannot roll on behind the advert.
void carSelection::hold_drive() {
    show(Gameplay, false);
    set_player_frozen(true);
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->ShowInterstitial();
    reset_main_banners();
}

void carSelection::resume_drive() {
    set_player_frozen(false);
    show(Gameplay, true);
    reset_main_banners();
}

void carSelection::play_click() {
    if (source && click) source->play_one_shot(click, 1.0f);
}

void carSelection::update() {
    if (!escape_) escape_ = engine().input().id("Escape");
    if (engine().input().key_down(escape_)) {
        // QuitPanel is tested first because opening it leaves Gameplay shown; in the other order a
        // second Escape would open it again rather than close it.
        if (shown(QuitPanel))
            Quit("No");
        else if ((shown(Gameplay) || shown(MainMenuPanel)) && !shown(CarStatPanel))
            Quit("Open");
    }
}

// fnc is matched exactly against four words, and any other text does nothing. Open stops time and
// mutes the listener, and No undoes both, taking the volume from the player's sound setting.
void carSelection::Quit(std::string_view fnc) {
    if (fnc == "Open") {
        show(QuitPanel, true);
        engine().time().time_scale = 0.0f;
        engine().listener_volume = 0.0f;
    } else if (fnc == "No") {
        show(QuitPanel, false);
        SoundStatus();
        engine().time().time_scale = 1.0f;
        reset_main_banners();
    } else if (fnc == "Rate") {
        prefs(*this).set_int(keys::kReview, keys::kReviewDone);
        RateUs();
    } else if (fnc == "Yes") {
        if (tp::Device* d = device(*this))
            d->quit();
        else
            engine().request_quit();
    }
}

void carSelection::SoundStatus() {
    engine().listener_volume = prefs(*this).get_int(keys::kSound, 1) == 1 ? 1.0f : 0.0f;
}

void carSelection::OpenStats(int No) {
    if (No < 0 || No >= kCarCount) {
        tp::log("carSelection: no car " + std::to_string(No) + " to show");
        return;
    }
    const auto i = static_cast<size_t>(No);
    show(CarStats[i], true);
    show(CarStatPanel, true);
    // Locking switches the Locks objects, so it has to run before the test below reads whether
    // this car is locked.
    Locking();
    if (Locks[i] && Locks[i]->active_self()) {
        const int videos = prefs(*this).get_int(keys::kTotoalWatchedVideos, 0);
        set_text(PriceVideosText, std::to_string(No) + "0");
        show(VideoADBar, true);
        // Locking turns on only the locks above the unlock level, so with a level of 0 or more car
        // 0 doesn't get here and show_video_progress can divide by this number.
        noForVideo = No;
        show_video_progress(videos);
    } else {
        show(VideoADBar, false);
    }
    engine().listener_volume = 0.0f;
    engine().time().time_scale = 0.0f;
}

// Car n needs n times 10 videos, which is why a 0 is appended as text. With noForVideo 4 and 10
// videos the text is "10 /40" and the fill is 0.25 * 10 * 0.1 = 0.25. noForVideo must not be 0
// here.
void carSelection::show_video_progress(int videos) {
    set_text(TotalVodesWatched, std::to_string(videos) + " /" + std::to_string(noForVideo) + "0");
    ValueForVideoFillBar = 1.0f / static_cast<float>(noForVideo);
    set_fill(VideosFillImg, ValueForVideoFillBar * static_cast<float>(videos) * 0.1f);
}

// The unlock level comes from the highest step whose coins or videos are reached. With 1200 coins
// and 5 videos the steps down to 1500 fail, 1000 holds, the level becomes 2 and cars 3 to 6 stay
// locked. When no step holds, for instance at 300 coins and no videos, the stored level stays as
// it was.
void carSelection::Locking() {
    auto& store = prefs(*this);
    const int cash = store.get_int(keys::kCash, 10);
    const int videos = store.get_int(keys::kTotoalWatchedVideos, 0);
    struct Step {
        int level, cash, videos;
    };
    // The order must stay highest first, since the loop stops at the first step reached.
    static constexpr Step kSteps[] = {{6, 3000, 60}, {5, 2500, 50}, {4, 2000, 40},
                                      {3, 1500, 30}, {2, 1000, 20}, {1, 500, 10}};
    for (const Step& s : kSteps) {
        if (cash >= s.cash || videos >= s.videos) {
            store.set_int(keys::kPlayerUnlock, s.level);
            break;
        }
    }
    if (store.get_int(keys::kCash, 10) < 50 && store.get_int(keys::kPlayerUnlock, 0) != 1)
        store.set_int(keys::kPlayerUnlock, 0);
    PlayerUnlocked = store.get_int(keys::kPlayerUnlock, 0);
    for (int i = 0; i < kCarCount; ++i) show(Locks[static_cast<size_t>(i)], i > PlayerUnlocked);
}

void carSelection::CloseStatsPanel() {
    SoundStatus();
    engine().time().time_scale = 1.0f;
}

void carSelection::SelectPlayer(int No) {
    if (No < 0 || No >= kCarCount) {
        tp::log("carSelection: no car " + std::to_string(No) + " to drive");
        return;
    }
    SoundStatus();
    engine().time().time_scale = 1.0f;
    // ActivePlayer takes the car from the store, so the choice is written before the call; no
    // keeps the old number until then, for hiding the old car.
    prefs(*this).set_int(keys::kPlayerNo, No);
    ActivePlayer();
}

void carSelection::OpenVideoPanelFuel() { offers().OpenVideoPanelFuel(); }

void carSelection::OpenVideoPanelCar() { offers().OpenVideoPanelCar(); }

void carSelection::CloseVideoPanel() { offers().CloseVideoPanel(); }

void carSelection::WatchVideoAdForFreeFuel() {
    if (fuel().ExtraFueling) return;
    offers().show_video_for(0, 1, 0);
}

void carSelection::WatchVideoAdForFreeCar() { offers().show_video_for(1, 0, 0); }

void carSelection::RewardCoinsAfterclaim() { WatchVideoAdForFreeCar(); }

void carSelection::RewardCoins() { offers().show_video_for(0, 0, 1); }

carSelection* carSelection::of(tp::Engine& engine) { return run_instance<carSelection>(engine); }

void carSelection::receive_reward(Reward reward) {
    if (reward == Reward::Car) RewardForCar();
    if (reward == Reward::Fuel) RewardedFuel();
    if (reward == Reward::Coins) RewardedcOINS();
}

// The new video is counted before Locking, so the one that completes a step unlocks its car at
// once: the tenth video gives level 1 to a player with under 1000 coins.
void carSelection::RewardForCar() {
    auto& store = prefs(*this);
    store.add_int(keys::kTotoalWatchedVideos, 1);
    Locking();
    // Before any locked car's entry was opened there is no car whose progress the bar shows.
    if (noForVideo > 0) show_video_progress(store.get_int(keys::kTotoalWatchedVideos, 0));
    if (AdmobManager* ads = AdmobManager::of(*this)) {
        ads->RequestRewardedVideo();
        ads->RequestRewardedInterstitialVideo();
    }
}

void carSelection::RewardedcOINS() {
    // The whole sum is owed before any coin is counted, and each tick takes one off; leaving after
    // 80 of the 200 lets on_destroy settle the other 120.
    Coins::of(*this).owe(kCoinRewardCoins);
    start_routine(coin_reward_routine());
    invoke("off", kCoinEffectsOffAfter, [this] { off(); });
}

// coinGet2 appears after 0.3 seconds and coinGet3 after 0.6, when the count begins. With 200 ticks
// of 0.01 seconds it runs to about 2.6 at the earliest, past the point where off() hides the
// images at 2.0.
tp::Routine carSelection::coin_reward_routine() {
    co_await tp::wait_seconds(kCoinEffectSeconds);
    show(coinGet2, true);
    co_await tp::wait_seconds(kCoinEffectSeconds);
    show(coinGet3, true);
    a = 0;
    // Each reward counts with a counter of its own, so two rewards close together add 200 each.
    auto added = std::make_shared<int>(0);
    Coins::of(*this).start_count_up(*this, "CoinsAnim", kCoinRewardCoins, kCoinRewardTick, kCoinRewardTick, [this, added] {
        CoinsAnim();
        a = ++*added;
    });
}

void carSelection::CoinsAnim() { Coins::of(*this).add_one(); }

void carSelection::on_coin_taken() {
    if (source && pickUp) source->play_one_shot(pickUp, 1.0f);
}

void carSelection::on_coin_glow(int stage) {
    if (stage == 2) show(coinGet2, true);
    if (stage == 3) show(coinGet3, true);
}

void carSelection::off() {
    show(coinGet, false);
    show(coinGet2, false);
    show(coinGet3, false);
}

void carSelection::DroppedIntoWater() { respawn().DroppedIntoWater(); }

void carSelection::ReSpawn() { respawn().ReSpawn(); }

// Returns the part already on this object or adds it. The requires test is made at compile time,
// so session is set just for parts that have such a member, and only when the part is added here.
template <class Part>
Part& carSelection::part() {
    if (Part* p = game_object().get_component<Part>()) return *p;
    Part& p = game_object().add_component<Part>();
    if constexpr (requires { p.session; }) p.session = this;
    return p;
}

FuelTank& carSelection::fuel() { return part<FuelTank>(); }
VideoOffers& carSelection::offers() { return part<VideoOffers>(); }
DrivingButtons& carSelection::buttons() { return part<DrivingButtons>(); }
Respawn& carSelection::respawn() { return part<Respawn>(); }

// Looks the part up without making it, so asking whether the countdown is held has no side effect.
tp::GameObject* carSelection::offer_panel() const {
    const VideoOffers* o = game_object().get_component<VideoOffers>();
    return o ? o->VideoADPanel : nullptr;
}

void carSelection::ResetPlayer() { buttons().ResetPlayer(); }

void carSelection::Booster() { buttons().Booster(); }

void carSelection::Fly() { buttons().Fly(); }

void carSelection::SirenSet() { buttons().SirenSet(); }

void carSelection::Home() {
    show(DummyLoading, true);
    engine().scenes().load_scene(kMenuScene);
    prefs(*this).set_int(keys::kHome, 1);
}

void carSelection::HomeAD() {
    engine().time().time_scale = 1.0f;
    Home();
}

void carSelection::RateUs() {
    if (tp::Device* d = device(*this)) d->open_url(settings(*this).store_page_url);
}

void carSelection::MoreGames() {
    if (tp::Device* d = device(*this)) d->open_url(settings(*this).developer_page_url);
}

void carSelection::WarningOff() { show(WaringGameplay, false); }

ControlsSwitcher* carSelection::switcher() const { return Player ? Player->get_component<ControlsSwitcher>() : nullptr; }

void carSelection::set_player_frozen(bool frozen) { set_car_frozen(Player, frozen); }

void carSelection::reset_main_banners() {
    if (IAS_Manager* promo = IAS_Manager::of(*this)) promo->ResetMainBanners();
}

// Parts are looked up rather than made, so inspecting changes nothing; one not yet made reports 0,
// and speed is left out without a ControlsSwitcher.
void carSelection::inspect(std::vector<tp::StateField>& out) const {
    const FuelTank* tank = game_object().get_component<FuelTank>();
    out.push_back({"count", std::to_string(tank ? tank->count : 0)});
    out.push_back({"no", std::to_string(no)});
    out.push_back({"extra", tank && tank->ExtraFueling ? "1" : "0"});
    out.push_back({"refilling", tank && tank->Fill_fuel_start ? "1" : "0"});
    const Respawn* r = game_object().get_component<Respawn>();
    out.push_back({"respawning", r && r->respawingOnce ? "1" : "0"});
    out.push_back({"unlocked", std::to_string(PlayerUnlocked)});
    if (ControlsSwitcher* cs = switcher()) out.push_back({"speed", tp::format_number(cs->speed())});
}

}  // namespace game
