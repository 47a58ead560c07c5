// Scene 1, the menu: the garage's 3D showroom with the seven police cars, and the UI canvas with the
// main menu, the garage, the quit, loading and advert-loading panels, all wired to MainMenu.
// Layout is anchored so it reads at 1280x720 and stays usable in portrait (720x1280): corner items
// hold their corners, centre items the centre, bottom rows the bottom edge.
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "flow/MainMenu.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/Rendering.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarModels.h"
#include "scenes/PromoObjects.h"
#include "scenes/SceneUi.h"
#include "scenes/Scenes.h"
#include "scenes/UiTheme.h"
#include "vehicles/WaterFlowOrbitCamera.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using tp::Color;
using tp::GameObject;
using namespace ui;

// --- 3D showroom ---

tp::MeshRenderer& add_mesh(GameObject& o, tp::MeshPtr mesh, Color color, float emission = 0.0f) {
    auto& r = o.add_component<tp::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.color = color;
    r.material.emission = emission;
    return r;
}

GameObject& add_box(GameObject& parent, std::string name, vec3 size, vec3 at, Color color) {
    GameObject& o = parent.add_child(std::move(name));
    o.transform().local_position = at;
    add_mesh(o, tp::Mesh::box(size), color);
    return o;
}

void build_light_bar(GameObject& car, float roof_y, float z) {
    GameObject& bar = car.add_child("LightBar");
    bar.transform().local_position = {0.0f, roof_y + 0.04f, z};
    add_mesh(bar, light_bar_mesh(1.2f), Color::white());
    const struct {
        const char* name;
        float x;
        Color color;
    } lamps[] = {{"RedLight", -0.3f, {1.0f, 0.1f, 0.1f, 1}}, {"BlueLight", 0.3f, {0.1f, 0.3f, 1.0f, 1}}};
    for (const auto& l : lamps) {
        GameObject& lamp = bar.add_child(l.name);
        lamp.transform().local_position = {l.x, kBarHeight + 0.04f, 0.0f};
        auto& flare = lamp.add_component<tp::LightFlare>();
        flare.color = l.color;
        flare.size = 0.7f;
    }
}

// The car on show: its model on four wheels, the light bar on the roof and a soft shadow.
void build_car(GameObject& car, int index) {
    const PoliceCarShape& shape = police_car_shape(index);
    const float sill = shape.wheel_radius;
    GameObject& body = car.add_child("Body");
    body.transform().local_position = {0, sill, 0};
    add_mesh(body, police_car_mesh(index), Color::white()).material.texture = police_livery(index);
    const auto wheel = police_wheel_mesh(shape.wheel_radius);
    const float wx = shape.wheel_x(), wz = shape.wheel_z();
    for (const vec3& at : {vec3{-wx, 0, wz}, vec3{wx, 0, wz}, vec3{-wx, 0, -wz}, vec3{wx, 0, -wz}}) {
        GameObject& w = car.add_child("Wheel");
        w.transform().local_position = at + vec3{0, shape.wheel_radius, 0};
        add_mesh(w, wheel, Color::white());
    }
    car.add_component<tp::BlobShadow>().size = {shape.size.x + 0.6f, shape.size.z + 0.6f};
    build_light_bar(car, sill + shape.roof_y(), shape.bar_z());
}

// Turns the car on show slowly and flashes the light bars, red and blue in turn.
class GarageShowcase : public tp::Component {
public:
    float degrees_per_second = 20.0f;
    float flash_hz = 2.0f;

    void update() override {
        const float dt = time().unscaled_delta_time;
        transform().rotate({0.0f, degrees_per_second * dt, 0.0f});
        phase_ = std::fmod(phase_ + dt * flash_hz, 1.0f);
        const bool red_on = phase_ < 0.5f;
        std::vector<tp::LightFlare*> flares;
        game_object().get_components_in_children<tp::LightFlare>(flares);
        for (auto* f : flares) {
            const bool red = f->game_object().name == "RedLight";
            f->brightness = red == red_on ? 1.0f : 0.15f;
        }
    }

private:
    float phase_ = 0.0f;
};

