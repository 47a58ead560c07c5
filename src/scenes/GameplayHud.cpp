// The gameplay scene's UI: the HUD (fuel bar, coin counter, driving controls and buttons) and the
// screens over it (loading, fuel-end window, car panel, video offer, quit, black screen, advert
// loading, tutorial), all bound to carSelection. Layout: corner groups hold their corners and
// windows the centre, so the HUD reads at 1280x720 and in portrait at 720x1280; driving buttons are
// thumb-sized. The driving controls are held buttons named Gas, Brake, Left and Right, which the
// car's and the aeroplane's inputs read by name.
#include <array>
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "scenes/GameplayBuild.h"
#include "scenes/SceneUi.h"
#include "vehicles/CameraSwitch.h"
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

const Color kDark{0.06f, 0.08f, 0.12f, 0.92f};
const Color kWindow{0.07f, 0.09f, 0.13f, 1.0f};  // windows hide what lies under them
const Color kBlue{0.16f, 0.42f, 0.85f, 0.92f};
const Color kGreen{0.15f, 0.62f, 0.28f, 0.95f};
const Color kOrange{0.92f, 0.52f, 0.08f, 0.95f};
const Color kRed{0.78f, 0.16f, 0.16f, 0.95f};
const Color kGrey{0.25f, 0.28f, 0.33f, 0.85f};
const Color kGold{1.0f, 0.82f, 0.2f, 1};

constexpr vec2 kThumb{130, 130};
constexpr vec2 kSmall{96, 96};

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

// Where the driving controls sit (the tutorial marks the same places).
struct ControlSpot {
    vec2 anchor, pos, size;
};
const ControlSpot kGasSpot{kBottomRight, {-28, -28}, {150, 180}};
const ControlSpot kBrakeSpot{kBottomRight, {-200, -28}, {130, 130}};
const ControlSpot kLeftSpot{kBottomLeft, {28, -28}, kThumb};
const ControlSpot kRightSpot{kBottomLeft, {180, -28}, kThumb};
const ControlSpot kFlySpot{kBottomRight, {-28, -232}, {150, 110}};
const ControlSpot kBoostSpot{kBottomRight, {-200, -182}, {130, 100}};
const ControlSpot kResetSpot{kBottomLeft, {28, -182}, {124, 96}};
const ControlSpot kCamSpot{kTopRight, {-138, 28}, kSmall};
const ControlSpot kGarageSpot{kTopRight, {-248, 28}, kSmall};

}  // namespace

