/*
 * Sets each property before play(), so the source starts with its clip, loop flag and zero volume
 * already in place.
 */
#include "platform/vehicle/LoopingSource.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace tp {

AudioSource* add_looping_source(GameObject& owner, const AudioClipPtr& clip, float max_distance) {
    auto& s = owner.add_component<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.volume = 0.0f;
    s.spatial_blend = 1.0f;
    s.max_distance = max_distance;
    s.play();
    return &s;
}

}  // namespace tp
