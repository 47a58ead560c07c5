// Scene 0's developer overlay: one object that lives for the whole run (MyHalvoSingleton), holding
// the one-time graphics quality choice and the developer's frames-per-second read-out over every
// screen, below the adverts: hidden unless the `show_fps` setting or the developer key shows it.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/device/Settings.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "vehicles/FPSCounter.h"
#include "vehicles/MyHalvoSingleton.h"
#include "vehicles/QualityAdjustment.h"

namespace game {
namespace {
constexpr int kOverlaySortOrder = 850;  // over the screens and the consent panel, under banners and adverts
}  // namespace

void build_developer_overlay(tp::Scene& scene) {
    tp::GameObject& root = scene.create_object("DeveloperOverlay");
    root.add_component<MyHalvoSingleton>();
    // Memory limits in MB: small phones draw at a lower resolution, without fog, less far.
    auto& quality = root.add_component<QualityAdjustment>();
    quality.lowQualityValue = 1024;
    quality.mediumQualityValue = 2048;
    quality.highQualityValue = 4096;

    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    canvas.sort_order = kOverlaySortOrder;
    tp::GameObject& fps = root.add_child("FPS");
    auto& text = fps.add_component<tp::Text>();
    text.anchor({0.5f, 1.0f});
    text.at({0.0f, -4.0f}, {160.0f, 30.0f});
    text.font_size = 20.0f;
    text.color = {1.0f, 1.0f, 1.0f, 0.7f};
    auto& counter = fps.add_component<FPSCounter>();
    counter.refresh = 0.5f;
    counter.m_Text = &text;
    const tp::Settings* settings = scene.engine().services().settings;
    counter.shown = settings && settings->show_fps;
    text.set_enabled(counter.shown);
}

}  // namespace game
