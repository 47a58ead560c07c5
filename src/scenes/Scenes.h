// The three scenes of the game, built in code, registered by build index: 0 start, 1 menu,
// 2 gameplay. Each definition lists the stages that build the scene's objects, widgets and field
// values; a background load builds one stage a frame.
#pragma once

#include "platform/core/SceneManager.h"

namespace tp {
class Canvas;
class Engine;
class Scene;
}

namespace game {

tp::SceneDefinition start_scene_definition();
tp::SceneDefinition menu_scene_definition();
tp::SceneDefinition gameplay_scene_definition();

void register_scenes(tp::Engine& engine);

// Scene 0's advertising objects: the advert manager and the app-open component (both survive
// scene loads), and the personalisation consent screen with its panels (AdsObjects.cpp).
void build_ads_objects(tp::Scene& scene);

// Keeps the band of the advert banner (top or bottom, its configured size) free of the canvas's
// widgets, so no banner covers a control; a centred or custom banner keeps no band.
void reserve_banner_slot(tp::Scene& scene, tp::Canvas& canvas);

// Scene 0's developer overlay: the quality choice and the FPS read-out, kept for the whole run
// (DeveloperOverlay.cpp).
void build_developer_overlay(tp::Scene& scene);

}  // namespace game
