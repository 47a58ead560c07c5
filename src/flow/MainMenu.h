// MainMenu: the controller of the menu scene (scene 1): main menu panel, quit panel, sound toggle,
// rate and more-games links, the garage with its seven cars and their unlock rules (coins or
// watched videos), the video rewards offered there, and the background load of the gameplay scene.
// Depends on: platform core/ui/audio, the store (game/PersistentKeys.h), the advert manager and the
// promotion manager (both reached through the engine's run state, tested before use). It is the
// advert manager's RewardReceiver while its scene is loaded.
// Limits: one per loaded menu scene; of(engine) is valid only while that scene is loaded. Fields are
// filled in by the scene builder; any widget left unset is skipped.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/Rewards.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Inspect.h"

namespace tp {
class AsyncLoad;
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace tp

namespace game {

class MainMenu : public tp::Component, public tp::Inspectable, public RewardReceiver {
public:
    static constexpr int kCarCount = 7;
    static constexpr int kCoinsPerCarStep = 2000;  // car n costs n x 2000 coins...
    static constexpr int kVideosPerCarStep = 10;   // ...or n x 10 watched videos
    static constexpr int kCoinVideoReward = 200;   // coins a completed coin video gives
    static constexpr int kGameplayScene = 2;

    // The controller of the loaded menu scene, or null.
    static MainMenu* of(tp::Engine& engine);

    // Scene objects and widgets.
    std::array<tp::GameObject*, kCarCount> DummyCars{};
    std::array<tp::GameObject*, kCarCount - 1> BuyBtns{};  // car n's buy button at n - 1
    tp::GameObject* MainMenuPanel = nullptr;
    tp::GameObject* GaragePanel = nullptr;
    tp::GameObject* QuitPanel = nullptr;
    tp::GameObject* LoadingPanel = nullptr;
    tp::Image* LoadingFillImage = nullptr;
    tp::GameObject* loading_advert_panel = nullptr;  // shown by the advert manager
    tp::GameObject* SoundOnIcon = nullptr;
    tp::GameObject* SoundOffIcon = nullptr;
    tp::GameObject* SelectCarBtn = nullptr;
    tp::GameObject* playBtn = nullptr;
    tp::GameObject* VideoADBar = nullptr;
    tp::Text* PriceVideosText = nullptr;
    tp::Text* TotalVodesWatched = nullptr;
    tp::GameObject* WarningVideo = nullptr;
    tp::GameObject* WarningVideos = nullptr;
    tp::Text* GarageDesText = nullptr;
    tp::Text* GarageDesTexts = nullptr;
    tp::GameObject* gText = nullptr;
    tp::GameObject* coinImage = nullptr;
    tp::Text* CoinText = nullptr;
    tp::Text* CarNoText = nullptr;
    tp::GameObject* IAS = nullptr;  // the garage's promotion banner

    tp::AudioClipPtr Click1, Click2, ClickConfirm, ClickNaa;
    tp::AudioSource* Source = nullptr;  // taken from the own object at start

    std::shared_ptr<tp::AsyncLoad> async;  // the running load of the gameplay scene

    int CurrentCarNo = 0;  // car the garage opens on
    int TempNo = 0;        // car on show
    int noForVideo = 0;    // car whose video count the garage shows

    // Lifecycle.
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Buttons.
    void MainMenuToGarage();
    void MainMenuToGarage2();
    void GarageToMainMenu();
    void Next();
    void Previous();
    void SelectCarFn();
    void Play();
    void CallNextScene();
    void Quit();
    void Quit_Yes();
    void SetSound();
    void RateUs();
    void MoreGames();
    void Buy();
    void OffThis();
    void WatchVideoAdForFreeCar();
    void WatchVideoAdForFreeCoin();
    void WaringVideoOff();
    void WingNext();
    void WingPrevious();

    // Called by the advert manager's reward dispatch while this scene is loaded.
    void RewardForCar();
    // The coin video's reward in the menu: kCoinVideoReward coins, credited at once and counted up
    // on CoinText. Rewards that arrive while a count-up runs add to it; none is lost.
    void RewardedcOINS();
    // The reward dispatch's way in: a car or coins; fuel is never offered here.
    void receive_reward(Reward reward) override;
    tp::GameObject* advert_loading_panel() const override { return loading_advert_panel; }

    // Inside the controller.
    bool CarIsLocked(int no);
    void ShowCarsInGarage(int No);
    void SoundStatus();

    // The runner's `get MainMenu`.
    void inspect(std::vector<tp::StateField>& out) const override;

    // What CoinText is showing while a count-up runs (the stored coins once it has ended).
    int shown_cash() const { return shown_cash_; }

private:
    tp::InputId escape_;  // the key's id, found on first use
    void play(const tp::AudioClipPtr& clip);
    void start_gameplay_load();
    void reset_main_banners();
    void coins_anim();
    void show_cash(int cash);

    int shown_cash_ = 0;     // the number on CoinText
    int coins_to_show_ = 0;  // credited coins the count-up has not shown yet
};

}  // namespace game
