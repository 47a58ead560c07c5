#include "platform/fpmath/FpMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Plain double arithmetic only (the build turns contraction off): argument reduction, then
// truncated series whose first left-out term is below 2^-60 of the result. No function here calls
// a C library function that LibmSymbols.cpp replaces. The float functions evaluate the double ones
// and round once.

namespace tp::fpm {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three pieces: the first two of 33 bits, so k * piece is exact for |k| < 2^20.
constexpr double kPio2a = 0x1.921fb54400000p+0;
constexpr double kPio2b = 0x1.0b4611a600000p-34;
constexpr double kPio2c = 0x1.3198a2e037073p-69;
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// ln 2, the first piece of 32 bits (k * piece exact for any exponent k).
constexpr double kLn2a = 0x1.62e42fee00000p-1;
constexpr double kLn2b = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// 2^52 + 2^51: adding and taking it away rounds to an integer (|v| < 2^51), in the default mode.
constexpr double kRound = 0x1.8p52;

// The bits of 2/pi after the point, 32 a word: enough for the reduction of any finite double.
constexpr uint32_t kTwoOverPiBits[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab,
    0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e,
    0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b,
    0xbdf9283b, 0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7,
    0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1,
    0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d, 0xa9e39161, 0x5ee61b08};

uint64_t bits_of(double x) {
    return std::bit_cast<uint64_t>(x);
}
double from_bits(uint64_t b) {
    return std::bit_cast<double>(b);
}
bool is_nan(double x) {
    return x != x;
}
// 2^n for -1022 <= n <= 1023.
double pow2(int n) {
    return from_bits(static_cast<uint64_t>(n + 1023) << 52);
}
// x * 2^n for any n, rounding once where the result is subnormal.
double scale(double x, int n) {
    if (n > 1023) return x * pow2(1023) * pow2(n - 1023 > 1023 ? 1023 : n - 1023);
    if (n < -1022) {
        const int m = n + 1000 < -1022 ? -1022 : n + 1000;
        return x * pow2(m) * pow2(-1000);
    }
    return x * pow2(n);
}

// Bit i of 2/pi (1 is the first after the point); 0 past the table.
uint32_t two_over_pi_word(int first_bit) {  // the 32 bits from first_bit on
    const int w = (first_bit - 1) / 32, s = (first_bit - 1) % 32;
    constexpr int n = sizeof kTwoOverPiBits / sizeof kTwoOverPiBits[0];
    const uint64_t hi = w < n ? kTwoOverPiBits[w] : 0;
    const uint64_t lo = w + 1 < n ? kTwoOverPiBits[w + 1] : 0;
    return static_cast<uint32_t>(((hi << 32 | lo) << s) >> 32);
}

struct Reduced {
    int quadrant;  // x = (quadrant + 4j) * pi/2 + r
    double r;      // |r| <= pi/4 (a hair more)
};

// x = k pi/2 + r, for large |x| by the bits of 2/pi (x's 53-bit integer times a 192-bit window).
Reduced reduce_large(double ax) {
    const uint64_t b = bits_of(ax);
    const uint64_t m = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e = static_cast<int>(b >> 52) - 1075;  // ax = m * 2^e, e >= -32 here
    // Bits of 2/pi before `start` give multiples of 4 in ax * 2/pi: left out.
    const int start = e >= 2 ? e - 1 : 1;
    constexpr int kWords = 6;
    uint32_t t[kWords];
    for (int i = 0; i < kWords; ++i) t[i] = two_over_pi_word(start + 32 * i);
    // p = m * window, 8 words, most significant first.
    const uint64_t m_lo = m & 0xffffffffu, m_hi = m >> 32;
    uint32_t p[kWords + 2] = {};
    uint64_t carry = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        const uint64_t v = m_lo * t[i] + carry;
        p[i + 2] = static_cast<uint32_t>(v);
        carry = v >> 32;
    }
    p[1] = static_cast<uint32_t>(carry);
    carry = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        const uint64_t v = m_hi * t[i] + p[i + 1] + carry;
        p[i + 1] = static_cast<uint32_t>(v);
        carry = v >> 32;
    }
    p[0] = static_cast<uint32_t>(carry);
    // ax * 2/pi (mod 4) = p / 2^shift.
    const int shift = 32 * kWords - 1 + start - e;
    auto bit_field = [&p](int low, int count) {  // bits [low, low + count) of p, count <= 64
        uint64_t v = 0;
        for (int i = low + count - 1; i >= low; --i) {
            const int word = kWords + 1 - i / 32;
            v = v << 1 | ((p[word] >> (i % 32)) & 1u);
        }
        return v;
    };
    int q = static_cast<int>(bit_field(shift, 2));
    uint64_t f_hi = bit_field(shift - 64, 64);
    uint64_t f_lo = bit_field(shift - 128, 64);
    double f;
    if (f_hi >> 63) {  // fraction >= 1/2: the next quadrant, r negative
        q = (q + 1) & 3;
        f_hi = ~f_hi;
        f_lo = ~f_lo + 1;
        if (f_lo == 0) ++f_hi;
        f = -(static_cast<double>(f_hi) * 0x1p-64 + static_cast<double>(f_lo) * 0x1p-128);
    } else {
        f = static_cast<double>(f_hi) * 0x1p-64 + static_cast<double>(f_lo) * 0x1p-128;
    }
    return {q, f * kPio2};
}

