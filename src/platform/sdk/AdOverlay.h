// AdOverlay: what the simulated ad network puts on screen. A shown full-screen advert is an object
// in the persistent scene with a canvas above everything else (title, the format, the unit, a
// countdown for rewarded formats and the close button `AdClose`); loaded banners are drawn by one
// banner layer at their anchors, on a bar across the screen's width (the band the scenes keep free). The player draws them; the runner reads and presses them by name.
// Depends on: core, ui, SimulatedAdNetwork. Limits: the network's own objects; game code never
// touches them.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Component.h"

namespace tp {

class Engine;
class GameObject;
class SimulatedAdNetwork;
class Text;
class Button;

inline constexpr int kAdOverlaySortOrder = 1000;
// Banner sizes are density-independent pixels; the canvas is laid out as a 2x phone's screen.
inline constexpr float kCanvasUnitsPerDp = 2.0f;
inline constexpr float kSmartBannerDp = 50.0f;
inline constexpr int kAdBannerSortOrder = 900;

// Keeps the countdown text and the close button in step with the advert on screen.
class AdOverlay : public Component {
public:
    explicit AdOverlay(Handle<SimulatedAdNetwork> network) : network_(std::move(network)) {}
    Text* countdown = nullptr;
    Button* close_button = nullptr;
    void update() override;
    void refresh();

private:
    Handle<SimulatedAdNetwork> network_;
};

// Rebuilds the banner placeholders when the set of banners on screen changes.
class AdBannerLayer : public Component {
public:
    explicit AdBannerLayer(Handle<SimulatedAdNetwork> network) : network_(std::move(network)) {}
    void update() override;

private:
    Handle<SimulatedAdNetwork> network_;
    std::string shown_signature_;
};

GameObject& build_ad_overlay(Engine& engine, SimulatedAdNetwork& network,
                             Handle<SimulatedAdNetwork> handle);
GameObject& build_ad_banner_layer(Engine& engine, SimulatedAdNetwork& network,
                                  Handle<SimulatedAdNetwork> handle);

}  // namespace tp
