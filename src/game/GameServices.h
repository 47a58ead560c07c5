// Shorthands through which game components reach the services the host wired into the engine.
// A service a host did not wire is a null pointer: callers that may run without it test first.
#pragma once

#include <memory>

#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

// The store; a host that did not wire one is a programmer's mistake, and the game goes on with a
// store in memory.
inline tp::PrefsStore& prefs(const tp::Component& c) {
    tp::PrefsStore* p = c.engine().services().prefs;
    if (TP_ASSERT(p, "no preferences store is wired into the engine")) return *p;
    static const std::unique_ptr<tp::PrefsStore> fallback = tp::PrefsStore::in_memory();
    return *fallback;
}
inline tp::Device* device(const tp::Component& c) {
    return c.engine().services().device;
}
inline const tp::Settings& settings(const tp::Component& c) {
    static const tp::Settings defaults;
    const tp::Settings* s = c.engine().services().settings;
    return s ? *s : defaults;
}

}  // namespace game