Reduced reduce(double x) {
    const double ax = std::fabs(x);
    if (ax <= 0x1.921fb54442d18p-1) return {0, x};
    Reduced red;
    if (ax < 0x1p20) {
        const double k = (ax * kTwoOverPi + kRound) - kRound;
        red = {static_cast<int>(static_cast<int64_t>(k) & 3), ((ax - k * kPio2a) - k * kPio2b) - k * kPio2c};
    } else {
        red = reduce_large(ax);
    }
    if (x < 0) red = {(4 - red.quadrant) & 3, -red.r};
    return red;
}

// sin and cos of |r| <= pi/4 + a little: Taylor series to r^21 and r^22.
double sin_kernel(double r) {
    const double z = r * r;
    double p = 0x1.71b8ef6dcf572p-66;  // 1/21!, then down by Horner's rule
    p = p * z - 0x1.2f49b46814157p-57;
    p = p * z + 0x1.952c77030ad4ap-49;
    p = p * z - 0x1.ae7f3e733b81fp-41;
    p = p * z + 0x1.6124613a86d09p-33;
    p = p * z - 0x1.ae64567f544e4p-26;
    p = p * z + 0x1.71de3a556c734p-19;
    p = p * z - 0x1.a01a01a01a01ap-13;
    p = p * z + 0x1.1111111111111p-7;
    p = p * z - 0x1.5555555555555p-3;
    return r + r * z * p;
}
double cos_kernel(double r) {
    const double z = r * r;
    double p = -0x1.0ce396db7f853p-70;  // -1/22!, then down by Horner's rule
    p = p * z + 0x1.e542ba4020225p-62;
    p = p * z - 0x1.6827863b97d97p-53;
    p = p * z + 0x1.ae7f3e733b81fp-45;
    p = p * z - 0x1.93974a8c07c9dp-37;
    p = p * z + 0x1.1eed8eff8d898p-29;
    p = p * z - 0x1.27e4fb7789f5cp-22;
    p = p * z + 0x1.a01a01a01a01ap-16;
    p = p * z - 0x1.6c16c16c16c17p-10;
    p = p * z + 0x1.5555555555555p-5;
    return (1.0 - 0.5 * z) + z * z * p;
}

// atan(t) for 0 <= t <= 1: halved twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) to
// t <= tan(pi/16), then the series to t^25.
double atan_unit(double t) {
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double z = t * t;
    double p = 0x1.47ae147ae147bp-5;  // 1/25, then down by Horner's rule
    p = -p * z + 0x1.642c8590b2164p-5;
    p = -p * z + 0x1.8618618618618p-5;
    p = -p * z + 0x1.af286bca1af28p-5;
    p = -p * z + 0x1.e1e1e1e1e1e1ep-5;
    p = -p * z + 0x1.1111111111111p-4;
    p = -p * z + 0x1.3b13b13b13b14p-4;
    p = -p * z + 0x1.745d1745d1746p-4;
    p = -p * z + 0x1.c71c71c71c71cp-4;
    p = -p * z + 0x1.2492492492492p-3;
    p = -p * z + 0x1.999999999999ap-3;
    p = -p * z + 0x1.5555555555555p-2;
    return 4.0 * (t - t * z * p);
}