void build_hud(tp::Scene& scene, GameplayBuild& build) {
    carSelection& cs = *build.controller;
    GameObject& canvas_obj = scene.create_object("Canvas");
    canvas_obj.add_component<tp::Canvas>().stretch();
    build.canvas = &canvas_obj;

    // The HUD with the driving controls; LoadingOff shows it.
    GameObject& hud = layer(canvas_obj, "Gameplay", Color::clear(), false);
    cs.Gameplay = &hud;
    auto held = [&hud](std::string name, std::string label, const ControlSpot& at, Color color) {
        button(hud, std::move(name), std::move(label), at.anchor, at.pos, at.size, color, nullptr);
    };
    held("Left", "<", kLeftSpot, kGrey);
    held("Right", ">", kRightSpot, kGrey);
    held("Gas", "GAS", kGasSpot, kGreen);
    held("Brake", "BRAKE", kBrakeSpot, kRed);
    button(hud, "Fly", "FLY", kFlySpot.anchor, kFlySpot.pos, kFlySpot.size, kBlue, [&cs] {
        cs.Fly();
        // The jet exhausts follow the wings.
        if (!cs.Player) return;
        auto* jets = cs.Player->get_component<turbines>();
        auto* wings = cs.Player->get_component<ControlsSwitcher>();
        if (jets && wings && jets->fire != wings->IsFly) jets->starto();
    });
    auto& boost = button(hud, "Booster", "BOOST", kBoostSpot.anchor, kBoostSpot.pos, kBoostSpot.size, kOrange, nullptr);
    GameObject& boost_lamp =
        image(boost.game_object(), "BoostLamp", kTopRight, {-6, 6}, {30, 30}, Color::white()).game_object();
    boost_lamp.add_component<green>();
    boost.on_click = [&cs, &boost_lamp] {
        cs.Booster();
        match_boost_lamp(cs, &boost_lamp);
    };
    button(hud, "ResetPlayer", "RESET", kResetSpot.anchor, kResetSpot.pos, kResetSpot.size, kGrey,
           [&cs] { cs.ResetPlayer(); });
    auto& siren = button(hud, "SirenSet", "SIREN", kBottomLeft, {164, -182}, {124, 96}, kGrey, [&cs] { cs.SirenSet(); });
    // Lit while the lights and siren are on (the siren button hides it when they go off).
    tp::Image& lit = image(siren.game_object(), "SirenOffPng", kTopRight, {-6, 6}, {30, 30}, {1.0f, 0.2f, 0.2f, 1},
                           "siren");
    cs.SirenOffPng = &lit.game_object();

    // Top-right row: pause, home, camera, garage.
    button(hud, "Quit(Open)", "II", kTopRight, {-28, 28}, kSmall, kGrey, [&cs] { cs.Quit("Open"); });
    // The camera button cycles the car's two views and the follow camera, which is on at first.
    auto& cam_button = button(hud, "NextCamera", "CAM", kCamSpot.anchor, kCamSpot.pos, kCamSpot.size, kGrey, nullptr);
    auto& views = cam_button.game_object().add_component<CameraSwitch>();
    views.CS = &cs;
    views.objects = {nullptr, nullptr, build.follow_camera};
    views.cams = views.objects;
    views.currentActiveObject = 2;
    cam_button.on_click = [&views] { views.NextCamera(); };
    button(hud, "Show(CarSelection)", "CARS", kGarageSpot.anchor, kGarageSpot.pos, kGarageSpot.size, kBlue,
           [&cs] {
               cs.Locking();  // the overlays as the stored progress has them now
               show(cs.CarSelection, true);
           });
    button(hud, "Home", "HOME", kTopRight, {-358, 28}, kSmall, kGrey, [&cs] { cs.Home(); });

    // The speed read-out, bottom centre between the thumbs' controls.
    text(hud, "Speedometer", "0 km/h", kBottom, {0, -28}, {220, 64}, 40, Color::white(), true)
        .game_object().add_component<Speedometer>();

    // Fuel: the main bar, the extra tank's bar over it, the percentage, the warning, the 2x offer.
    GameObject& fuel = group(hud, "Fuel", kTopLeft, {28, 28}, {420, 96});
    fuel.add_component<tp::Panel>().color = kDark;
    image(fuel, "FuelIcon", kTopLeft, {10, 14}, {44, 44}, Color::white(), "fuel");
    tp::Image& main_bar = bar(fuel, "fill_Image", kTopLeft, {64, 16}, {250, 30}, {0.2f, 0.8f, 0.3f, 1}, 1.0f);
    auto& blink = main_bar.game_object().add_component<tp::Animator>();
    blink.set_enabled(false);
    cs.fill_Image = &main_bar;
    cs.extraFuelFillImg = &bar(fuel, "extraFuelFillImg", kTopLeft, {64, 54}, {250, 14}, {0.3f, 0.6f, 1.0f, 1}, 0.0f);
    cs.percentageText = &text(fuel, "percentageText", "100%", kTopLeft, {322, 10}, {90, 44}, 28, Color::green(), true);
    tp::Image& warn = image(fuel, "fuelImage", kTopLeft, {322, 56}, {36, 36}, Color::red(), "warning");
    warn.game_object().set_active(false);
    cs.fuelImage = &warn.game_object();
    auto& twice = button(hud, "OpenVideoPanelFuel", "2X FUEL", kTopLeft, {28, 134}, {170, 72}, kOrange,
                         [&cs] {
                             cs.OpenVideoPanelFuel();
                             if (GameObject* car_video = cs.VideoADPanel ? cs.VideoADPanel->find_child("WatchVideoAdForFreeCar") : nullptr)
                                 car_video->set_active(false);
                         });
    cs.VideoIconFor2xFuel = &image(twice.game_object(), "VideoIconFor2xFuel", kTopRight, {-6, 6}, {28, 28},
                                   Color::white(), "video").game_object();

    // Coins: the counter (shown once loading ends), the free-coins video, the three pickup images.
    GameObject& cash = group(canvas_obj, "CashCounterInGamePlay", kTopRight, {-28, 136}, {260, 72});
    cash.add_component<tp::Panel>().color = kDark;
    image(cash, "CoinIcon", kTopLeft, {12, 12}, {48, 48}, kGold, "coin");
    cs.cashCounter = &text(cash, "cashCounter", "0", kTopLeft, {70, 8}, {180, 56}, 34, kGold, true);
    cash.set_active(false);
    cs.CashCounterInGamePlay = &cash;
    button(hud, "RewardCoins", "+200", kTopRight, {-28, 218}, {150, 64}, kOrange, [&cs] { cs.RewardCoins(); });
    std::array<GameObject**, 3> coin_fields{&cs.coinGet, &cs.coinGet2, &cs.coinGet3};
    const char* coin_names[3] = {"coinGet", "coinGet2", "coinGet3"};
    for (int i = 0; i < 3; ++i) {
        tp::Image& c = image(canvas_obj, coin_names[i], kTopRight, {-300.0f - 56.0f * static_cast<float>(i), 146},
                             {52, 52}, kGold, "coin");
        c.game_object().set_active(false);
        *coin_fields[static_cast<size_t>(i)] = &c.game_object();
    }

    // The tutorial: its hint panel, and a marker on each control it explains.
    GameObject& tut_obj = layer(canvas_obj, "TutorialObj", Color::clear(), false);
    auto& tut = tut_obj.add_component<Tutorial>();
    GameObject& hint = group(tut_obj, "TextObj", kTop, {0, 120}, {640, 80});
    hint.add_component<tp::Panel>().color = kDark;
    tut.text = &text(hint, "TutorialText", "", kCentre, {0, 0}, {620, 70}, 30, Color::white(), true);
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

void build_screens(tp::Scene& scene, GameplayBuild& build) {
    carSelection& cs = *build.controller;
    GameObject& canvas = *build.canvas;
    (void)scene;

    // The scene's own menu panel: only seen for the frame before the loading screen covers it.
    GameObject& menu = layer(canvas, "MainMenuPanel", kDark, false);
    text(menu, "Title", "TARPETH", kCentre, {0, 0}, {600, 80}, 48, Color::white(), true);
    cs.MainMenuPanel = &menu;

    // The fuel-end window: its first child the bar, its second the refill button.
    GameObject& fuel_end = layer(canvas, "Fuel_Panel", {0, 0, 0, 0.55f}, false);
    GameObject& box = window(fuel_end, "FuelWindow", {620, 300});
    text(box, "FuelTitle", "OUT OF FUEL", kTop, {0, 24}, {560, 60}, 40, Color::white(), true);
    text(box, "FuelHint", "Refuelling...", kTop, {0, 84}, {560, 40}, 26, {0.8f, 0.8f, 0.8f, 1});
    cs.fill_img_on_panel = &bar(box, "fill_img_on_panel", kTop, {0, 140}, {480, 40}, {0.2f, 0.8f, 0.3f, 1}, 0.0f);
    cs.percentagetextBar = &text(box, "percentagetextBar", "0%", kTop, {0, 190}, {200, 50}, 32, Color::white(), true);
    auto& refill = button(fuel_end, "OnClickFuelFill", "DRIVE ON", kCentre, {0, 210}, {320, 100}, kGreen,
                          [&cs] { cs.OnClickFuelFill(); });
    refill.game_object().set_active(false);
    cs.Fuel_Panel = &fuel_end;

    // The car panel: the list (first child) and the stats panel (second child).
    GameObject& cars = layer(canvas, "CarSelection", {0, 0, 0, 0.6f}, false);
    cs.CarSelection = &cars;
    GameObject& list = window(cars, "CarList", {1160, 330});
    text(list, "CarListTitle", "CHOOSE YOUR CAR", kTop, {0, 14}, {600, 50}, 34, Color::white(), true);
    GameObject& stats = layer(cars, "CarStatPanel", {0, 0, 0, 0.4f}, false);
    GameObject& stats_box = window(stats, "CarStatWindow", {700, 480});
    const char* names[carSelection::kCarCount] = {"PATROL", "RANGER", "INTERCEPTOR", "PICKUP", "VAN", "MUSCLE", "ARMOUR"};
    for (int i = 0; i < carSelection::kCarCount; ++i) {
        const auto idx = static_cast<size_t>(i);
        const std::string n = std::to_string(i);
        const float x = -480.0f + 160.0f * static_cast<float>(i);
        auto& entry = button(list, "OpenStats(" + n + ")", names[i], kCentre, {x, 0}, {150, 170}, kBlue,
                             [&cs, i] { cs.OpenStats(i); });
        // The lock: a dark veil over the entry with a padlock on it.
        GameObject& lock = entry.game_object().add_child("Locks[" + n + "]");
        auto& veil = lock.add_component<tp::Panel>();
        veil.stretch();
        veil.color = {0, 0, 0, 0.62f};
        image(lock, "Padlock", kTop, {0, 14}, {56, 56}, kGold, "lock");
        lock.set_active(i > 0);
        cs.Locks[idx] = &lock;

        GameObject& stat = group(stats_box, "CarStats[" + n + "]", kTop, {0, 20}, {640, 220});
        text(stat, "CarName", names[i], kTop, {0, 0}, {600, 56}, 40, Color::white(), true);
        text(stat, "CarSpeed", "Top speed " + std::to_string(140 + 8 * i) + " km/h", kTop, {0, 64}, {600, 40}, 26);
        text(stat, "CarWings", "Wings: fold out above 90 km/h", kTop, {0, 104}, {600, 40}, 24,
             {0.8f, 0.8f, 0.8f, 1});
        // The lock overlay covers a locked car's select button, as it covers its entry.
        button(stat, "SelectPlayer(" + n + ")", "DRIVE", kTop, {0, 156}, {260, 64}, kGreen, [&cs, i, idx] {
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
        });
        stat.set_active(false);
        cs.CarStats[idx] = &stat;
    }
    button(list, "Hide(CarSelection)", "CLOSE", kBottom, {0, -16}, {220, 56}, kGrey, [&cs] { show(cs.CarSelection, false); });
    GameObject& video_bar = group(stats_box, "VideoADBar", kBottom, {0, -120}, {640, 120});
    cs.PriceVideosText = &text(video_bar, "PriceVideosText", "10", kTopLeft, {0, 0}, {120, 40}, 28, kGold, true);
    text(video_bar, "PriceVideosLabel", "videos unlock it", kTopLeft, {110, 0}, {260, 40}, 22);
    cs.TotalVodesWatched = &text(video_bar, "TotalVodesWatched", "0 /10", kTopRight, {0, 0}, {200, 40}, 26);
    cs.VideosFillImg = &bar(video_bar, "VideosFillImg", kTopLeft, {0, 46}, {640, 24}, kOrange, 0.0f);
    button(video_bar, "OpenVideoPanelCar", "WATCH VIDEO", kBottom, {0, 0}, {260, 44}, kOrange, [&cs] {
        cs.OpenVideoPanelCar();
        if (GameObject* car_video = cs.VideoADPanel ? cs.VideoADPanel->find_child("WatchVideoAdForFreeCar") : nullptr)
            car_video->set_active(true);
    });
    video_bar.set_active(false);
    cs.VideoADBar = &video_bar;
    button(stats_box, "CloseStatsPanel", "X", kTopRight, {-12, 12}, {72, 72}, kRed, [&cs] {
        cs.CloseStatsPanel();
        for (GameObject* s : cs.CarStats) show(s, false);
        show(cs.CarStatPanel, false);
    });

    // The video offer.
    GameObject& offer = layer(canvas, "VideoADPanel", {0, 0, 0, 0.55f}, false);
    GameObject& offer_box = window(offer, "VideoWindow", {640, 320});
    cs.VideoAdFor = &text(offer_box, "VideoAdFor", "", kTop, {0, 40}, {580, 90}, 30, Color::white(), true);
    cs.WatchAdBtn = &button(offer_box, "WatchAdBtn", "WATCH", kBottom, {-150, -30}, {240, 90}, kOrange,
                            [&cs] { cs.WatchVideoAdForFreeFuel(); }).game_object();
    button(offer_box, "WatchVideoAdForFreeCar", "WATCH", kBottom, {-150, -30}, {240, 90}, kOrange,
           [&cs] { cs.WatchVideoAdForFreeCar(); }).game_object().set_active(false);
    button(offer_box, "CloseVideoPanel", "CLOSE", kBottom, {150, -30}, {240, 90}, kGrey, [&cs] { cs.CloseVideoPanel(); });
    cs.VideoADPanel = &offer;

    // The quit panel.
    GameObject& quit = layer(canvas, "QuitPanel", {0, 0, 0, 0.6f}, false);
    GameObject& quit_box = window(quit, "QuitWindow", {640, 380});
    text(quit_box, "QuitText", "Leave the game?", kTop, {0, 30}, {560, 60}, 38, Color::white(), true);
    button(quit_box, "Quit(Yes)", "QUIT", kCentre, {-160, 10}, {260, 90}, kRed, [&cs] { cs.Quit("Yes"); });
    button(quit_box, "Quit(No)", "PLAY ON", kCentre, {160, 10}, {260, 90}, kGreen, [&cs] { cs.Quit("No"); });
    button(quit_box, "Quit(Rate)", "RATE US", kBottom, {-210, -24}, {190, 70}, kBlue, [&cs] { cs.Quit("Rate"); });
    button(quit_box, "HomeAD", "GARAGE", kBottom, {0, -24}, {190, 70}, kGrey, [&cs] { cs.HomeAD(); });
    button(quit_box, "MoreGames", "MORE GAMES", kBottom, {210, -24}, {190, 70}, kBlue, [&cs] { cs.MoreGames(); });
    cs.QuitPanel = &quit;

    // A warning the player can dismiss; nothing in the scene raises it yet.
    GameObject& warning = layer(canvas, "WaringGameplay", {0, 0, 0, 0.4f}, false);
    GameObject& warn_box = window(warning, "WarningWindow", {560, 240});
    text(warn_box, "WarningText", "Drive carefully!", kTop, {0, 40}, {500, 60}, 32);
    button(warn_box, "WarningOff", "OK", kBottom, {0, -24}, {200, 70}, kGreen, [&cs] { cs.WarningOff(); });
    cs.WaringGameplay = &warning;

    // Screens that cover everything: the advert loading panel, the black screen, the loading screen.
    GameObject& advert = layer(canvas, "loading_advert_panel", {0, 0, 0, 0.85f}, false);
    text(advert, "AdvertText", "Loading advert...", kCentre, {0, 0}, {600, 60}, 34);
    cs.loading_advert_panel = &advert;
    cs.BlackScreen = &layer(canvas, "BlackScreen", Color::black(), false);
    GameObject& loading = layer(canvas, "DummyLoading", {0.05f, 0.06f, 0.09f, 1}, false);
    text(loading, "LoadingTitle", "TARPETH", kCentre, {0, -60}, {700, 90}, 56, Color::white(), true);
    text(loading, "LoadingText", "Loading...", kCentre, {0, 40}, {500, 50}, 30, {0.8f, 0.8f, 0.8f, 1});
    cs.DummyLoading = &loading;
}

}  // namespace game
