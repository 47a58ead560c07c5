// Respawn: the gameplay session's answer to a fall into the water. The black screen comes up and
// the car is held still, after kBlackBefore seconds the car is put on the nearest respawn point
// (facing along the bank, as the point is laid out) and let go, and kBlackAfter seconds later the
// screen clears. A fall while the screen is black changes nothing. It sits on the gameplay
// controller's object, which keeps DroppedIntoWater and ReSpawn and hands them on.
// Depends on: platform core and physics, the drive (DriveEvents: the car being driven).
// Limits: at most kMaxPoints respawn points; the later ones are left out with a log line.
#pragma once

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace tp {
class GameObject;
}

namespace game {

class Respawn : public tp::Component {
public:
    static constexpr int kMaxPoints = 6;
    static constexpr double kBlackBefore = 1.2;  // seconds of game time
    static constexpr double kBlackAfter = 1.5;

    tp::GameObject* BlackScreen = nullptr;
    std::vector<tp::GameObject*> Respawn_Objects;  // the points, at most kMaxPoints
    std::array<float, kMaxPoints> Dist{};          // metres from the car at the last respawn
    bool respawingOnce = false;                    // the black screen is up

    void DroppedIntoWater();
    // The car on the nearest point, still, and free to move.
    void ReSpawn();

private:
    tp::Routine routine();
};

// Holds the car still (all its body's motion frozen) or lets it go; nothing without a car or body.
void set_car_frozen(tp::GameObject* car, bool frozen);

}  // namespace game