// log of a positive finite x as k ln2 + log m, m in [sqrt(1/2), sqrt(2)): 2 atanh(s), s = (m-1)/(m+1).
double log_positive(double x) {
    int k = 0;
    if (x < 0x1p-1022) {  // subnormal: made normal first
        x *= 0x1p54;
        k = -54;
    }
    const uint64_t b = bits_of(x);
    k += static_cast<int>(b >> 52) - 1023;
    double m = from_bits((b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (m > kSqrt2) {
        m *= 0.5;
        ++k;
    }
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    double p = 0x1.642c8590b2164p-5;  // 1/23
    p = p * z + 0x1.8618618618618p-5;
    p = p * z + 0x1.af286bca1af28p-5;
    p = p * z + 0x1.e1e1e1e1e1e1ep-5;
    p = p * z + 0x1.1111111111111p-4;
    p = p * z + 0x1.3b13b13b13b14p-4;
    p = p * z + 0x1.745d1745d1746p-4;
    p = p * z + 0x1.c71c71c71c71cp-4;
    p = p * z + 0x1.2492492492492p-3;
    p = p * z + 0x1.999999999999ap-3;
    p = p * z + 0x1.5555555555555p-2;
    const double log_m = 2.0 * s + 2.0 * s * z * p;
    const double dk = k;
    return dk * kLn2a + (dk * kLn2b + log_m);
}

bool is_integer(double y) {
    const double a = std::fabs(y);
    return a >= 0x1p53 || static_cast<double>(static_cast<int64_t>(a)) == a;
}
bool is_odd_integer(double y) {
    if (std::fabs(y) >= 0x1p53 || !is_integer(y)) return false;
    return (static_cast<int64_t>(std::fabs(y)) & 1) != 0;
}

}  // namespace

void sincos(double x, double* s, double* c) {
    if (is_nan(x) || std::fabs(x) == kInf) {
        *s = *c = x - x;
        return;
    }
    if (std::fabs(x) < 0x1p-27) {  // sin x = x and cos x = 1 to the last bit (and -0 stays -0)
        *s = x;
        *c = 1.0;
        return;
    }
    const Reduced red = reduce(x);
    const double sr = sin_kernel(red.r), cr = cos_kernel(red.r);
    switch (red.quadrant) {
        case 0:
            *s = sr, *c = cr;
            break;
        case 1:
            *s = cr, *c = -sr;
            break;
        case 2:
            *s = -sr, *c = -cr;
            break;
        default:
            *s = -cr, *c = sr;
            break;
    }
}

double sin(double x) {
    double s, c;
    sincos(x, &s, &c);
    return s;
}

double cos(double x) {
    double s, c;
    sincos(x, &s, &c);
    return c;
}

double tan(double x) {
    if (is_nan(x) || std::fabs(x) == kInf) return x - x;
    if (std::fabs(x) < 0x1p-27) return x;
    const Reduced red = reduce(x);
    const double sr = sin_kernel(red.r), cr = cos_kernel(red.r);
    return (red.quadrant & 1) ? -cr / sr : sr / cr;
}

double atan(double x) {
    if (is_nan(x)) return x;
    const double ax = std::fabs(x);
    double a;
    if (ax <= 1.0) {
        if (ax < 0x1p-27) return x;  // atan x = x to the last bit
        a = atan_unit(ax);
    } else {
        a = kPio2 - (atan_unit(1.0 / ax) - kPio2Lo);
    }
    return x < 0 ? -a : a;
}

double atan2(double y, double x) {
    if (is_nan(x) || is_nan(y)) return x + y;
    const bool x_negative = std::signbit(x);
    const double sign = std::signbit(y) ? -1.0 : 1.0;
    const double ay = std::fabs(y), ax = std::fabs(x);
    double a;
    if (ay == 0.0) {
        a = x_negative ? kPi : 0.0;
    } else if (ax == kInf) {
        a = ay == kInf ? (x_negative ? 3.0 * kPio2 * 0.5 : kPio2 * 0.5) : (x_negative ? kPi : 0.0);
    } else if (ay == kInf || ax == 0.0) {
        a = kPio2;
    } else {
        // The ratio kept at most 1, where the series is best.
        a = ay <= ax ? atan_unit(ay / ax) : kPio2 - (atan_unit(ax / ay) - kPio2Lo);
        if (x_negative) a = kPi - (a - kPiLo);
    }
    return sign * a;
}

double asin(double x) {
    if (is_nan(x)) return x;
    const double ax = std::fabs(x);
    if (ax > 1.0) return kNaN;
    if (ax < 0x1p-27) return x;
    return atan(x / std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    if (is_nan(x)) return x;
    if (std::fabs(x) > 1.0) return kNaN;
    // acos x = 2 atan(sqrt((1 - x) / (1 + x))); x = -1 gives 2 atan(inf) = pi.
    return 2.0 * atan(std::sqrt((1.0 - x) / (1.0 + x)));
}

double exp(double x) {
    if (is_nan(x)) return x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    // x = k ln2 + r, |r| <= ln2/2; e^r by its series to r^15.
    const double k = (x * kInvLn2 + kRound) - kRound;
    const double r = (x - k * kLn2a) - k * kLn2b;
    double p = 0x1.ae7f3e733b81fp-41;  // 1/15!
    p = p * r + 0x1.93974a8c07c9dp-37;
    p = p * r + 0x1.6124613a86d09p-33;
    p = p * r + 0x1.1eed8eff8d898p-29;
    p = p * r + 0x1.ae64567f544e4p-26;
    p = p * r + 0x1.27e4fb7789f5cp-22;
    p = p * r + 0x1.71de3a556c734p-19;
    p = p * r + 0x1.a01a01a01a01ap-16;
    p = p * r + 0x1.a01a01a01a01ap-13;
    p = p * r + 0x1.6c16c16c16c17p-10;
    p = p * r + 0x1.1111111111111p-7;
    p = p * r + 0x1.5555555555555p-5;
    p = p * r + 0x1.5555555555555p-3;
    p = p * r + 0.5;
    const double e = 1.0 + (r + r * r * p);
    return scale(e, static_cast<int>(k));
}

double log(double x) {
    if (is_nan(x)) return x;
    if (x < 0.0) return kNaN;
    if (x == 0.0) return -kInf;
    if (x == kInf) return x;
    return log_positive(x);
}

double pow(double x, double y) {
    // The C standard's cases first, in its order.
    if (y == 0.0 || x == 1.0) return 1.0;
    if (is_nan(x) || is_nan(y)) return x + y;
    if (y == 1.0) return x;
    if (y == 2.0) return x * x;  // as compilers rewrite pow(x, 2)
    if (y == -1.0) return 1.0 / x;
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ay == kInf) {
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0) ? kInf : 0.0;
    }
    const bool odd = is_odd_integer(y);
    if (ax == 0.0) {
        const double r = y < 0 ? kInf : 0.0;
        return odd && std::signbit(x) ? -r : r;
    }
    if (ax == kInf) {
        const double r = y < 0 ? 0.0 : kInf;
        return odd && x < 0 ? -r : r;
    }
    if (x < 0 && !is_integer(y)) return kNaN;
    const double l = y * log_positive(ax);
    const double r = l > 709.8 ? kInf : l < -745.2 ? 0.0 : exp(l);
    return odd && x < 0 ? -r : r;
}

// The float functions: the double ones, rounded once.
float sin(float x) {
    return static_cast<float>(sin(static_cast<double>(x)));
}
float cos(float x) {
    return static_cast<float>(cos(static_cast<double>(x)));
}
void sincos(float x, float* s, float* c) {
    double sd, cd;
    sincos(static_cast<double>(x), &sd, &cd);
    *s = static_cast<float>(sd);
    *c = static_cast<float>(cd);
}
float tan(float x) {
    return static_cast<float>(tan(static_cast<double>(x)));
}
float asin(float x) {
    return static_cast<float>(asin(static_cast<double>(x)));
}
float acos(float x) {
    return static_cast<float>(acos(static_cast<double>(x)));
}
float atan(float x) {
    return static_cast<float>(atan(static_cast<double>(x)));
}
float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
float exp(float x) {
    return static_cast<float>(exp(static_cast<double>(x)));
}
float log(float x) {
    return static_cast<float>(log(static_cast<double>(x)));
}
float pow(float x, float y) {
    // pow(x, 2) and pow(x, -1) as a compiler rewrites them: one float operation.
    if (y == 2.0f) return x * x;
    if (y == -1.0f) return 1.0f / x;
    return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace tp::fpm
