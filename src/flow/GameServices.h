// Shorthands through which game components reach the services the host wired into the engine.
// A service a host did not wire is a null pointer: callers that may run without it test first.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

inline tp::PrefsStore& prefs(const tp::Component& c) { return *c.engine().services().prefs; }
inline tp::Device* device(const tp::Component& c) { return c.engine().services().device; }
inline const tp::Settings& settings(const tp::Component& c) {
    static const tp::Settings defaults;
    const tp::Settings* s = c.engine().services().settings;
    return s ? *s : defaults;
}

}  // namespace game
