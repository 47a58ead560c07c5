/*
 * Keeps one bare listener pointer per engine; attach() overwrites it unasked, so a listener must
 * detach before it is destroyed.
 */
#include "game/DriveEvents.h"

#include "platform/core/Engine.h"

namespace game {
namespace {
struct Listener {
    explicit Listener(tp::Engine&) {}
    DriveEvents* live = nullptr;
};
}  // namespace

DriveEvents* DriveEvents::of(tp::Engine& engine) {
    return engine.run_state<Listener>().live;
}

void DriveEvents::attach(tp::Engine& engine, DriveEvents& listener) {
    engine.run_state<Listener>().live = &listener;
}

void DriveEvents::detach(tp::Engine& engine, const DriveEvents& listener) {
    DriveEvents*& live = engine.run_state<Listener>().live;
    // A newer listener may already have attached; it stays.
    if (live == &listener) live = nullptr;
}

}  // namespace game
