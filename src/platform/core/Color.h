// Color: linear red, green, blue and opacity, each 0 to 1. Meshes, lights, particles and widgets
// all take it, so it sits below all of them.
#pragma once

namespace tp {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

}  // namespace tp
