// The C library's elementary functions, replaced by FpMath's for the whole program: our code,
// glm and Bullet reach these through plain calls (the build passes -fno-builtin-NAME for each, so
// the compiler neither folds nor inlines them), and the system's own never run. No <cmath> here:
// its declarations carry attributes these definitions do not need.
#include "platform/fpmath/FpMath.h"

namespace fpm = tp::fpm;

extern "C" {

double sin(double x) {
    return fpm::sin(x);
}
double cos(double x) {
    return fpm::cos(x);
}
void sincos(double x, double* s, double* c) {
    fpm::sincos(x, s, c);
}
double tan(double x) {
    return fpm::tan(x);
}
double asin(double x) {
    return fpm::asin(x);
}
double acos(double x) {
    return fpm::acos(x);
}
double atan(double x) {
    return fpm::atan(x);
}
double atan2(double y, double x) {
    return fpm::atan2(y, x);
}
double exp(double x) {
    return fpm::exp(x);
}
double log(double x) {
    return fpm::log(x);
}
double pow(double x, double y) {
    return fpm::pow(x, y);
}

float sinf(float x) {
    return fpm::sin(x);
}
float cosf(float x) {
    return fpm::cos(x);
}
void sincosf(float x, float* s, float* c) {
    fpm::sincos(x, s, c);
}
float tanf(float x) {
    return fpm::tan(x);
}
float asinf(float x) {
    return fpm::asin(x);
}
float acosf(float x) {
    return fpm::acos(x);
}
float atanf(float x) {
    return fpm::atan(x);
}
float atan2f(float y, float x) {
    return fpm::atan2(y, x);
}
float expf(float x) {
    return fpm::exp(x);
}
float logf(float x) {
    return fpm::log(x);
}
float powf(float x, float y) {
    return fpm::pow(x, y);
}
}
