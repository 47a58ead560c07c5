#include "scenes/CarTable.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

using Kind = PoliceCarShape::Kind;

// Each car: its name; its shape (kind, body and trim colours, body width, height and length, cabin
// back, front and height, wheel radius); its frame (height below the waist, cabin part); its wings'
// colour; its engine (top speed, 0-100 km/h seconds as a drive on the flat measures them).
// The frames of the RANGER and the ARMOUR stand a little taller than their drawn bodies, as they
// always have; the VAN's frame is its drawn height, so its wheels reach the road under a box of
// the same size as before.
// clang-format off
const std::array<CarSettings, kPoliceCarCount> kCars{{
    {"PATROL",
     {Kind::Sedan,       {0.05f, 0.05f, 0.06f, 1}, {0.95f, 0.95f, 0.95f, 1}, {1.8f, 0.60f, 4.2f}, -1.25f, 0.75f, 0.55f, 0.36f},
     {0.60f, 0.55f}, {{0.95f, 0.95f, 0.95f, 1}}, {49, 5.0f}},
    {"RANGER",
     {Kind::Suv,         {0.10f, 0.20f, 0.55f, 1}, {0.92f, 0.92f, 0.96f, 1}, {2.0f, 0.85f, 4.6f}, -2.05f, 0.85f, 0.72f, 0.46f},
     {0.90f, 0.75f}, {{0.90f, 0.90f, 0.95f, 1}}, {47, 6.4f}},
    {"INTERCEPTOR",
     {Kind::Interceptor, {0.95f, 0.95f, 0.97f, 1}, {0.10f, 0.30f, 0.85f, 1}, {1.9f, 0.45f, 4.4f}, -1.15f, 0.45f, 0.40f, 0.34f},
     {0.45f, 0.36f}, {{0.10f, 0.30f, 0.85f, 1}}, {53, 4.4f}},
    {"PICKUP",
     {Kind::Pickup,      {0.55f, 0.08f, 0.08f, 1}, {0.92f, 0.92f, 0.92f, 1}, {2.0f, 0.80f, 5.0f}, -0.30f, 1.25f, 0.72f, 0.44f},
     {0.80f, 0.75f}, {{0.15f, 0.15f, 0.15f, 1}}, {48, 6.2f}},
    {"VAN",
     {Kind::Van,         {0.85f, 0.85f, 0.80f, 1}, {0.10f, 0.45f, 0.20f, 1}, {2.0f, 1.00f, 4.8f}, -2.30f, 1.35f, 0.95f, 0.38f},
     {1.00f, 0.70f}, {{0.10f, 0.45f, 0.20f, 1}}, {46, 5.4f}},
    {"MUSCLE",
     {Kind::Muscle,      {0.95f, 0.75f, 0.05f, 1}, {0.05f, 0.05f, 0.05f, 1}, {1.9f, 0.55f, 4.6f}, -1.35f, 0.45f, 0.45f, 0.38f},
     {0.55f, 0.45f}, {{0.05f, 0.05f, 0.05f, 1}}, {52, 5.0f}},
    {"ARMOUR",
     {Kind::Truck,       {0.30f, 0.33f, 0.35f, 1}, {1.00f, 0.45f, 0.05f, 1}, {2.2f, 1.10f, 5.2f}, -1.90f, 0.50f, 0.70f, 0.52f},
     {1.20f, 0.60f}, {{1.00f, 0.45f, 0.05f, 1}}, {47, 7.6f}},
}};
// clang-format on

}  // namespace

const CarSettings& car_settings(int index) {
    return kCars[static_cast<size_t>(std::clamp(index, 0, kPoliceCarCount - 1))];
}

}  // namespace game
