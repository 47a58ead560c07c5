#include "platform/physics/WheelVehicle.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "platform/physics/BulletState.h"
#include "platform/physics/WheelCollider.h"

namespace tp {

namespace {
constexpr float kRollingResistance = 0.015f;
// The ray reaches this far past the full travel, so a wheel that rests fully out keeps its contact
// instead of touching and losing the road on alternate steps.
constexpr float kRayMargin = 0.02f;
}  // namespace

WheelVehicle::WheelVehicle(btRigidBody* chassis, SolidRaycaster* raycaster, std::vector<WheelCollider*> w,
                           float g)
    : btRaycastVehicle(btVehicleTuning(), chassis, raycaster),
      wheels(std::move(w)),
      gravity(g),
      spin_speed(wheels.size(), 0.0f),
      ground(wheels.size(), nullptr),
      rays_(raycaster) {}

void WheelVehicle::sync_wheel(int i, float step, float body_mass) {
    btWheelInfo& w = m_wheelInfo[i];
    const WheelCollider* wc = wheels[static_cast<size_t>(i)];
    if (!wc) {
        w.m_engineForce = 0.0f;
        w.m_brake = 0.0f;
        return;
    }
    const float r = wc->radius();
    const float sd = wc->suspension_distance();
    w.m_wheelsRadius = r;
    w.m_suspensionRestLength1 = sd + kRayMargin;
    w.m_maxSuspensionTravelCm = (sd + kRayMargin) * 100.0f;
    w.m_frictionSlip = wc->friction_slip();
    w.m_steering = glm::radians(wc->steer_angle());
    // The spinning wheel (a disc, 0.5·m·r²) takes its share of every torque.
    const float n = static_cast<float>(getNumWheels());
    const float share = body_mass > 0.0f ? body_mass / (body_mass + 0.5f * wc->mass() * n) : 1.0f;
    w.m_engineForce = wc->motor_torque() / r * share;
    // Rolling resistance (1.5 % of the load) keeps a car at rest from creeping.
    w.m_brake = (wc->brake_torque() / r * share + kRollingResistance * w.m_wheelsSuspensionForce) * step;
    const float rest_contact_y =
        w.m_chassisConnectionPointCS.y() - wc->suspension_spring().target_position * sd - r;
    const float height = -rest_contact_y;  // of the centre of mass above the resting contact
    w.m_rollInfluence =
        height > 1e-4f ? std::clamp(1.0f - wc->force_app_point_distance() / height, 0.0f, 1.0f) : 1.0f;
}

void WheelVehicle::updateVehicle(btScalar step) {
    btRigidBody* chassis = getRigidBody();
    const int n = getNumWheels();
    if (n == 0 || step <= 0.0f) return;
    const float mass = chassis->getInvMass() > 0.0f ? 1.0f / chassis->getInvMass() : 0.0f;
    for (int i = 0; i < n; ++i) sync_wheel(i, step, mass);
    for (int i = 0; i < n; ++i) updateWheelTransform(i, false);
    for (int i = 0; i < n; ++i) {
        rayCast(m_wheelInfo[i]);
        ground[static_cast<size_t>(i)] =
            m_wheelInfo[i].m_raycastInfo.m_isInContact ? rays_->last_hit : nullptr;
    }

    // Our suspension: the wheel's share of the weight, plus spring and damper about the rest point,
    // held to what one step can integrate without blowing up for this sprung mass.
    const float sprung = mass / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        const WheelCollider* wc = wheels[static_cast<size_t>(i)];
        w.m_wheelsSuspensionForce = 0.0f;
        if (!wc || !w.m_raycastInfo.m_isInContact || mass <= 0.0f) continue;
        const float sd = wc->suspension_distance();
        const JointSpring js = wc->suspension_spring();
        const float c = sd - w.m_raycastInfo.m_suspensionLength;
        const float c_rest = (1.0f - std::clamp(js.target_position, 0.0f, 1.0f)) * sd;
        const float k = std::min(std::max(js.spring, 0.0f), 0.5f * sprung / (step * step));
        const float d = std::min(std::max(js.damper, 0.0f), 0.5f * sprung / step);
        const float dcdt = -w.m_suspensionRelativeVelocity;
        w.m_wheelsSuspensionForce = std::max(0.0f, sprung * gravity + k * (c - c_rest) + d * dcdt);
    }
    const btTransform& chassis_tr = getChassisWorldTransform();
    const btVector3 up_ws = chassis_tr.getBasis().getColumn(1);
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        const WheelCollider* wc = wheels[static_cast<size_t>(i)];
        if (w.m_wheelsSuspensionForce <= 0.0f || !wc) continue;
        const btVector3 impulse = w.m_raycastInfo.m_contactNormalWS * w.m_wheelsSuspensionForce * step;
        const btVector3 at = w.m_raycastInfo.m_contactPointWS + up_ws * wc->force_app_point_distance();
        chassis->applyImpulse(impulse, at - chassis->getCenterOfMassPosition());
    }

    updateFriction(step);

    const btVector3 fwd_ws = chassis_tr.getBasis().getColumn(2);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        if (w.m_raycastInfo.m_isInContact) {
            const btVector3 vel = chassis->getVelocityInLocalPoint(w.m_raycastInfo.m_hardPointWS -
                                                                   chassis->getCenterOfMassPosition());
            const btVector3& normal = w.m_raycastInfo.m_contactNormalWS;
            const btVector3 along = fwd_ws - normal * fwd_ws.dot(normal);
            w.m_deltaRotation = along.dot(vel) * step / w.m_wheelsRadius;
        } else {
            w.m_deltaRotation *= 0.99f;  // a wheel in the air slowly stops
        }
        w.m_rotation += w.m_deltaRotation;
        spin_speed[static_cast<size_t>(i)] = w.m_deltaRotation / step;
    }
}

}  // namespace tp
