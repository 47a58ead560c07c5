/*
 * Picks a quality level from device memory once, guarded by a stored flag.
 */
#include "vehicles/QualityAdjustment.h"

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "platform/core/Log.h"
#include "platform/render/Quality.h"

namespace game {

int QualityAdjustment::ChooseLevel() const {
    // Needs a device service; start() tests for one before calling.
    const tp::Device& d = *device(*this);
    // Limits must ascend, as the first match wins; memory equal to a limit takes the lower level.
    if (d.system_memory_mb <= lowQualityValue) return 1;
    if (d.system_memory_mb <= mediumQualityValue) return 2;
    if (d.system_memory_mb <= highQualityValue) return 3;
    return 4;
}

void QualityAdjustment::start() {
    if (prefs(*this).get_int(keys::kStart, 0) == 1) return;
    if (!device(*this)) {
        tp::log("QualityAdjustment: no device to read the memory size from");
        return;
    }
    tp::set_quality_level(engine(), ChooseLevel());
    prefs(*this).set_int(keys::kStart, 1);
}

}  // namespace game
