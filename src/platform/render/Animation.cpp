/*
 * Plays one named clip at a time by calling its pose function with the elapsed fraction of its
 * length. Starting a clip resets the shared index and clock and poses the object at once. Each
 * update then advances the clock until the clip has run out.
 */
#include "platform/render/Animation.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tp {

bool Animation::has_clip(std::string_view name) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const AnimationClip& c) { return c.name == name; });
}

bool Animation::play(std::string_view name) {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name != name) continue;
        current_ = static_cast<int>(i);
        elapsed_ = 0.0f;
        ++plays_;
        last_ = clips_[i].name;
        if (clips_[i].pose) clips_[i].pose(game_object(), 0.0f);
        return true;
    }
    log("Animation: no clip named " + std::string(name) + " on " + game_object().name);
    return false;
}

std::string_view Animation::current_clip() const { return last_; }

void Animation::update() {
    if (current_ < 0) return;
    AnimationClip& clip = clips_[static_cast<size_t>(current_)];
    if (elapsed_ >= clip.length) return;
    elapsed_ += time().delta_time;
    // The clamp makes the last step land exactly on the end pose: length 1 and elapsed 1.03 give t
    // = 1, and the next update returns early.
    const float t = clip.length > 0 ? std::min(1.0f, elapsed_ / clip.length) : 1.0f;
    if (clip.pose) clip.pose(game_object(), t);
}

}  // namespace tp
