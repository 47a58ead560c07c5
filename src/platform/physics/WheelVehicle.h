// WheelVehicle: Bullet's ray-cast vehicle with our suspension force (absolute spring and damper,
// a rest point from the target position, forces at the force application point) and wheels read
// from their WheelColliders every step. Private to src/platform/physics. Depends on Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace tp {

class WheelCollider;

// Rays that hit only solid colliders and never the vehicle's own body.
class SolidRaycaster : public btVehicleRaycaster {
public:
    SolidRaycaster(btCollisionWorld& world, const btCollisionObject* ignore)
        : world_(world), ignore_(ignore) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    const btCollisionObject* last_hit = nullptr;

private:
    btCollisionWorld& world_;
    const btCollisionObject* ignore_;
};

class WheelVehicle : public btRaycastVehicle {
public:
    WheelVehicle(btRigidBody* chassis, SolidRaycaster* raycaster, std::vector<WheelCollider*> wheels,
                 float gravity);

    void updateVehicle(btScalar step) override;

    std::vector<WheelCollider*> wheels;            // same index as the Bullet wheels; null once gone
    float gravity = 9.81f;                         // magnitude, for the sprung weight
    std::vector<float> spin_speed;                 // radians per second, per wheel
    std::vector<const btCollisionObject*> ground;  // what each wheel stands on, per wheel

private:
    void sync_wheel(int i, float step, float body_mass);
    SolidRaycaster* rays_;
};

}  // namespace tp
