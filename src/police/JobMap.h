// JobMap: the HUD's small round map and the arrow to the job's target. The map turns with the
// driven car (its way up), shows the streets round it, the traffic as grey dots, the suspect or
// the call's place in yellow, and an arrow on its rim pointing at the target; the text under it
// gives the distance. Drawn into a small texture a few times a second of game time.
// Depends on: police/Traffic, police/Jobs, platform core/ui. Limits: one per gameplay HUD.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Texture.h"

namespace tp {
class GameObject;
class RawImage;
class Text;
}  // namespace tp

namespace game {

class Jobs;
class Traffic;

class JobMap : public tp::Component {
public:
    static constexpr int kSize = 128;         // pixels across
    static constexpr float kRadius = 220.0f;  // metres from the centre to the rim

    Traffic* traffic = nullptr;
    Jobs* jobs = nullptr;
    std::function<tp::GameObject*()> player;
    tp::RawImage* map = nullptr;
    tp::Text* distance_text = nullptr;

    void start() override;
    void update() override;

    // Draws the map for a car at (x, z) facing `forward` (x, z); public for the tests.
    void draw(glm::vec2 at, glm::vec2 forward);
    const tp::Texture& texture() const { return *texture_; }

private:
    std::shared_ptr<tp::Texture> texture_;
    std::vector<uint8_t> ground_;  // the empty map, copied in before each drawing
    // The streets' stretches by square of the city, so a drawing looks only at those near the car.
    struct Stretch {
        glm::vec2 a, b;
    };
    const void* streets_of_ = nullptr;  // the network they were sorted from
    std::vector<Stretch> stretches_;
    std::vector<std::vector<uint32_t>> squares_;  // stretch indices per square
    std::vector<uint32_t> drawn_;                 // the drawing that last drew each stretch
    uint32_t drawing_ = 0;
    glm::vec2 origin_{0.0f};
    int across_ = 0, down_ = 0;
    void sort_streets();
    float since_ = 1.0f;
};

}  // namespace game
