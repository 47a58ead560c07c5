/*
 * Keeps fuel as a pair that must move together: count decides when a tank is empty, the bar's fill
 * is what the player sees. fill_up sets the bar's step per tick and comes before start_countdown,
 * whose repeating Timer_Start lowers both. An empty tank ends the ticks and opens FuelEndWindow;
 * update then refills the bar, fillfuel reveals the button, and OnClickFuelFill starts the next
 * countdown.
 */
#include "flow/FuelTank.h"

#include <cmath>
#include <string>

#include "flow/GameplaySession.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace game {

namespace {

constexpr double kFuelTickSeconds = 1.0;
constexpr double kFuelEndDelay = 1.0;

void show(tp::GameObject* object, bool on) {
    if (object) object->set_active(on);
}
void set_fill(tp::Image* i, float f) {
    if (i) i->set_fill_amount(f);
}
float fill_of(const tp::Image* i) {
    return i ? i->fill_amount() : 0.0f;
}

// A bar's fill as the HUD writes it: a whole percentage, rounded half away from zero.
std::string percent_text(float fill) {
    return std::to_string(static_cast<int>(std::lround(fill * 100.0f))) + "%";
}

void set_blinking(tp::Image& bar, bool on) {
    if (auto* blink = bar.game_object().get_component<tp::Animator>()) blink->set_enabled(on);
}

}  // namespace

// The positive check also guards the division below. With 180 ticks, each one takes 1/180, about
// 0.0056, off the bar.
void FuelTank::fill_up() {
    if (TotalFuel <= 0) {
        tp::log("carSelection: TotalFuel must be positive, was " + std::to_string(TotalFuel) + "; using 1");
        TotalFuel = 1;
    }
    count = TotalFuel;
    ValueToMinus = 1.0f / static_cast<float>(TotalFuel);
}

void FuelTank::start_countdown() {
    invoke_repeating("Timer_Start", kFuelTickSeconds, kFuelTickSeconds, [this] { Timer_Start(); });
}

void FuelTank::Timer_Start() {
    if (session && session->countdown_held()) return;
    if (ExtraFueling) {
        // The tick that finds the extra tank at zero only switches over: it refills count for the
        // main tank and leaves the main bar alone.
        if (count <= 0) {
            ExtraFueling = false;
            set_fill(extraFuelFillImg, 0.0f);
            show(VideoIconFor2xFuel, true);
            count = TotalFuel;
        } else {
            --count;
            set_fill(extraFuelFillImg, fill_of(extraFuelFillImg) - ValueToMinus);
        }
        return;
    }
    // Emptiness is seen one tick after count reaches zero: 180 ticks drain, the 181st cancels the
    // repeat, and the window opens kFuelEndDelay later.
    if (count <= 0) {
        cancel_invoke("Timer_Start");
        invoke("FuelEndWindow", kFuelEndDelay, [this] { FuelEndWindow(); });
        return;
    }
    --count;
    set_fill(fill_Image, fill_of(fill_Image) - ValueToMinus);
    if (percentageText) percentageText->text = percent_text(fill_of(fill_Image));
    // From a full bar of 180 ticks the warning starts with about 27 left.
    if (fill_Image && fill_Image->fill_amount() <= kLowFuel) {
        show(fuelImage, true);
        set_blinking(*fill_Image, true);
        if (percentageText) percentageText->color = tp::Color::red();
    }
}

void FuelTank::FuelEndWindow() {
    show(Fuel_Panel, true);
    if (Fuel_Panel) show(Fuel_Panel->child(1), false);
    show(fuelImage, false);
    if (fill_Image) {
        fill_Image->color = tp::Color::white();
        set_blinking(*fill_Image, false);
    }
    if (percentageText) percentageText->color = tp::Color::green();
    Fill_fuel_start = true;
    set_fill(fill_Image, 0.0f);
    set_fill(fill_img_on_panel, 0.0f);
    if (session) session->hold_drive();
}

void FuelTank::fillfuel() {
    if (Fuel_Panel) show(Fuel_Panel->child(1), true);
    Fill_fuel_start = false;
}

void FuelTank::OnClickFuelFill() {
    show(Fuel_Panel, false);
    count = TotalFuel;
    // Timer_Start cancelled its own repeat when the tank ran dry, so the ticks must be started
    // again.
    start_countdown();
    if (session) session->resume_drive();
}

void FuelTank::RewardedFuel() {
    set_fill(extraFuelFillImg, 1.0f);
    ExtraFueling = true;
    set_fill(fill_Image, 1.0f);
    // Both tanks share count, so from here it measures the extra one; Timer_Start gives the main
    // tank its ticks when that runs out.
    count = TotalFuel;
    show(VideoIconFor2xFuel, false);
}

void FuelTank::update() {
    if (!Fill_fuel_start) return;
    // The step follows frame time: a frame of 0.02 seconds adds 0.004.
    set_fill(fill_Image, fill_of(fill_Image) + time().delta_time / static_cast<float>(kRefillSeconds));
    set_fill(fill_img_on_panel, fill_of(fill_Image));
    if (percentagetextBar) percentagetextBar->text = percent_text(fill_of(fill_Image));
    if (fill_Image && fill_Image->fill_amount() == 1.0f) fillfuel();
    // Without a bar there is nothing to watch fill: offer the refill at once.
    if (!fill_Image) fillfuel();
}

}  // namespace game
