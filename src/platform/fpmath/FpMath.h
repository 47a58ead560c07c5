// FpMath: the elementary functions the simulation uses, in plain IEEE double arithmetic (no fused
// multiply-add, no lookup of the host's libm), so every build gives the same bits for the same
// input: the desktop (glibc) and the browser (musl) alike. LibmSymbols.cpp makes these the C
// library's sinf, cosf, ... for the whole program, Bullet included.
// Accuracy (tests/platform/FpMathTest.cpp): the float functions are computed in double and rounded
// once, within 1 ulp of the exact value (correctly rounded but for near-halfway cases); the double
// ones within a few ulp, pow within about |y log x| ulp.
// Depends on nothing.
#pragma once

namespace tp::fpm {

double sin(double x);
double cos(double x);
void sincos(double x, double* s, double* c);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

float sin(float x);
float cos(float x);
void sincos(float x, float* s, float* c);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float log(float x);
float pow(float x, float y);

}  // namespace tp::fpm
