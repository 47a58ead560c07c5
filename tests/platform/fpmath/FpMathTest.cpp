// Our elementary functions against the C library this machine has (glibc, opened by name: in this
// program the plain names are ours), and their bits against a recorded digest: the browser build
// runs the same code, so a change here that moves a bit shows without a browser.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/fpmath/FpMath.h"

namespace {

namespace fpm = tp::fpm;

template <class T>
T system_function(const char* name) {
    static void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(libm, nullptr) << dlerror();
    void* f = libm ? dlsym(libm, name) : nullptr;
    EXPECT_NE(f, nullptr) << name;
    return reinterpret_cast<T>(f);
}

// Distance in units in the last place; both NaN is 0, one NaN (or a sign of zero apart) is huge.
int64_t ulps(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    auto key = [](double v) {
        const int64_t i = std::bit_cast<int64_t>(v);
        return i < 0 ? INT64_MIN - i : i;
    };
    if (a == 0 && b == 0) return std::signbit(a) == std::signbit(b) ? 0 : INT64_MAX;
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}
int64_t ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    auto key = [](float v) {
        const int32_t i = std::bit_cast<int32_t>(v);
        return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
    };
    if (a == 0 && b == 0) return std::signbit(a) == std::signbit(b) ? 0 : INT64_MAX;
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// A fixed spread of inputs: the edges, then values even in their logarithm over [2^lo, 2^hi] of
// both signs, then every small multiple of pi/4 and its neighbours.
template <class T>
std::vector<T> inputs(int lo, int hi) {
    constexpr T inf = std::numeric_limits<T>::infinity();
    std::vector<T> v = {T(0),
                        -T(0),
                        inf,
                        -inf,
                        std::numeric_limits<T>::quiet_NaN(),
                        T(1),
                        T(-1),
                        T(0.5),
                        T(2),
                        std::numeric_limits<T>::min(),
                        std::numeric_limits<T>::denorm_min(),
                        std::numeric_limits<T>::max(),
                        -std::numeric_limits<T>::max()};
    uint64_t s = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 40000; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(s >> 11) * 0x1p-53;
        const T x = static_cast<T>(
            std::ldexp(1.0 + u, lo + static_cast<int>((s >> 3) % static_cast<uint64_t>(hi - lo))));
        v.push_back((s >> 7) & 1 ? -x : x);
    }
    for (int k = -64; k <= 64; ++k) {
        const T x = static_cast<T>(k * 0.78539816339744830962);
        v.insert(v.end(), {x, std::nextafter(x, inf), std::nextafter(x, -inf)});
    }
    return v;
}

struct Unary {
    const char* name;
    double (*ours)(double);
    float (*ours_f)(float);
    int lo, hi;     // the inputs' range of exponents
    int64_t bound;  // ulps of the double function
};

const Unary kUnary[] = {
    {"sin", fpm::sin, fpm::sin, -30, 40, 2},   {"cos", fpm::cos, fpm::cos, -30, 40, 2},
    {"tan", fpm::tan, fpm::tan, -30, 40, 4},   {"asin", fpm::asin, fpm::asin, -30, 1, 5},
    {"acos", fpm::acos, fpm::acos, -30, 1, 5}, {"atan", fpm::atan, fpm::atan, -30, 40, 5},
    {"exp", fpm::exp, fpm::exp, -30, 10, 2},   {"log", fpm::log, fpm::log, -140, 128, 2},
};

TEST(FpMath, each_function_is_within_its_ulps_of_the_system_one_and_agrees_on_every_edge) {
    for (const Unary& f : kUnary) {
        const auto sys = system_function<double (*)(double)>(f.name);
        const auto sys_f = system_function<float (*)(float)>((std::string(f.name) + "f").c_str());
        if (!sys || !sys_f) continue;
        int64_t worst = 0, worst_f = 0;
        for (double x : inputs<double>(f.lo, f.hi)) worst = std::max(worst, ulps(f.ours(x), sys(x)));
        for (float x : inputs<float>(f.lo, std::min(f.hi, 127)))
            worst_f = std::max(worst_f, ulps(f.ours_f(x), sys_f(x)));
        EXPECT_LE(worst, f.bound) << f.name;
        EXPECT_LE(worst_f, 1) << f.name << "f";
    }
}

