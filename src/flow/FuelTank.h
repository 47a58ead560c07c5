// FuelTank: the gameplay session's fuel. A countdown of one tick a second empties the bar over
// TotalFuel ticks, warns below kLowFuel, and when empty opens the fuel-end window, whose bar
// refills in kRefillSeconds of game time before its button lets the drive go on. A rewarded
// extra tank is used up before the main one. A panel over the drive holds the countdown.
// It sits on the gameplay controller's object, which keeps the fuel operations and hands them on.
// Depends on: platform core and ui, the session (GameplaySession). Limits: the widgets are set by
// the scene builder; one left unset is skipped.
#pragma once

#include "platform/core/Component.h"

namespace tp {
class GameObject;
class Image;
class Text;
}  // namespace tp

namespace game {

class GameplaySession;

class FuelTank : public tp::Component {
public:
    static constexpr double kRefillSeconds = 5.0;  // an empty bar fills in this much game time
    static constexpr float kLowFuel = 0.15f;       // bar fill at which the warning starts

    GameplaySession* session = nullptr;

    int TotalFuel = 180;  // ticks of one second in a full tank
    int count = 0;        // ticks left in the tank in use
    float ValueToMinus = 0.0f;
    tp::Image* fill_Image = nullptr;  // carries a tp::Animator that blinks it
    tp::Text* percentageText = nullptr;
    tp::GameObject* fuelImage = nullptr;
    tp::GameObject* Fuel_Panel = nullptr;  // second child: the refill button
    tp::Image* fill_img_on_panel = nullptr;
    tp::Text* percentagetextBar = nullptr;
    bool Fill_fuel_start = false;
    bool ExtraFueling = false;
    tp::Image* extraFuelFillImg = nullptr;
    tp::GameObject* VideoIconFor2xFuel = nullptr;

    // A full tank (TotalFuel is made positive, with a log line), before the countdown starts.
    void fill_up();
    // The countdown's ticks from one tick from now.
    void start_countdown();
    void Timer_Start();
    void FuelEndWindow();
    void fillfuel();
    void OnClickFuelFill();
    // The extra tank, full, used before the main one (which is full again too).
    void RewardedFuel();

    void update() override;
};

}  // namespace game
