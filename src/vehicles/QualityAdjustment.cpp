/*
 * Settles the graphics level at start: a kept choice is applied without looking at the device,
 * otherwise ChooseLevel's answer is applied and stored.
 */
#include "vehicles/QualityAdjustment.h"

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/Log.h"
#include "platform/render/Quality.h"

namespace game {

int QualityAdjustment::ChooseLevel() const {
    // The device must exist; start checks that before calling.
    const tp::Device& d = *device(*this);
    // Limits are inclusive and tested in rising order: with 2048, 4096 and 8192, a 4096 MB device
    // gets level 2.
    if (d.system_memory_mb <= lowQualityValue) return 1;
    if (d.system_memory_mb <= mediumQualityValue) return 2;
    if (d.system_memory_mb <= highQualityValue) return 3;
    return 4;
}

void QualityAdjustment::start() {
    tp::PrefsStore& store = prefs(*this);
    if (store.get_int(keys::kStart, 0) == 1) {
        tp::set_quality_level(engine(), store.get_int(keys::kQualityLevel, tp::kDefaultQualityLevel));
        return;
    }
    if (!device(*this)) {
        tp::log("QualityAdjustment: no device to read the memory size from");
        return;
    }
    const int level = ChooseLevel();
    tp::set_quality_level(engine(), level);
    store.set_int(keys::kQualityLevel, level);
    store.set_int(keys::kStart, 1);
}

}  // namespace game
