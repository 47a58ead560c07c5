// The gameplay scene's UI: the HUD (fuel bar, coin counter, driving controls and buttons) and the
// screens over it (loading, fuel-end window, car panel, video offer, quit, black screen, advert
// loading, tutorial), all bound to carSelection. Layout: corner groups hold their corners and
// windows the centre, so the HUD reads at 1280x720 and in portrait at 720x1280; driving buttons are
// thumb-sized. The driving controls are held buttons named Gas, Brake, Left and Right, which the
// car's and the aeroplane's inputs read by name.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "flow/FuelTank.h"
#include "flow/Respawn.h"
#include "flow/VideoOffers.h"
#include "game/DriveEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarTable.h"
#include "scenes/GameplayBuild.h"
#include "scenes/SceneUi.h"
#include "scenes/UiTheme.h"
#include "scenes/Scenes.h"
#include "vehicles/CameraSwitch.h"
#include "vehicles/FlightReadout.h"
#include "vehicles/Speedometer.h"
#include "vehicles/ControlsSwitcher.h"
#include "vehicles/green.h"
#include "vehicles/policeSirens.h"
#include "vehicles/turbines.h"
#include "vehicles/Tutorial.h"

namespace game {

namespace {

using glm::vec2;
using tp::Color;
using tp::GameObject;
using namespace ui;

constexpr Color kDark = theme::kPanel;
using theme::kButton, theme::kGold, theme::kWideButton, theme::kWindow, theme::hud::kBlue, theme::hud::kGreen,
    theme::hud::kGrey, theme::hud::kOrange, theme::hud::kRed;


GameObject& window(GameObject& parent, std::string name, vec2 size, Color color = kWindow) {
    GameObject& o = parent.add_child(std::move(name));
    place<tp::Panel>(o, kCentre, {0, 0}, size).color = color;
    return o;
}

// A bar: a dark track and a fill image over it, filling from the left.
tp::Image& bar(GameObject& parent, std::string name, vec2 anchor, vec2 pos, vec2 size, Color fill, float amount) {
    GameObject& track = group(parent, name + "Track", anchor, pos, size);
    track.add_component<tp::Panel>().color = {0, 0, 0, 0.55f};
    tp::Image& img = image(track, std::move(name), kTopLeft, {0, 0}, size, fill);
    img.stretch();
    img.fill_method = tp::FillMethod::Horizontal;
    img.set_fill_amount(amount);
    return img;
}

void show(GameObject* o, bool on) {
    if (o) o->set_active(on);
}

// The boost button's lamp: green while the driven car's boost is on, white while it is off. Each
// car keeps its own boost, so the lamp is flipped whenever it differs from the car now driven.
void match_boost_lamp(carSelection& cs, GameObject* lamp) {
    green* flip = lamp ? lamp->get_component<green>() : nullptr;
    auto* image = lamp ? lamp->get_component<tp::Image>() : nullptr;
    if (!flip || !image) return;
    const ControlsSwitcher* car = cs.switcher();
    const bool boost_on = car && car->Boost && car->Boost->active_self();
    if ((image->color == Color::green()) != boost_on) flip->changecolor();
}

// A tutorial marker: a see-through highlight over a control, a little larger than it, made a
// child of the control so that a tap on it still reaches the control (and finding the control by
// name finds the control first). `extra_width` stretches it over the next control to the right.
GameObject& marker(GameObject& control, std::string name, float extra_width = 0.0f) {
    GameObject& o = control.add_child(std::move(name));
    auto& glow = o.add_component<tp::Image>();
    glow.anchor_min = {0, 0};
    glow.anchor_max = {1, 1};
    glow.pivot = {0, 0};
    glow.position = {-8, -8};
    glow.size = {16 + extra_width, 16};
    glow.color = {1.0f, 0.9f, 0.2f, 0.35f};
    o.set_active(false);
    return o;
}

// Where a HUD item sits on a landscape screen and, when it differs, on an upright one. Landscape
// (1280x620 under the banner band): a top row of fuel, promotion and the four small buttons, a
// second row of 2X FUEL, free coins and the coin counter, driving controls in the bottom corners.
// Upright (720x1180): the four buttons first, then fuel and coins, free coins and the promotion,
// the driving controls as in landscape, the view of the road between.
struct HudSpot {
    vec2 anchor, pos, size;
    std::optional<tp::Placement> tall;
};
HudSpot spot(vec2 anchor, vec2 pos, vec2 size) { return {anchor, pos, size, std::nullopt}; }
HudSpot spot(vec2 anchor, vec2 pos, vec2 size, vec2 tall_anchor, vec2 tall_pos, vec2 tall_size) {
    return {anchor, pos, size, tp::Placement::at(tall_anchor, tall_pos, tall_size)};
}
template <class W>
W& at(W& w, const HudSpot& s) {
    w.anchor(s.anchor);
    w.at(s.pos, s.size);
    w.portrait = s.tall;
    return w;
}

constexpr float kGap = 12, kEdge = 24;
// The driving controls: the thumbs' corners, 120 px targets, stacked up from the bottom edge.
const HudSpot kLeftSpot = spot(kBottomLeft, {kEdge, -kEdge}, {120, 120});
const HudSpot kRightSpot = spot(kBottomLeft, {kEdge + 120 + kGap, -kEdge}, {120, 120});
const HudSpot kResetSpot = spot(kBottomLeft, {kEdge, -kEdge - 120 - kGap}, {120, 96});
const HudSpot kSirenSpot = spot(kBottomLeft, {kEdge + 120 + kGap, -kEdge - 120 - kGap}, {120, 96});
const HudSpot kGasSpot = spot(kBottomRight, {-kEdge, -kEdge}, {130, 150});
const HudSpot kFlySpot = spot(kBottomRight, {-kEdge, -kEdge - 150 - kGap}, {130, 120});
const HudSpot kBrakeSpot = spot(kBottomRight, {-kEdge - 130 - kGap, -kEdge}, {120, 120});
const HudSpot kHandbrakeSpot = spot(kBottomRight, {-kEdge - 130 - kGap, -kEdge - 120 - kGap}, {120, 120});
// Over the hand brake; upright over FLY, clear of the view ahead.
const HudSpot kBoostSpot = spot(kBottomRight, {-kEdge - 130 - kGap, -kEdge - 2 * (120 + kGap)}, {120, 96},
                                kBottomRight, {-kEdge, -kEdge - 150 - 120 - 2 * kGap}, {130, 96});
constexpr vec2 kSmall{96, 96};
HudSpot top_button(int from_right) {
    return spot(kTopRight, {-kEdge - static_cast<float>(from_right) * (96 + 10), 20}, kSmall);
}
// Slim read-outs: the fuel and the coins need no more than a line.
const HudSpot kFuelSpot = spot(kTopLeft, {kEdge, 20}, {300, 56}, kTopLeft, {kEdge, 128}, {300, 56});
const HudSpot kTwiceSpot = spot(kTopLeft, {kEdge, 88}, {130, 96}, kTopLeft, {kEdge, 20}, {130, 96});
const HudSpot kCashSpot = spot(kTopRight, {-kEdge, 128}, {200, 56}, kTopRight, {-kEdge, 128}, {200, 56});
const HudSpot kFreeCoinsSpot =
    spot(kTopRight, {-kEdge - 200 - kGap, 128}, {110, 96}, kTopRight, {-kEdge, 196}, {110, 96});
const HudSpot kPromoSpot = spot(kTop, {-10, 20}, {384, 96}, kTopLeft, {kEdge, 196}, {384, 96});
// Bottom centre between the thumbs, under the car; the hint over it, or upright under the top
// rows: never over the road ahead and the car.
const HudSpot kSpeedSpot = spot(kBottom, {0, -kEdge}, {150, 48}, kBottom, {0, -kEdge}, {144, 48});
const HudSpot kHintSpot =
    spot(kBottom, {0, -kEdge - 48 - 10}, {500, 60}, kTop, {0, 304}, {640, 60});

}  // namespace

// The promotion banner's place on the HUD, kept free by the rest of it.
void place_gameplay_banner(tp::Widget& w) { at(w, kPromoSpot); }

namespace {

tp::Button& hud_button(GameObject& hud, std::string name, std::string label, const HudSpot& s, Color color,
                       std::function<void()> fn) {
    return at(button(hud, std::move(name), std::move(label), s.anchor, s.pos, s.size, color, std::move(fn)), s);
}

// The driving controls in the bottom corners: held steering, gas and brake, then fly, boost,
// reset and siren.
void build_driving_controls(GameObject& hud, carSelection& cs) {
    hud_button(hud, "Left", "<", kLeftSpot, kGrey, nullptr);
    hud_button(hud, "Right", ">", kRightSpot, kGrey, nullptr);
    hud_button(hud, "Gas", "GAS", kGasSpot, kGreen, nullptr);
    hud_button(hud, "Brake", "BRAKE", kBrakeSpot, kRed, nullptr);
    hud_button(hud, "Handbrake", "DRIFT", kHandbrakeSpot, kRed, nullptr);  // held, as Space
    hud_button(hud, "Fly", "FLY", kFlySpot, kBlue, [&cs] {
        cs.Fly();
        // The jet exhausts follow the wings.
        if (!cs.Player) return;
        auto* jets = cs.Player->get_component<turbines>();
        auto* wings = cs.Player->get_component<ControlsSwitcher>();
        if (jets && wings && jets->fire != wings->IsFly) jets->starto();
    });
    auto& boost = hud_button(hud, "Booster", "BOOST", kBoostSpot, kOrange, nullptr);
    GameObject& boost_lamp =
        image(boost.game_object(), "BoostLamp", kTopRight, {-6, 6}, {26, 26}, Color::white()).game_object();
    boost_lamp.add_component<green>();
    boost.on_click = [&cs, &boost_lamp] {
        cs.Booster();
        match_boost_lamp(cs, &boost_lamp);
    };
    hud_button(hud, "ResetPlayer", "RESET", kResetSpot, kGrey, [&cs] { cs.ResetPlayer(); });
    auto& siren = hud_button(hud, "SirenSet", "SIREN", kSirenSpot, kGrey, [&cs] { cs.SirenSet(); });
    // Lit while the lights and siren are on (the siren button hides it when they go off).
    tp::Image& lit = image(siren.game_object(), "SirenOffPng", kTopRight, {-6, 6}, {26, 26}, {1.0f, 0.2f, 0.2f, 1},
                           "siren");
    cs.SirenOffPng = &lit.game_object();
}

// Top-right row: pause, camera, garage, home.
void build_top_row(GameObject& hud, carSelection& cs, GameObject* follow_camera) {
    hud_button(hud, "Quit(Open)", "II", top_button(0), kGrey, [&cs] { cs.Quit("Open"); });
    // The camera button cycles the car's two views and the follow camera, which is on at first.
    auto& cam_button = hud_button(hud, "NextCamera", "CAM", top_button(1), kGrey, nullptr);
    auto& views = cam_button.game_object().add_component<CameraSwitch>();
    views.drive = &cs;
    views.objects = {nullptr, nullptr, follow_camera};
    views.cams = views.objects;
    views.currentActiveObject = 2;
    cam_button.on_click = [&views] { views.NextCamera(); };
    hud_button(hud, "Show(CarSelection)", "CARS", top_button(2), kBlue, [&cs] {
        cs.Locking();  // the overlays as the stored progress has them now
        show(cs.CarSelection, true);
    });
    hud_button(hud, "Home", "HOME", top_button(3), kGrey, [&cs] { cs.Home(); });
}

// The vehicle being driven now, for the read-outs that follow it.
std::function<GameObject*()> driven_vehicle(GameObject& hud) {
    return [&engine = hud.scene().engine()] {
        const DriveEvents* drive = DriveEvents::of(engine);
        return drive ? drive->driven_vehicle() : nullptr;
    };
}

void build_speedometer(GameObject& hud) {
    // The speed read-out, bottom centre between the thumbs' controls (upright: above them).
    at(text(hud, "Speedometer", "0 km/h", kSpeedSpot.anchor, kSpeedSpot.pos, kSpeedSpot.size, 24, Color::white(), true),
       kSpeedSpot)
        .game_object()
        .add_component<Speedometer>()
        .vehicle = driven_vehicle(hud);
}

// In flight only: the altitude and heading in a small panel beside 2X FUEL, short of the
// promotion (upright under the right-hand read-outs), clear of the view ahead and the map.
const HudSpot kFlightSpot =
    spot(kTopLeft, {kEdge + 130 + kGap, 88}, {264, 44}, kTopRight, {-kEdge, 372}, {264, 44});

void build_flight_readout(GameObject& hud) {
    GameObject& panel = group(hud, "FlightReadout", kTopLeft, {0, 0}, {0, 0});
    at(*panel.get_component<tp::Widget>(), kFlightSpot);
    panel.add_component<tp::Panel>().color = kDark;
    tp::Text& words = text(panel, "FlightReadoutText", "", kTopLeft, {7, 4}, {250, 36}, 18, Color::white(), true);
    panel.set_active(false);
    auto& readout = hud.add_component<FlightReadout>();
    readout.shown = &panel;
    readout.text = &words;
    readout.vehicle = driven_vehicle(hud);
}

void build_fuel(GameObject& hud, carSelection& cs) {
    // Fuel: the main bar, the extra tank's bar over it, the percentage, the warning, the 2x offer.
    GameObject& fuel = group(hud, "Fuel", kTopLeft, {0, 0}, {0, 0});
    at(*fuel.get_component<tp::Widget>(), kFuelSpot);
    fuel.add_component<tp::Panel>().color = kDark;
    image(fuel, "FuelIcon", kTopLeft, {8, 10}, {36, 36}, Color::white(), "fuel");
    tp::Image& main_bar = bar(fuel, "fill_Image", kTopLeft, {52, 8}, {160, 24}, {0.2f, 0.8f, 0.3f, 1}, 1.0f);
    auto& blink = main_bar.game_object().add_component<tp::Animator>();
    blink.set_enabled(false);
    cs.fuel().fill_Image = &main_bar;
    cs.fuel().extraFuelFillImg = &bar(fuel, "extraFuelFillImg", kTopLeft, {52, 36}, {160, 12}, {0.3f, 0.6f, 1.0f, 1}, 0.0f);
    cs.fuel().percentageText = &text(fuel, "percentageText", "100%", kTopLeft, {216, 4}, {80, 48}, 28, Color::green(), true);
    // Low fuel: the warning takes the fuel icon's place.
    tp::Image& warn = image(fuel, "fuelImage", kTopLeft, {8, 10}, {36, 36}, Color::red(), "warning");
    warn.game_object().set_active(false);
    cs.fuel().fuelImage = &warn.game_object();
    auto& twice = hud_button(hud, "OpenVideoPanelFuel", "2X FUEL", kTwiceSpot, kOrange, [&cs] {
        cs.OpenVideoPanelFuel();
        if (GameObject* car_video = cs.offers().VideoADPanel ? cs.offers().VideoADPanel->find_child("WatchVideoAdForFreeCar") : nullptr)
            car_video->set_active(false);
    });
    cs.fuel().VideoIconFor2xFuel = &image(twice.game_object(), "VideoIconFor2xFuel", kTopRight, {-4, 4}, {24, 24},
                                   Color::white(), "video").game_object();
}

void build_coins(GameObject& canvas_obj, GameObject& hud, carSelection& cs) {
    // Coins: the counter (shown once loading ends), the free-coins video, the three pickup images.
    GameObject& cash = group(canvas_obj, "CashCounterInGamePlay", kTopRight, {0, 0}, {0, 0});
    at(*cash.get_component<tp::Widget>(), kCashSpot);
    cash.add_component<tp::Panel>().color = kDark;
    image(cash, "CoinIcon", kLeft, {10, 0}, {40, 40}, kGold, "coin");
    cs.cashCounter = &text(cash, "cashCounter", "0", kRight, {-10, 0}, {136, 52}, 32, kGold, true);
    cash.set_active(false);
    cs.CashCounterInGamePlay = &cash;
    hud_button(hud, "RewardCoins", "+200", kFreeCoinsSpot, kOrange, [&cs] { cs.RewardCoins(); });
    // The pickups fly in under the counter's row (and the free-coins button's, upright).
    std::array<GameObject**, 3> coin_fields{&cs.coinGet, &cs.coinGet2, &cs.coinGet3};
    const char* coin_names[3] = {"coinGet", "coinGet2", "coinGet3"};
    for (int i = 0; i < 3; ++i) {
        const float x = -kEdge - 56.0f * static_cast<float>(i);
        tp::Image& c = at(image(canvas_obj, coin_names[i], kTopRight, {0, 0}, {52, 52}, kGold, "coin"),
                          spot(kTopRight, {x, 236}, {52, 52}, kTopRight, {x, 344}, {52, 52}));
        c.game_object().set_active(false);
        *coin_fields[static_cast<size_t>(i)] = &c.game_object();
    }
}

void build_tutorial(GameObject& canvas_obj, GameObject& hud, carSelection& cs) {
    // The tutorial: its hint panel in the open middle of the view, a marker on each control.
    GameObject& tut_obj = layer(canvas_obj, "TutorialObj", Color::clear(), false);
    auto& tut = tut_obj.add_component<Tutorial>();
    GameObject& hint = group(tut_obj, "TextObj", kCentre, {0, 0}, {0, 0});
    at(*hint.get_component<tp::Widget>(), kHintSpot);
    hint.add_component<tp::Panel>().color = kDark;
    auto& hint_text = text(hint, "TutorialText", "", kCentre, {0, 0}, {0, 0}, 28, Color::white(), true);
    hint_text.stretch({14, 6});
    tut.text = &hint_text;
    hint.set_active(false);
    tut.TextObj = &hint;
    auto control = [&hud](const char* name) -> GameObject& { return *hud.find_child(name); };
    tut.Gas = &marker(control("Gas"), "Gas");
    tut.Brake = &marker(control("Brake"), "Brake");
    tut.Steer = &marker(control("Left"), "Steer", kRightSpot.pos.x - kLeftSpot.pos.x);
    tut.Fly = &marker(control("Fly"), "Fly");
    tut.Boost = &marker(control("Booster"), "Boost");
    tut.Cam = &marker(control("NextCamera"), "Cam");
    tut.Garag = &marker(control("Show(CarSelection)"), "Garag");
    tut.Reset = &marker(control("ResetPlayer"), "Reset");
    cs.TutorialObj = &tut_obj;
}

}  // namespace

void build_hud(tp::Scene& scene, GameplayBuild& build) {
    carSelection& cs = *build.controller;
    GameObject& canvas_obj = scene.create_object("Canvas");
    auto& root = canvas_obj.add_component<tp::Canvas>();
    root.stretch();
    reserve_banner_slot(scene, root);
    build.canvas = &canvas_obj;

    // The HUD with the driving controls; LoadingOff shows it.
    GameObject& hud = layer(canvas_obj, "Gameplay", Color::clear(), false);
    cs.Gameplay = &hud;
    build_driving_controls(hud, cs);
    build_top_row(hud, cs, build.follow_camera);
    build_speedometer(hud);
    build_flight_readout(hud);
    build_fuel(hud, cs);
    build_coins(canvas_obj, hud, cs);
    build_tutorial(canvas_obj, hud, cs);
}

namespace {

// The lines of car i's page, from the car table: what a drive of that car measures.
struct CarPage {
    std::string speed, acceleration, wings;
};
CarPage car_page(int i) {
    const CarSettings& car = car_settings(i);
    char accel[48];
    std::snprintf(accel, sizeof accel, "0-100 km/h in %.1f s", static_cast<double>(car.engine.zero_to_100));
    return {"Top speed " + std::to_string(std::lround(to_kmh(car.engine.top_speed))) + " km/h", accel,
            "Wings: take off above " + std::to_string(std::lround(to_kmh(car.wings.take_off_speed))) + " km/h"};
}

void build_menu_panel(GameObject& canvas, carSelection& cs) {
    // The scene's own menu panel: only seen for the frame before the loading screen covers it.
    GameObject& menu = layer(canvas, "MainMenuPanel", kDark, false);
    text(menu, "Title", "TARPETH", kCentre, {0, 0}, {600, 80}, 48, Color::white(), true);
    cs.MainMenuPanel = &menu;
}

void build_fuel_end_window(GameObject& canvas, carSelection& cs) {
    // The fuel-end window: its first child the bar, its second the refill button.
    GameObject& fuel_end = layer(canvas, "Fuel_Panel", {0, 0, 0, 0.55f}, false);
    GameObject& box = window(fuel_end, "FuelWindow", {620, 300});
    text(box, "FuelTitle", "OUT OF FUEL", kTop, {0, 24}, {560, 60}, 40, Color::white(), true);
    text(box, "FuelHint", "Refuelling...", kTop, {0, 84}, {560, 40}, 26, {0.8f, 0.8f, 0.8f, 1});
    cs.fuel().fill_img_on_panel = &bar(box, "fill_img_on_panel", kTop, {0, 140}, {480, 40}, {0.2f, 0.8f, 0.3f, 1}, 0.0f);
    cs.fuel().percentagetextBar = &text(box, "percentagetextBar", "0%", kTop, {0, 190}, {200, 50}, 32, Color::white(), true);
    auto& refill = button(fuel_end, "OnClickFuelFill", "DRIVE ON", kCentre, {0, 210}, {320, 100}, kGreen,
                          [&cs] { cs.OnClickFuelFill(); });
    refill.game_object().set_active(false);
    cs.fuel().Fuel_Panel = &fuel_end;
}

// Where car entry i sits in a list of per_row entries of that size a row.
vec2 grid(int i, int per_row, float width, float height) {
    const int row = i / per_row, col = i % per_row;
    const int in_row = std::min(per_row, carSelection::kCarCount - row * per_row);
    const float x = (static_cast<float>(col) - static_cast<float>(in_row - 1) * 0.5f) * (width + kGap);
    return vec2{x, 76.0f + static_cast<float>(row) * (height + kGap)};
}

// The driving choice of a car: a locked car's button says so; otherwise the car is driven and
// the HUD's siren light, boost lamp and camera button follow it.
void select_car(carSelection& cs, int i) {
    const auto idx = static_cast<size_t>(i);
    if (cs.Locks[idx] && cs.Locks[idx]->active_self()) {
        tp::log("carSelection: car " + std::to_string(i) + " is locked");
        return;
    }
    cs.SelectPlayer(i);
    // Each car keeps its own siren state: the siren light shows the one now driven.
    show(cs.SirenOffPng, cs.policeSirens && cs.policeSirens->moop_enabled);
    match_boost_lamp(cs, cs.Gameplay ? cs.Gameplay->find_child("BoostLamp") : nullptr);
    // The camera button takes the new car's views. The old car's view went with it, so the
    // new car's view in the same place comes on (one step back, one press).
    if (GameObject* cam = cs.Gameplay ? cs.Gameplay->find_child("NextCamera") : nullptr)
        if (auto* views = cam->get_component<CameraSwitch>()) {
            views->set_enabled(false);
            views->set_enabled(true);
            if (const int n = static_cast<int>(views->objects.size()); n > 0) {
                views->currentActiveObject = (views->currentActiveObject + n - 1) % n;
                views->NextCamera();
            }
        }
    show(cs.CarStats[idx], false);
    show(cs.CarStatPanel, false);
    show(cs.CarSelection, false);
}

// Car i's entry in the list, with its lock, and its page of the stats panel.
void build_car_entry(GameObject& list, GameObject& stats_box, carSelection& cs, int i) {
    const auto idx = static_cast<size_t>(i);
    const std::string n = std::to_string(i);
    const char* name = car_settings(i).name;
    auto& entry = upright(button(list, "OpenStats(" + n + ")", name, kTop, grid(i, 4, 260, 150), {260, 150},
                                 kBlue, [&cs, i] { cs.OpenStats(i); }),
                          kTop, grid(i, 2, 300, 120), {300, 120});
    // The lock: a dark veil over the entry with a padlock in its corner, clear of the name.
    GameObject& lock = entry.game_object().add_child("Locks[" + n + "]");
    auto& veil = lock.add_component<tp::Panel>();
    veil.stretch();
    veil.color = {0, 0, 0, 0.62f};
    image(lock, "Padlock", kTopRight, {-8, 8}, {40, 40}, kGold, "lock");
    lock.set_active(i > 0);
    cs.Locks[idx] = &lock;

    GameObject& stat = group(stats_box, "CarStats[" + n + "]", kTopLeft, {24, 20}, {536, 260});
    const CarPage page = car_page(i);
    text(stat, "CarName", name, kTop, {0, 0}, {520, 56}, 40, Color::white(), true);
    text(stat, "CarSpeed", page.speed, kTop, {0, 58}, {520, 34}, 26);
    text(stat, "CarAcceleration", page.acceleration, kTop, {0, 92}, {520, 34}, 24);
    text(stat, "CarWings", page.wings, kTop, {0, 126}, {520, 34}, 24, {0.8f, 0.8f, 0.8f, 1});
    // The lock overlay covers a locked car's select button, as it covers its entry.
    button(stat, "SelectPlayer(" + n + ")", "DRIVE", kTop, {0, 164}, kButton, kGreen,
           [&cs, i] { select_car(cs, i); });
    stat.set_active(false);
    cs.CarStats[idx] = &stat;
}

// The stats panel's video bar: how many videos unlock the car, how many are watched, the offer.
void build_video_bar(GameObject& stats_box, carSelection& cs) {
    GameObject& video_bar = group(stats_box, "VideoADBar", kBottom, {0, -16}, {632, 200});
    cs.PriceVideosText = &text(video_bar, "PriceVideosText", "10", kTopLeft, {0, 0}, {120, 40}, 28, kGold, true);
    text(video_bar, "PriceVideosLabel", "videos unlock it", kTopLeft, {120, 0}, {280, 40}, 24);
    cs.TotalVodesWatched = &text(video_bar, "TotalVodesWatched", "0 /10", kTopRight, {0, 0}, {200, 40}, 26);
    cs.VideosFillImg = &bar(video_bar, "VideosFillImg", kTopLeft, {0, 50}, {632, 24}, kOrange, 0.0f);
    button(video_bar, "OpenVideoPanelCar", "WATCH VIDEO", kBottom, {0, 0}, kWideButton, kOrange, [&cs] {
        cs.OpenVideoPanelCar();
        if (GameObject* car_video = cs.offers().VideoADPanel ? cs.offers().VideoADPanel->find_child("WatchVideoAdForFreeCar") : nullptr)
            car_video->set_active(true);
    });
    video_bar.set_active(false);
    cs.VideoADBar = &video_bar;
}

void build_car_panel(GameObject& canvas, carSelection& cs) {
    // The car panel: the list (first child) and the stats panel (second child). The list is two
    // rows of four and three wide entries in landscape, four rows of two upright.
    GameObject& cars = layer(canvas, "CarSelection", {0, 0, 0, 0.6f}, false);
    cs.CarSelection = &cars;
    GameObject& list = window(cars, "CarList", {1120, 520});
    upright(*list.get_component<tp::Panel>(), kCentre, {0, 0}, {680, 800});
    text(list, "CarListTitle", "CHOOSE YOUR CAR", kTop, {0, 14}, {600, 50}, 34, Color::white(), true);
    GameObject& stats = layer(cars, "CarStatPanel", {0, 0, 0, 0.4f}, false);
    GameObject& stats_box = window(stats, "CarStatWindow", {680, 520});
    for (int i = 0; i < carSelection::kCarCount; ++i) build_car_entry(list, stats_box, cs, i);
    button(list, "Hide(CarSelection)", "CLOSE", kBottom, {0, -16}, {240, 96}, kGrey, [&cs] { show(cs.CarSelection, false); });
    build_video_bar(stats_box, cs);
    button(stats_box, "CloseStatsPanel", "X", kTopRight, {-12, 12}, {96, 96}, kRed, [&cs] {
        cs.CloseStatsPanel();
        for (GameObject* s : cs.CarStats) show(s, false);
        show(cs.CarStatPanel, false);
    });
}

void build_video_offer(GameObject& canvas, carSelection& cs) {
    // The video offer.
    GameObject& offer = layer(canvas, "VideoADPanel", {0, 0, 0, 0.55f}, false);
    GameObject& offer_box = window(offer, "VideoWindow", {640, 320});
    cs.offers().VideoAdFor = &text(offer_box, "VideoAdFor", "", kTop, {0, 30}, {580, 110}, 30, Color::white(), true);
    cs.offers().WatchAdBtn = &button(offer_box, "WatchAdBtn", "WATCH", kBottom, {-150, -24}, kButton, kOrange,
                            [&cs] { cs.WatchVideoAdForFreeFuel(); }).game_object();
    button(offer_box, "WatchVideoAdForFreeCar", "WATCH", kBottom, {-150, -24}, kButton, kOrange,
           [&cs] { cs.WatchVideoAdForFreeCar(); }).game_object().set_active(false);
    button(offer_box, "CloseVideoPanel", "CLOSE", kBottom, {150, -24}, kButton, kGrey, [&cs] { cs.CloseVideoPanel(); });
    cs.offers().VideoADPanel = &offer;
}

void build_quit_panel(GameObject& canvas, carSelection& cs) {
    // The quit panel: above the middle, its promotion banner under it.
    GameObject& quit = layer(canvas, "QuitPanel", {0, 0, 0, 0.6f}, false);
    GameObject& quit_box = window(quit, "QuitWindow", {640, 400});
    quit_box.get_component<tp::Panel>()->position = {0, -90};
    text(quit_box, "QuitText", "Leave the game?", kTop, {0, 24}, {580, 60}, 38, Color::white(), true);
    button(quit_box, "Quit(Yes)", "QUIT", kCentre, {-155, -20}, {280, 100}, kRed, [&cs] { cs.Quit("Yes"); });
    button(quit_box, "Quit(No)", "PLAY ON", kCentre, {155, -20}, {280, 100}, kGreen, [&cs] { cs.Quit("No"); });
    button(quit_box, "Quit(Rate)", "RATE US", kBottom, {-206, -20}, {196, 96}, kBlue, [&cs] { cs.Quit("Rate"); });
    button(quit_box, "HomeAD", "GARAGE", kBottom, {0, -20}, {196, 96}, kGrey, [&cs] { cs.HomeAD(); });
    button(quit_box, "MoreGames", "MORE GAMES", kBottom, {206, -20}, {196, 96}, kBlue, [&cs] { cs.MoreGames(); });
    cs.QuitPanel = &quit;
}

void build_warning(GameObject& canvas, carSelection& cs) {
    // A warning the player can dismiss; nothing in the scene raises it yet.
    GameObject& warning = layer(canvas, "WaringGameplay", {0, 0, 0, 0.4f}, false);
    GameObject& warn_box = window(warning, "WarningWindow", {560, 260});
    text(warn_box, "WarningText", "Drive carefully!", kTop, {0, 30}, {500, 60}, 32);
    button(warn_box, "WarningOff", "OK", kBottom, {0, -24}, {200, 96}, kGreen, [&cs] { cs.WarningOff(); });
    cs.WaringGameplay = &warning;
}

void build_cover_screens(GameObject& canvas, carSelection& cs) {
    // Screens that cover everything: the advert loading panel, the black screen, the loading screen.
    GameObject& advert = layer(canvas, "loading_advert_panel", {0, 0, 0, 0.85f}, false);
    text(advert, "AdvertText", "Loading advert...", kCentre, {0, 0}, {600, 60}, 34);
    cs.loading_advert_panel = &advert;
    cs.respawn().BlackScreen = &layer(canvas, "BlackScreen", Color::black(), false);
    GameObject& loading = layer(canvas, "DummyLoading", {0.05f, 0.06f, 0.09f, 1}, false);
    text(loading, "LoadingTitle", "TARPETH", kCentre, {0, -60}, {660, 90}, 56, Color::white(), true);
    text(loading, "LoadingText", "Loading...", kCentre, {0, 40}, {500, 50}, 30, {0.8f, 0.8f, 0.8f, 1});
    cs.DummyLoading = &loading;
}

}  // namespace

void build_screens(tp::Scene& /*scene*/, GameplayBuild& build) {
    carSelection& cs = *build.controller;
    GameObject& canvas = *build.canvas;
    build_menu_panel(canvas, cs);
    build_fuel_end_window(canvas, cs);
    build_car_panel(canvas, cs);
    build_video_offer(canvas, cs);
    build_quit_panel(canvas, cs);
    build_warning(canvas, cs);
    build_cover_screens(canvas, cs);
}

}  // namespace game