TEST(FpMath, atan2_pow_and_sincos_are_within_their_ulps_on_every_quadrant_and_edge) {
    const auto sys_atan2 = system_function<double (*)(double, double)>("atan2");
    const auto sys_atan2f = system_function<float (*)(float, float)>("atan2f");
    const auto sys_pow = system_function<double (*)(double, double)>("pow");
    const auto sys_powf = system_function<float (*)(float, float)>("powf");
    ASSERT_TRUE(sys_atan2 && sys_atan2f && sys_pow && sys_powf);
    const std::vector<double> xs = inputs<double>(-20, 20);
    const std::vector<float> fs = inputs<float>(-20, 20);
    int64_t atan2_worst = 0, atan2f_worst = 0, powf_worst = 0, pow_worst = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        atan2_worst = std::max(atan2_worst, ulps(fpm::atan2(xs[i], xs[i + 1]), sys_atan2(xs[i], xs[i + 1])));
        atan2f_worst =
            std::max(atan2f_worst, ulps(fpm::atan2(fs[i], fs[i + 1]), sys_atan2f(fs[i], fs[i + 1])));
        // pow: bases of both signs; exponents small (integers among them, for the negative bases).
        const double y = std::fmod(xs[i + 1], 8.0) * ((i & 1) ? 1.0 : 16.0);
        const double yi = (i % 3 == 0) ? std::round(y) : y;
        pow_worst = std::max(pow_worst, ulps(fpm::pow(xs[i], yi), sys_pow(xs[i], yi)));
        const float fy = static_cast<float>(yi);
        powf_worst = std::max(powf_worst, ulps(fpm::pow(fs[i], fy), sys_powf(fs[i], fy)));
    }
    EXPECT_LE(atan2_worst, 5);
    EXPECT_LE(atan2f_worst, 1);
    EXPECT_LE(powf_worst, 1);
    EXPECT_LE(pow_worst, 2048);  // exp(y log x) in double: about |y ln x| ulps, |y ln x| < 1800 here
    // The edges the C standard names, exactly: a zero, infinity or NaN among the operands (for pow
    // also a base of one or minus one).
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const double edge[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, -3.0, inf, -inf, nan};
    auto special = [](double v) { return v == 0 || std::isinf(v) || std::isnan(v); };
    for (double a : edge)
        for (double b : edge) {
            if (!special(a) && !special(b) && std::fabs(a) != 1) continue;
            EXPECT_EQ(ulps(fpm::pow(a, b), sys_pow(a, b)), 0) << "pow " << a << " " << b;
            if (special(a) || special(b)) {
                EXPECT_EQ(ulps(fpm::atan2(a, b), sys_atan2(a, b)), 0) << "atan2 " << a << " " << b;
            }
        }
    for (double x : xs) {
        double s, c;
        fpm::sincos(x, &s, &c);
        ASSERT_EQ(ulps(s, fpm::sin(x)) + ulps(c, fpm::cos(x)), 0) << x;
    }
}

// FNV-1a over the bits of every function at every input above. The browser build compiles this
// same code; the digest changes only with the functions (then record the new value here).
TEST(FpMath, the_functions_give_the_recorded_bits) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    const std::vector<double> xs = inputs<double>(-30, 30);
    const std::vector<float> fs = inputs<float>(-30, 30);
    for (const Unary& f : kUnary) {
        for (double x : xs) mix(std::bit_cast<uint64_t>(f.ours(x)));
        for (float x : fs) mix(std::bit_cast<uint32_t>(f.ours_f(x)));
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        mix(std::bit_cast<uint64_t>(fpm::atan2(xs[i], xs[i + 1])));
        mix(std::bit_cast<uint64_t>(fpm::pow(std::fabs(xs[i]), std::fmod(xs[i + 1], 8.0))));
        mix(std::bit_cast<uint32_t>(fpm::atan2(fs[i], fs[i + 1])));
        mix(std::bit_cast<uint32_t>(fpm::pow(std::fabs(fs[i]), std::fmod(fs[i + 1], 8.0f))));
    }
    EXPECT_EQ(h, 0xc0e3fc1c86684155ull) << std::hex << h;
}

}  // namespace
