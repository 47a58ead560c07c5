// PersistentKeys: the name of every key the game keeps in the PrefsStore, in one place, so that a
// writer and its readers can never disagree on the spelling. Names are case-sensitive and kept
// exactly as stored on players' devices (typos included): renaming one loses that state.
// Depends on: nothing but the standard library.
// Limits: names only. Read defaults differ between reading sites and stay at those sites.
#pragma once

#include <string>
#include <string_view>

namespace game::keys {

// Economy and cars.
inline constexpr std::string_view kCash = "Cash";                                // coins, 0 and up
inline constexpr std::string_view kTotoalWatchedVideos = "TotoalWatchedVideos";  // car and fuel videos
inline constexpr std::string_view kPlayerUnlock = "PlayerUnlock";                // 0..6, gameplay car panel
inline constexpr std::string_view kPlayerNo = "PlayerNo";                        // 0..6, car driven
inline constexpr std::string_view kCurrentSelectedCar = "CurrentSelectedCar";    // 0..6, garage's first car

// Settings.
inline constexpr std::string_view kSound = "Sound";  // 1 on, 0 off

// Flow markers.
inline constexpr std::string_view kMainMenu = "MainMenu";          // 1 menu scene loaded, 0 gameplay scene
inline constexpr std::string_view kHome = "home";                  // 1: next menu start opens the garage
inline constexpr std::string_view kReview = "review";              // rating prompt state (1 shows, 5 done)
inline constexpr std::string_view kTutorial = "Tutorial";          // 1 once the tutorial ran to its end
inline constexpr std::string_view kStart = "Start";                // 1 once graphics quality was chosen
inline constexpr std::string_view kQualityLevel = "QualityLevel";  // 1..4, the level chosen

// Reward markers, written before a rewarded video and read by the reward dispatch.
inline constexpr std::string_view kAdForCar = "AdForCar";
inline constexpr std::string_view kAdForFuel = "AdForFuel";
inline constexpr std::string_view kAdForCoins = "AdForCoins";

// Advertising consent.
inline constexpr std::string_view kPolicyCheck = "PolicyCheck";  // 1 once consent was confirmed
inline constexpr std::string_view kNpa = "npa";                  // 1 non-personalised adverts
inline constexpr std::string_view kYesCallpref = "yesCallpref";  // 1 once consent was confirmed

// Cross-promotion: rotation position of the banners of promotion screen k + 1.
inline constexpr std::string_view kIasAdSlotPrefix = "IAS_ADSlot_";
inline std::string IAS_ADSlot(int k) {
    return std::string(kIasAdSlotPrefix) + std::to_string(k);
}

// Values of "review" that the rating prompt gives a meaning to.
inline constexpr int kReviewShowPrompt = 1;
inline constexpr int kReviewDone = 5;

}  // namespace game::keys
