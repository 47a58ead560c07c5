// QualityAdjustment: the one-time graphics quality choice by device memory. On its first run in an
// installation ("Start" unset) it picks level 1 to 4 from the device's memory size against three
// limits in megabytes, applies it (tp::set_quality_level: resolution scale, fog, draw distance; see
// platform/render/Quality.h), keeps it in the store under "QualityLevel" and sets "Start" to 1;
// later launches apply the kept level again.
// Depends on: the store, the device service, render Quality. Limits: without a device service it
// chooses nothing and leaves "Start" unset.
#pragma once

#include "platform/core/Component.h"

namespace game {

class QualityAdjustment : public tp::Component {
public:
    int lowQualityValue = 0;     // MB: up to this, level 1
    int mediumQualityValue = 0;  // MB: up to this, level 2
    int highQualityValue = 0;    // MB: up to this, level 3; above, level 4

    void start() override;
    // The level for the device's memory; reads the memory afresh for each comparison.
    int ChooseLevel() const;
};

}  // namespace game
