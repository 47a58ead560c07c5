/*
 * Drives the menu by showing and hiding panels, with the saved preferences as the source of truth
 * for coins, watched videos, sound and the chosen car. start reads them and opens either the main
 * panel or the garage; from then on button handlers and the Escape key switch panels. TempNo is
 * the car being browsed, and ShowCarsInGarage redraws the garage for a car from the stored counts,
 * so it has to run again after a reward changes them. Play and CallNextScene share one background
 * load, whose progress update draws on the loading bar.
 */
#include "flow/MainMenu.h"

#include <limits>
#include <string>

#include "ads/AdmobManager.h"
#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "game/RunSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Widgets.h"
#include "promo/IAS_Manager.h"

namespace game {

namespace {

void show(tp::GameObject* o, bool on) {
    if (o) o->set_active(on);
}
bool shown(const tp::GameObject* o) {
    return o && o->active_self();
}
void set_text(tp::Text* t, std::string text) {
    if (t) t->text = std::move(text);
}

constexpr double kBuyMessageSeconds = 1.5;
constexpr double kCoinTickSeconds = 0.01;

}  // namespace

// Time runs again here because the quit panel sets the time scale to zero. The run instance and
// reward receiver registered here are both withdrawn in on_destroy, so neither outlives the scene.
void MainMenu::awake() {
    engine().time().time_scale = 1.0f;
    set_run_instance(*this);
    Rewards::of(engine()).register_receiver(*this);
    if (tp::Device* d = device(*this)) d->set_keep_screen_awake(true);
}

void MainMenu::on_destroy() {
    clear_run_instance(*this);
    Rewards::of(engine()).unregister_receiver(*this);
}

void MainMenu::start() {
    auto& store = prefs(*this);
    store.set_int(keys::kMainMenu, 1);
    Source = game_object().get_component<tp::AudioSource>();
    SoundStatus();
    show(QuitPanel, false);
    show(GaragePanel, false);
    CurrentCarNo = store.get_int(keys::kCurrentSelectedCar, 0);
    // CurrentCarNo is checked before use because MainMenuToGarage2 passes it on as the car to
    // show.
    if (CurrentCarNo < 0 || CurrentCarNo >= kCarCount) {
        tp::log("MainMenu: stored CurrentSelectedCar " + std::to_string(CurrentCarNo) +
                " is no car; the garage opens on car 0");
        CurrentCarNo = 0;
    }
    TempNo = CurrentCarNo;
    show_cash(store.get_int(keys::kCash, 0));
    // A stored 1 asks for the garage straight away. The flag is cleared once used, so the next
    // menu load opens the main panel unless it is set again.
    if (store.get_int(keys::kHome, 0) == 1) {
        MainMenuToGarage2();
        store.set_int(keys::kHome, 0);
    } else {
        show(MainMenuPanel, true);
        show(LoadingPanel, false);
    }
}

void MainMenu::update() {
    if (!escape_) escape_ = engine().input().id("Escape");
    if (engine().input().key_down(escape_)) {
        // The order sets what Escape means: quit panel from the main menu, back from the garage,
        // and nothing while the loading panel is up.
        if (shown(MainMenuPanel))
            Quit();
        else if (shown(GaragePanel))
            GarageToMainMenu();
        else if (!shown(LoadingPanel))
            Quit();
    }
    if (shown(LoadingPanel) && async && !async->is_done() && LoadingFillImage)
        LoadingFillImage->set_fill_amount(async->progress());
}

void MainMenu::play(const tp::AudioClipPtr& clip) {
    if (Source && clip) Source->play_one_shot(clip, 1.0f);
}

void MainMenu::reset_main_banners() {
    if (IAS_Manager* promo = IAS_Manager::of(*this)) promo->ResetMainBanners();
}

// Either currency is enough, so a car is locked only while both fall short: car 3 opens at 6000
// coins or at 30 videos. Car 0 needs none of either. Coins are compared here, not spent.
bool MainMenu::CarIsLocked(int no) {
    const auto& store = prefs(*this);
    return store.get_int(keys::kCash, 0) < no * kCoinsPerCarStep &&
           store.get_int(keys::kTotoalWatchedVideos, 0) < no * kVideosPerCarStep;
}

void MainMenu::ShowCarsInGarage(int No) {
    if (No < 0 || No >= kCarCount) {
        tp::log("MainMenu: no car " + std::to_string(No) + " in the garage; showing car 0");
        No = 0;
    }
    for (int i = 0; i < kCarCount; ++i) show(DummyCars[static_cast<size_t>(i)], i == No);
    for (auto* b : BuyBtns) show(b, false);
    set_text(CarNoText, std::to_string(No + 1) + "/7");
    if (CarIsLocked(No)) {
        // Buttons start at car 1, hence the shift by one: car 3 uses entry 2. This relies on car 0
        // being unlocked, which holds while the stored counts are not negative.
        show(BuyBtns[static_cast<size_t>(No - 1)], true);
        show(SelectCarBtn, false);
        show(playBtn, false);
        show(coinImage, true);
        show(IAS, false);
        set_text(GarageDesText,
                 "Unlock this car with " + std::to_string(No * kCoinsPerCarStep) + "           or buy");
        // The text multiplies by ten by appending a zero, so car 3 reads "30". It must be changed
        // together with kVideosPerCarStep.
        set_text(PriceVideosText, "Watch " + std::to_string(No) + "0 videos to unlock");
        show(VideoADBar, true);
        noForVideo = No;
        set_text(TotalVodesWatched, std::to_string(prefs(*this).get_int(keys::kTotoalWatchedVideos, 0)) +
                                        " /" + std::to_string(noForVideo) + "0");
    } else {
        show(IAS, true);
        show(coinImage, false);
        show(VideoADBar, false);
        show(SelectCarBtn, true);
        show(playBtn, true);
        set_text(GarageDesText, "Hit select button.");
        for (auto* b : BuyBtns) show(b, false);
        reset_main_banners();
    }
}

// The interstitial belongs to the button press only; start calls MainMenuToGarage2 directly and
// opens the garage without one.
void MainMenu::MainMenuToGarage() {
    MainMenuToGarage2();
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->ShowInterstitial();
}

void MainMenu::MainMenuToGarage2() {
    play(ClickConfirm);
    show(GaragePanel, true);
    show(MainMenuPanel, false);
    // Browsing restarts from CurrentCarNo on each entry, whatever car was on show when the garage
    // was left.
    TempNo = CurrentCarNo;
    ShowCarsInGarage(CurrentCarNo);
}

void MainMenu::GarageToMainMenu() {
    play(ClickConfirm);
    show(GaragePanel, false);
    show(MainMenuPanel, true);
    reset_main_banners();
}

void MainMenu::Next() {
    play(Click2);
    // Browsing wraps round: after car 6 comes car 0, and Previous goes from 0 to 6.
    TempNo = TempNo >= kCarCount - 1 ? 0 : TempNo + 1;
    ShowCarsInGarage(TempNo);
}

void MainMenu::Previous() {
    play(Click2);
    TempNo = TempNo <= 0 ? kCarCount - 1 : TempNo - 1;
    ShowCarsInGarage(TempNo);
}

void MainMenu::SelectCarFn() {
    play(Click1);
    // There is no lock test here: ShowCarsInGarage hides the select button for a locked car.
    prefs(*this).set_int(keys::kPlayerNo, TempNo);
    set_text(GarageDesText, "Car selected. Hit play button.");
}

void MainMenu::Play() {
    play(ClickConfirm);
    show(GaragePanel, false);
    start_gameplay_load();
}

void MainMenu::CallNextScene() {
    start_gameplay_load();
}

// The panel is shown before the running-load test, so a repeated press still leaves it visible.
void MainMenu::start_gameplay_load() {
    show(LoadingPanel, true);
    // A second press while the load runs must not start it over.
    if (async && !async->is_done()) return;
    if (LoadingFillImage) LoadingFillImage->set_fill_amount(0.0f);
    async = engine().scenes().load_scene_async(kGameplayScene);
}

// Works as a toggle: opening the panel stops game time, and closing it must set the scale back to
// 1 or the menu would stay frozen.
void MainMenu::Quit() {
    play(ClickNaa);
    if (shown(QuitPanel)) {
        show(QuitPanel, false);
        reset_main_banners();
        engine().time().time_scale = 1.0f;
    } else {
        show(QuitPanel, true);
        engine().time().time_scale = 0.0f;
    }
}

void MainMenu::Quit_Yes() {
    play(ClickNaa);
    if (tp::Device* d = device(*this))
        d->quit();
    else
        engine().request_quit();
}

void MainMenu::SetSound() {
    play(Click1);
    auto& store = prefs(*this);
    // A missing setting counts as on, so the first press stores 0. A stored value other than 1
    // counts as off and becomes 1.
    store.set_int(keys::kSound, store.get_int(keys::kSound, 1) == 1 ? 0 : 1);
    SoundStatus();
}

void MainMenu::SoundStatus() {
    const bool on = prefs(*this).get_int(keys::kSound, 1) == 1;
    engine().listener_volume = on ? 1.0f : 0.0f;
    show(SoundOnIcon, on);
    show(SoundOffIcon, !on);
}

void MainMenu::RateUs() {
    prefs(*this).set_int(keys::kReview, keys::kReviewDone);
    play(Click2);
    if (tp::Device* d = device(*this)) d->open_url(settings(*this).store_page_url);
}

void MainMenu::MoreGames() {
    play(Click2);
    if (tp::Device* d = device(*this)) d->open_url(settings(*this).developer_page_url);
}

// Swaps the price line for a message, which OffThis takes away again after kBuyMessageSeconds.
void MainMenu::Buy() {
    show(gText, false);
    show(coinImage, false);
    set_text(GarageDesTexts, "You don't have enough coins to buy this.");
    invoke("OffThis", kBuyMessageSeconds, [this] { OffThis(); });
}

void MainMenu::OffThis() {
    set_text(GarageDesTexts, "");
    show(gText, true);
    // The player may have moved on to an unlocked car meanwhile: its text has no gap for the icon.
    show(coinImage, CarIsLocked(TempNo));
}

void MainMenu::WatchVideoAdForFreeCar() {
    // The markers are written before the video is asked for. This offer sets the first of the
    // three, the coin offer the third.
    Rewards::of(engine()).write_markers(1, 0, 0);
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->ShowRewardBasedVideo();
}

void MainMenu::WatchVideoAdForFreeCoin() {
    Rewards::of(engine()).write_markers(0, 0, 1);
    if (AdmobManager* ads = AdmobManager::of(*this)) ads->ShowRewardBasedVideo();
}

MainMenu* MainMenu::of(tp::Engine& engine) {
    return run_instance<MainMenu>(engine);
}

void MainMenu::receive_reward(Reward reward) {
    if (reward == Reward::Car) RewardForCar();
    if (reward == Reward::Coins) RewardedcOINS();
}

void MainMenu::RewardForCar() {
    auto& store = prefs(*this);
    store.add_int(keys::kTotoalWatchedVideos, 1);
    // Redrawing applies the new count at once: with too few coins, car 2 unlocks when the count
    // goes from 19 to 20.
    ShowCarsInGarage(TempNo);
    if (AdmobManager* ads = AdmobManager::of(*this)) {
        ads->RequestRewardedVideo();
        ads->RequestRewardedInterstitialVideo();
    }
}

void MainMenu::RewardedcOINS() {
    // Credited at once, so leaving the scene mid count-up loses nothing; the count-up only shows it.
    auto& store = prefs(*this);
    const int before = store.get_int(keys::kCash, 0);
    // The difference is what was really credited: 500 coins become 700 and add 200 to the
    // count-up, which takes 200 ticks, about 2 seconds. A second reward with 150 still to show
    // makes it 350.
    coins_to_show_ += store.add_int(keys::kCash, kCoinVideoReward) - before;  // less at the top of the count
    if (!is_invoking("CoinsAnim"))
        invoke_repeating("CoinsAnim", kCoinTickSeconds, kCoinTickSeconds, [this] { coins_anim(); });
}

void MainMenu::coins_anim() {
    if (coins_to_show_ > 0) {
        --coins_to_show_;
        // The balance itself is held at the top; the count-up stops there too.
        if (shown_cash_ < std::numeric_limits<int>::max()) show_cash(shown_cash_ + 1);
    }
    // The tick that shows the last coin also stops the repeat and writes the stored balance, so
    // the label ends on the true figure even if coins changed meanwhile.
    if (coins_to_show_ <= 0) {
        cancel_invoke("CoinsAnim");
        show_cash(prefs(*this).get_int(keys::kCash, 0));
    }
}

// Keeps shown_cash_ and the label in step; coins_anim counts on from that number, so CoinText
// should be set only through here.
void MainMenu::show_cash(int cash) {
    shown_cash_ = cash;
    set_text(CoinText, std::to_string(cash));
}

void MainMenu::WaringVideoOff() {
    show(WarningVideo, false);
    show(WarningVideos, false);
}

void MainMenu::WingNext() {
    play(Click1);
}
void MainMenu::WingPrevious() {
    play(Click1);
}

void MainMenu::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"CurrentCarNo", std::to_string(CurrentCarNo)});
    out.push_back({"TempNo", std::to_string(TempNo)});
    out.push_back({"noForVideo", std::to_string(noForVideo)});
    out.push_back({"shown_cash", std::to_string(shown_cash_)});
    out.push_back({"loading", async && !async->is_done() ? tp::format_number(async->progress()) : "none"});
}

}  // namespace game
