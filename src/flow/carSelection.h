// carSelection: the controller of the gameplay scene (scene 2). It places the car chosen in the
// garage at the city start point behind a 3-second loading screen, runs the fuel countdown with its
// low-fuel warning, the fuel-end window with its 5-second refill and the double-fuel extra tank,
// the quit panel, the in-game car panel and its unlock level, the video offers and their rewards
// (car progress, double fuel, coins counted up one by one), the respawn after a fall into water,
// and the reset, boost, fly, siren, home and store buttons.
// Depends on: platform core/ui/audio/physics, the store (game/PersistentKeys.h), the driven car's
// ControlsSwitcher and policeSirens, the advert manager and the promotion manager (both reached
// through the engine's run state, tested before use). It is the advert manager's RewardReceiver
// while its scene is loaded.
// Limits: one per loaded gameplay scene; of(engine) is valid only while that scene is loaded.
// Fields are filled in by the scene builder; a widget left unset is skipped. The session's parts
// (FuelTank, VideoOffers, DrivingButtons, Respawn) sit on this object; it is their GameplaySession
// and keeps their operations, which hand on to them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "flow/GameplaySession.h"
#include "game/DriveEvents.h"
#include "game/Rewards.h"
#include "platform/core/Inspect.h"

namespace tp {
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace tp

namespace game {

class ControlsSwitcher;
class DrivingButtons;
class FuelTank;
class Respawn;
class VideoOffers;
class policeSirens;

class carSelection : public tp::Component,
                     public tp::Inspectable,
                     public RewardReceiver,
                     public DriveEvents,
                     public GameplaySession {
public:
    static constexpr int kCarCount = 7;
    static constexpr int kCoinRewardCoins = 200;   // a completed coin video
    static constexpr double kLoadingSeconds = 3.0;

    // The controller of the loaded gameplay scene, or null.
    static carSelection* of(tp::Engine& engine);

    // Cars and cameras.
    std::array<tp::GameObject*, kCarCount> PlayerPrefabs{};
    int no = 0;
    tp::GameObject* Player = nullptr;
    tp::GameObject* PosForCity = nullptr;
    tp::GameObject* MainCamera = nullptr;   // carries the follow camera (tp::AutoCam)
    tp::GameObject* mainMenuiCam = nullptr;

    // Panels of the HUD and the screens over it.
    tp::GameObject* DummyLoading = nullptr;
    tp::GameObject* MainMenuPanel = nullptr;
    tp::GameObject* Gameplay = nullptr;
    tp::GameObject* CashCounterInGamePlay = nullptr;
    tp::Text* cashCounter = nullptr;
    tp::GameObject* QuitPanel = nullptr;
    tp::GameObject* TutorialObj = nullptr;
    tp::GameObject* CarSelection = nullptr;
    tp::GameObject* CarStatPanel = nullptr;  // second child of CarSelection, taken at start
    tp::GameObject* loading_advert_panel = nullptr;  // shown by the advert manager
    tp::GameObject* WaringGameplay = nullptr;
    tp::GameObject* SirenOffPng = nullptr;

    // The driven car's lights and siren, copied from its ControlsSwitcher at activation.
    game::policeSirens* policeSirens = nullptr;

    // Car panel.
    std::array<tp::GameObject*, kCarCount> CarStats{};
    std::array<tp::GameObject*, kCarCount> Locks{};
    int PlayerUnlocked = 0;
    tp::GameObject* VideoADBar = nullptr;
    tp::Text* PriceVideosText = nullptr;
    tp::Text* TotalVodesWatched = nullptr;
    tp::Image* VideosFillImg = nullptr;
    int noForVideo = 0;
    float ValueForVideoFillBar = 0.0f;

    // Coin effects and sounds.
    tp::GameObject* coinGet = nullptr;
    tp::GameObject* coinGet2 = nullptr;
    tp::GameObject* coinGet3 = nullptr;
    int a = 0;  // coins the latest coin-reward count-up has added so far
    tp::AudioSource* source = nullptr;
    tp::AudioClipPtr click;
    tp::AudioClipPtr pickUp;

    // The session's parts on this object, each made on first use: the fuel tank (its widgets and
    // countdown), the video offer panel, the driving buttons, and the respawn (its black screen,
    // points and state).
    FuelTank& fuel();
    VideoOffers& offers();
    DrivingButtons& buttons();
    Respawn& respawn();

    // Lifecycle.
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Start-up, loading and the fuel system.
    void ActivePlayer();
    void DirectPlay();
    void LoadingOff();
    void LoadInterstitial();
    void UpdateCash(int Amount);
    void Timer_Start();
    void FuelEndWindow();
    void fillfuel();
    void OnClickFuelFill();
    void FuelAD();
    void RewardedFuel();
    void Quit(std::string_view fnc);
    void SoundStatus();

    // Car panel and switching cars.
    void OpenStats(int No);
    void Locking();
    void CloseStatsPanel();
    void SelectPlayer(int No);

    // Video offers and rewards.
    void OpenVideoPanelFuel();
    void OpenVideoPanelCar();
    void CloseVideoPanel();
    void WatchVideoAdForFreeFuel();
    void WatchVideoAdForFreeCar();
    void RewardCoinsAfterclaim();
    void RewardCoins();
    void RewardForCar();
    void RewardedcOINS();
    // The reward dispatch's way in.
    void receive_reward(Reward reward) override;
    tp::GameObject* advert_loading_panel() const override { return loading_advert_panel; }
    void CoinsAnim();  // one coin: "Cash" + 1 and the counter shows it
    void off();

    // Respawn and the driving buttons.
    void DroppedIntoWater();
    void ReSpawn();
    void ResetPlayer();
    void Booster();
    void Fly();
    void SirenSet();
    void Home();
    void HomeAD();
    void RateUs();
    void MoreGames();
    void WarningOff();

    // What the driven car tells the drive.
    void on_coin_taken() override;
    void on_coin_glow(int stage) override;
    void on_coin_glow_over() override { off(); }
    void on_fell_into_water() override { DroppedIntoWater(); }
    void on_siren_switched(bool on) override { show(SirenOffPng, on); }
    tp::GameObject* driven_vehicle() const override { return Player; }

    // The session, as its parts see it.
    tp::GameObject* driven_car() const override { return Player; }
    ControlsSwitcher* switcher() const override;  // the driven car's mode switcher, or null
    game::policeSirens* sirens() const override { return policeSirens; }
    bool countdown_held() const override;
    void hold_drive() override;
    void resume_drive() override;
    void play_click() override;

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    tp::InputId escape_;  // the key's id, found on first use

    tp::Routine coin_reward_routine();
    void set_player_frozen(bool frozen);
    template <class Part>
    Part& part();
    tp::GameObject* offer_panel() const;  // the video offer panel, if the offers part is made
    void show_video_progress(int videos);
    void reset_main_banners();
    static void show(tp::GameObject* object, bool on);
    static bool shown(const tp::GameObject* object);
};

}  // namespace game
