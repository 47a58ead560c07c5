// LoopingSource: the looping, fully spatial audio source a vehicle sound is made of, added to the
// vehicle's object and already playing at volume 0, so the sound's update sets its level from the
// first frame on. Depends on audio (AudioSource, AudioClip). Limits: the source is owned by the
// object; the caller keeps only a plain pointer and clears it when it destroys the source.
#pragma once

#include "platform/audio/AudioClip.h"

namespace tp {

class AudioSource;
class GameObject;

AudioSource* add_looping_source(GameObject& owner, const AudioClipPtr& clip, float max_distance);

}  // namespace tp
