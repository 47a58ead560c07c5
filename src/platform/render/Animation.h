// Animation: named clips played on an object ("WingsOn", "WingsOff"). A clip is a length and a pose
// function of normalised time applied to the object's subtree, so clips are written in code.
// Playing a clip runs it once on game time and holds its last pose.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace tp {

struct AnimationClip {
    std::string name;
    float length = 1.0f;                              // seconds
    std::function<void(GameObject&, float t)> pose;  // t from 0 to 1
};

class Animation : public Component {
public:
    void add_clip(AnimationClip clip) { clips_.push_back(std::move(clip)); }
    bool has_clip(std::string_view name) const;
    bool play(std::string_view name);  // false (and a log line) when there is no such clip
    void stop() { current_ = -1; }
    bool is_playing() const { return current_ >= 0 && elapsed_ < clips_[static_cast<size_t>(current_)].length; }
    std::string_view current_clip() const;
    int plays() const { return plays_; }  // how many clips were started, for tests

    void update() override;

private:
    std::vector<AnimationClip> clips_;
    int current_ = -1;
    float elapsed_ = 0.0f;
    int plays_ = 0;
    std::string last_;
};

}  // namespace tp