// Polished floor tiles: light squares with darker grout, lighter towards each tile's middle.
tp::TexturePtr floor_tiles() {
    constexpr int kSize = 64;
    auto t = std::make_shared<tp::Texture>();
    t->width = t->height = kSize;
    t->rgba.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool grout = x % 32 < 2 || y % 32 < 2;
            const float dx = static_cast<float>(x % 32) - 16.0f, dy = static_cast<float>(y % 32) - 16.0f;
            const float sheen = 1.0f - std::sqrt(dx * dx + dy * dy) / 40.0f;
            const auto v = static_cast<uint8_t>(grout ? 120.0f : 200.0f + 45.0f * sheen);
            uint8_t* p = &t->rgba[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    t->version = 1;
    return t;
}

// The room: its music, floor, walls, light panels and ceiling, all of it still.
void build_showroom_room(GameObject& root) {
    // The menu's own music: a generated loop, quiet under the buttons' clicks.
    auto& music = root.add_child("MenuMusic").add_component<tp::AudioSource>();
    music.clip = tp::clips::music("menu_music");
    music.loop = true;
    music.volume = 0.9f;  // as loud as the drive (engine, siren and its music) that follows
    music.play_on_awake = true;
    GameObject& floor = root.add_child("GarageFloor");
    auto& floor_mesh = add_mesh(floor, tp::Mesh::plane({30.0f, 30.0f}, {15, 15}), {0.42f, 0.43f, 0.47f, 1});
    floor_mesh.material.texture = floor_tiles();
    floor_mesh.is_static = true;
    // The showroom: a back wall with tall light panels, side walls, a ceiling with light strips.
    const Color wall{0.20f, 0.22f, 0.28f, 1}, glow{0.85f, 0.92f, 1.0f, 1};
    add_box(root, "GarageWall", {30.0f, 8.0f, 0.4f}, {0, 4.0f, 7.0f}, wall);
    add_box(root, "GarageWallLeft", {0.4f, 8.0f, 30.0f}, {-12.0f, 4.0f, -4.0f}, wall);
    add_box(root, "GarageWallRight", {0.4f, 8.0f, 30.0f}, {12.0f, 4.0f, -4.0f}, wall);
    add_box(root, "GarageStripe", {30.0f, 0.3f, 0.05f}, {0, 2.2f, 6.78f}, {0.1f, 0.3f, 0.8f, 1});
    for (int i = -3; i <= 3; ++i) {
        GameObject& panel = add_box(root, "GarageLightPanel", {1.2f, 4.5f, 0.06f},
                                    {static_cast<float>(i) * 3.2f, 4.4f, 6.76f}, glow);
        panel.get_component<tp::MeshRenderer>()->material.unlit = true;
    }
    for (float x : {-11.75f, 11.75f})
        for (int i = 0; i < 4; ++i) {
            GameObject& panel = add_box(root, "GarageLightPanel", {0.06f, 3.5f, 1.2f},
                                        {x, 4.0f, 4.0f - 4.0f * static_cast<float>(i)}, glow);
            panel.get_component<tp::MeshRenderer>()->material.unlit = true;
        }
    add_box(root, "GarageCeiling", {30.0f, 0.3f, 30.0f}, {0, 8.0f, -4.0f}, {0.12f, 0.13f, 0.16f, 1});
    for (int i = 0; i < 4; ++i) {
        GameObject& strip = add_box(root, "GarageLamp", {14.0f, 0.1f, 0.4f},
                                    {0, 7.8f, 5.0f - 4.0f * static_cast<float>(i)}, glow);
        strip.get_component<tp::MeshRenderer>()->material.unlit = true;
    }
    for (auto& c : root.children())
        if (auto* r = c->get_component<tp::MeshRenderer>()) r->is_static = true;
}

// The stand in the middle and the seven cars on its turntable, the first one shown.
void build_turntable(GameObject& root) {
    GameObject& stand = root.add_child("GarageStand");
    stand.transform().local_position = {0, 0.02f, 0};
    add_mesh(stand, tp::Mesh::cylinder(3.4f, 0.05f, 40), {0.16f, 0.16f, 0.18f, 1});
    GameObject& ring = root.add_child("GarageStandRing");
    ring.transform().local_position = {0, 0.01f, 0};
    add_mesh(ring, tp::Mesh::cylinder(3.6f, 0.03f, 40), {0.2f, 0.55f, 1.0f, 1}).material.unlit = true;

    GameObject& turntable = root.add_child("Turntable");
    turntable.add_component<GarageShowcase>();
    for (int i = 0; i < MainMenu::kCarCount; ++i) {
        GameObject& car = turntable.add_child("DummyCars[" + std::to_string(i) + "]");
        car.transform().local_position = {0, 0.05f, 0};
        build_car(car, i);
        car.set_active(i == 0);
    }
}

void build_showroom_view(GameObject& root) {
    GameObject& cam = root.add_child("GarageCamera");
    cam.transform().local_position = {0.0f, 2.2f, -9.5f};
    // Looks along +Z, slightly down: the car sits between the top bars and the message lines.
    cam.transform().set_local_euler_angles({6.0f, 0.0f, 0.0f});
    auto& camera = cam.add_component<tp::Camera>();
    camera.field_of_view = 50.0f;
    camera.clear_color = {0.08f, 0.09f, 0.12f, 1};
    // A drag turns the view around the car on show and the wheel zooms; untouched it circles slowly.
    GameObject& target = root.add_child("GarageTarget");
    target.transform().local_position = {0.0f, 0.9f, 0.0f};
    cam.add_component<WaterFlowOrbitCamera>().TargetLookAt = &target.transform();

    GameObject& sun = root.add_child("GarageLight");
    auto& light = sun.add_component<tp::Light>();
    light.direction = {-0.3f, -1.0f, 0.4f};
    light.intensity = 1.1f;
    light.ambient = 0.55f;
}

void build_showroom(tp::Scene& s) {
    GameObject& root = s.create_object("Garage3D");
    build_showroom_room(root);
    build_turntable(root);
    build_showroom_view(root);
}

// --- UI ---

constexpr Color kPanelDark = theme::kPanel;
using theme::kBlue, theme::kGold, theme::kGreen, theme::kGrey, theme::kOrange, theme::kRed,
    theme::kWideButton;

// A coloured background over the whole of its object.
void backdrop(GameObject& o, Color color) {
    auto& p = o.add_component<tp::Panel>();
    p.stretch();
    p.color = color;
}

// A button that fills its parent group (the group is the object a field shows and hides).
tp::Button& fill_button(GameObject& parent, std::string name, std::string label, Color color,
                        std::function<void()> fn) {
    GameObject& o = parent.add_child(std::move(name));
    auto& b = o.add_component<tp::Button>();
    b.stretch();
    b.label = std::move(label);
    b.color = color;
    b.on_click = std::move(fn);
    return b;
}

// A text line across the width of its parent, inset from both sides, its bottom edge y_from_bottom
// above the parent's.
tp::Text& line(GameObject& parent, std::string name, std::string content, float y_from_bottom,
               float font_size, Color color = Color::white(), bool bold = false) {
    GameObject& o = parent.add_child(std::move(name));
    auto& t = o.add_component<tp::Text>();
    t.anchor_min = {0, 1};
    t.anchor_max = {1, 1};
    t.pivot = {0.5f, 1};
    t.position = {0, -y_from_bottom};
    t.size = {-40, font_size + 12};
    t.text = std::move(content);
    t.font_size = font_size;
    t.color = color;
    t.bold = bold;
    return t;
}

constexpr vec2 kThumb{120, 120};  // a square button a thumb hits

// The garage's layout, in canvas units.
constexpr float kEdge = 20;                 // the buttons' margin from the screen's edges
constexpr float kUnderStrip = 112;          // the lock bar and promotion under the top strip
constexpr vec2 kBottomRowButton{300, 100};  // buy or select, and play
constexpr vec2 kArrow{110, 150};            // browsing, beside the car
constexpr vec2 kWingButton{170, 96}, kWingButtonTall{200, 96};

// Landscape: title at the top, the buttons in a row under the car on show, the banner under them.
// Upright: the title under the coin box, the buttons stacked low where a thumb reaches.
void build_main_menu_panel(GameObject& canvas, MainMenu& m) {
    GameObject& p = layer(canvas, "MainMenuPanel", {0.04f, 0.06f, 0.10f, 0.55f}, true);
    m.MainMenuPanel = &p;
    upright(text(p, "Title", "TARPETH", kTop, {0, 10}, {660, 100}, 80, kGold, true), kTop, {0, 110},
            {660, 100});
    upright(text(p, "Subtitle", "Police car: drive it, fly it", kTop, {0, 112}, {660, 50}, 32), kTop,
            {0, 212}, {660, 50});
    upright(button(p, "MainMenuToGarage", "PLAY", kBottom, {0, -150}, {340, 120}, kGreen,
                   [&m] { m.MainMenuToGarage(); }),
            kBottom, {0, -330}, {380, 130});
    upright(button(p, "RateUs", "RATE US", kBottom, {-340, -162}, kWideButton, kBlue, [&m] { m.RateUs(); }),
            kBottom, {-170, -218}, kWideButton);
    upright(button(p, "MoreGames", "MORE GAMES", kBottom, {340, -162}, kWideButton, kBlue,
                   [&m] { m.MoreGames(); }),
            kBottom, {170, -218}, kWideButton);

    auto& sound = button(p, "SetSound", "", kBottomLeft, {24, -24}, kThumb, kGrey, [&m] { m.SetSound(); });
    GameObject& so = sound.game_object();
    m.SoundOnIcon =
        &image(so, "SoundOnIcon", kCentre, {0, 0}, {80, 80}, Color::white(), "sound_on").game_object();
    m.SoundOffIcon =
        &image(so, "SoundOffIcon", kCentre, {0, 0}, {80, 80}, {1, 0.5f, 0.5f, 1}, "sound_off").game_object();
    button(p, "Quit", "QUIT", kBottomRight, {-24, -24}, kThumb, kRed, [&m] { m.Quit(); });
}

// Under the top strip: the lock bar while the car on show is locked (the promotion banner takes
// its place otherwise).
void build_lock_bar(GameObject& g, MainMenu& m) {
    GameObject& bar = group(g, "VideoADBar", kTop, {0, kUnderStrip}, {700, 112});
    upright(*bar.get_component<tp::Widget>(), kTop, {0, 2 * kUnderStrip}, {680, 112});
    backdrop(bar, {0.45f, 0.07f, 0.07f, 0.92f});
    m.VideoADBar = &bar;
    image(bar, "LockIcon", kLeft, {12, 0}, {50, 50}, Color::white(), "lock");
    auto& locked = text(bar, "LockLabel", "LOCKED", kLeft, {68, 0}, {150, 50}, 30, Color::white(), true);
    locked.align = tp::TextAlign::Left;
    m.PriceVideosText = &text(bar, "PriceVideosText", "", kTopLeft, {225, 4}, {270, 58}, 24);
    m.TotalVodesWatched =
        &text(bar, "TotalVodesWatched", "", kBottomLeft, {225, -4}, {270, 44}, 32, kGold, true);
    button(bar, "WatchVideoAdForFreeCar", "WATCH", kRight, {-8, 0}, {170, 96}, kOrange,
           [&m] { m.WatchVideoAdForFreeCar(); });
}

// Landscape: a top strip (back, position, coins, free coins), the lock bar or promotion under it,
// browsing arrows beside the car, the wing buttons between the bottom row's buy/select and play.
// Upright: the lock bar a row lower, the wing buttons above the messages.
void build_garage_panel(GameObject& canvas, MainMenu& m) {
    GameObject& g = canvas.add_child("GaragePanel");
    g.add_component<tp::Widget>().stretch();  // see-through: the showroom camera shows the car
    m.GaragePanel = &g;

    button(g, "GarageToMainMenu", "< BACK", kTopLeft, {kEdge, kEdge}, {180, 96}, kGrey,
           [&m] { m.GarageToMainMenu(); });
    m.CarNoText = &upright(text(g, "CarNoText", "1/7", kTop, {0, 24}, {200, 70}, 48, Color::white(), true),
                           kTop, {0, 24}, {140, 70});
    button(g, "WatchVideoAdForFreeCoin", "VIDEO: +200", kTopRight, {-kEdge, kUnderStrip}, {240, 96}, kOrange,
           [&m] { m.WatchVideoAdForFreeCoin(); });

    // Browsing, at the sides, in the band the car leaves free.
    button(g, "Previous", "<", {0, 0.45f}, {kEdge, 0}, kArrow, kBlue, [&m] { m.Previous(); });
    button(g, "Next", ">", {1, 0.45f}, {-kEdge, 0}, kArrow, kBlue, [&m] { m.Next(); });
    upright(button(g, "WingPrevious", "< WING", kBottom, {-100, -22}, kWingButton, kGrey,
                   [&m] { m.WingPrevious(); }),
            kBottomLeft, {kEdge, -234}, kWingButtonTall);
    upright(button(g, "WingNext", "WING >", kBottom, {100, -22}, kWingButton, kGrey, [&m] { m.WingNext(); }),
            kBottomRight, {-kEdge, -234}, kWingButtonTall);

    build_lock_bar(g, m);
    GameObject& ias = group(g, "IAS", kTop, {0, kUnderStrip}, {480, 112});
    upright(*ias.get_component<tp::Widget>(), kTop, {0, 2 * kUnderStrip}, {480, 112});
    m.IAS = &ias;

    // Message lines above the bottom row.
    m.gText = &line(g, "gText", "Choose your police car", 130, 30, {0.8f, 0.85f, 0.95f, 1}).game_object();
    m.GarageDesTexts = &line(g, "GarageDesTexts", "", 130, 30, {1.0f, 0.45f, 0.4f, 1}, true);
    m.GarageDesText = &line(g, "GarageDesText", "", 178, 28, Color::white(), true);
    // In the blank run before "or buy" of the centred unlock line, and part of that line.
    m.coinImage =
        &image(m.GarageDesText->game_object(), "coinImage", kCentre, {156, 0}, {34, 34}, kGold, "coin")
             .game_object();

    // Bottom row: buy or select on the left, play on the right.
    for (int i = 0; i < MainMenu::kCarCount - 1; ++i) {
        const int car = i + 1;
        auto& b = button(g, "BuyBtns[" + std::to_string(i) + "]",
                         "BUY  " + std::to_string(car * MainMenu::kCoinsPerCarStep), kBottomLeft,
                         {kEdge, -kEdge}, kBottomRowButton, kOrange, [&m] { m.Buy(); });
        m.BuyBtns[static_cast<size_t>(i)] = &b.game_object();
        b.game_object().set_active(false);
    }
    GameObject& select = group(g, "SelectCarBtn", kBottomLeft, {kEdge, -kEdge}, kBottomRowButton);
    fill_button(select, "SelectCarFn", "SELECT", kBlue, [&m] { m.SelectCarFn(); });
    m.SelectCarBtn = &select;
    GameObject& playb = group(g, "playBtn", kBottomRight, {-kEdge, -kEdge}, kBottomRowButton);
    fill_button(playb, "Play", "PLAY", kGreen, [&m] { m.Play(); });
    m.playBtn = &playb;
}

// The coin counter, on show over the main menu and the garage alike.
void build_coin_box(GameObject& canvas, MainMenu& m) {
    GameObject& coins = group(canvas, "CoinBox", kTopRight, {-20, 20}, {280, 80});
    upright(*coins.get_component<tp::Widget>(), kTopRight, {-20, 20}, {260, 80});
    backdrop(coins, kPanelDark);
    image(coins, "CoinIcon", kLeft, {12, 0}, {56, 56}, kGold, "coin");
    m.CoinText = &text(coins, "CoinText", "0", kRight, {-15, 0}, {180, 60}, 40, kGold, true);
    m.CoinText->align = tp::TextAlign::Right;
}

void build_overlays(GameObject& canvas, MainMenu& m) {
    for (const char* name : {"WarningVideo", "WarningVideos"}) {
        GameObject& w = layer(canvas, name, {0, 0, 0, 0.6f}, false);
        GameObject& box = group(w, "Dialog", kCentre, {0, 0}, {620, 300});
        backdrop(box, kPanelDark);
        text(box, "Message",
             std::string(name) == "WarningVideo" ? "No video is ready yet. Try again in a moment."
                                                 : "Videos need an internet connection.",
             kTop, {0, 40}, {580, 100}, 28);
        button(box, "WaringVideoOff", "OK", kBottom, {0, -30}, {220, 96}, kBlue,
               [&m] { m.WaringVideoOff(); });
        (std::string(name) == "WarningVideo" ? m.WarningVideo : m.WarningVideos) = &w;
    }

    GameObject& q = layer(canvas, "QuitPanel", {0, 0, 0, 0.65f}, false);
    m.QuitPanel = &q;
    GameObject& dialog = group(q, "Dialog", kCentre, {0, 0}, {620, 320});
    upright(*dialog.get_component<tp::Widget>(), kCentre, {0, -200}, {620, 320});
    backdrop(dialog, kPanelDark);
    text(dialog, "Question", "Do you want to quit?", kTop, {0, 50}, {580, 70}, 40, Color::white(), true);
    button(dialog, "Quit_Yes", "YES", kBottom, {-150, -40}, {240, 100}, kRed, [&m] { m.Quit_Yes(); });
    // The "no" button runs the same toggle as the menu's quit button, so it carries its name.
    button(dialog, "Quit", "NO", kBottom, {150, -40}, {240, 100}, kGreen, [&m] { m.Quit(); });

    GameObject& load = layer(canvas, "LoadingPanel", {0.03f, 0.04f, 0.07f, 1}, false);
    m.LoadingPanel = &load;
    text(load, "LoadingText", "Loading...", kCentre, {0, -70}, {600, 70}, 48, Color::white(), true);
    GameObject& track = group(load, "LoadingBar", kCentre, {0, 30}, {700, 44});
    upright(*track.get_component<tp::Widget>(), kCentre, {0, 30}, {640, 44});
    backdrop(track, kGrey);
    GameObject& fill = track.add_child("LoadingFillImage");
    auto& fi = fill.add_component<tp::Image>();
    fi.stretch({4, 4});
    fi.color = kGreen;
    fi.fill_method = tp::FillMethod::Horizontal;
    fi.set_fill_amount(0.0f);
    m.LoadingFillImage = &fi;

    GameObject& ad = layer(canvas, "loading_advert_panel", {0, 0, 0, 0.95f}, false);
    upright(text(ad, "AdvertText", "Loading advert...", kCentre, {0, 0}, {700, 70}, 44), kCentre, {0, 0},
            {640, 70});
    m.loading_advert_panel = &ad;
}

// The promotion manager (made once, kept for the run) and the menu's banners: the main menu's
// banner, the garage's (inside its IAS group, shown only with an unlocked car) and three
// backscreen banners under the quit dialog (side by side, or stacked on an upright screen).
void build_promo_banners(tp::Scene& s, MainMenu& m) {
    add_promo_manager(s);
    upright(
        add_banner(*m.MainMenuPanel, "MenuBanner", kMenuBannerID, false, kBottom, {0, -16}, {440, 110}).image,
        kBottom, {0, -24}, {400, 110});
    add_banner(*m.IAS, "GarageBanner", kGarageBannerID, false);
    for (int i = 0; i < 3; ++i) {
        const auto f = static_cast<float>(i);
        upright(add_banner(*m.QuitPanel, "QuitBanner(" + std::to_string(i + 1) + ")", i + 1, true, kCentre,
                           {(f - 1) * 400.0f, 250.0f}, {380, 96})
                    .image,
                kCentre, {0, 40 + 110 * f}, {480, 96});
    }
}

void build_menu(tp::Scene& s) {
    GameObject& controller = s.create_object("MainMenu");
    auto& source = controller.add_component<tp::AudioSource>();
    source.spatial_blend = 0.0f;
    auto& m = controller.add_component<MainMenu>();
    m.Click1 = tp::clips::click("Click1", 1400.0f);
    m.Click2 = tp::clips::click("Click2", 900.0f);
    m.ClickConfirm = tp::clips::tone("ClickConfirm", 660.0f, 0.12f, 0.6f);
    m.ClickNaa = tp::clips::tone("ClickNaa", 220.0f, 0.15f, 0.6f);
    for (int i = 0; i < MainMenu::kCarCount; ++i)
        m.DummyCars[static_cast<size_t>(i)] = s.find("DummyCars[" + std::to_string(i) + "]");

    GameObject& canvas = s.create_object("Canvas");
    auto& root = canvas.add_component<tp::Canvas>();
    root.stretch();
    reserve_banner_slot(s, root);
    build_main_menu_panel(canvas, m);
    build_garage_panel(canvas, m);
    build_coin_box(canvas, m);
    build_overlays(canvas, m);
    build_promo_banners(s, m);
}

}  // namespace

tp::SceneDefinition menu_scene_definition() {
    return {1, "Menu", {build_showroom, build_menu}};
}

}  // namespace game
