// Thomas's formulas transcribed a second time, in 113-bit arithmetic, step
// by step and with the groupings of the inverse geodesic's description,
// keeping the intermediate values: the reference that the tests and the
// accuracy survey hold the extended-precision routine to.  The constants are
// the extended-precision ones, widened, so that only the arithmetic differs.
// Nothing here needs GoogleTest.  On x86 the program links libquadmath.
#pragma once

#include <cfloat>
#include <cmath>

// 113-bit arithmetic: long double itself where it is quadruple precision,
// otherwise GCC's __float128 with libquadmath.
#if LDBL_MANT_DIG >= 113
using Quad = long double;
inline Quad sinq(Quad x) { return std::sin(x); }
inline Quad cosq(Quad x) { return std::cos(x); }
inline Quad tanq(Quad x) { return std::tan(x); }
inline Quad atanq(Quad x) { return std::atan(x); }
inline Quad sqrtq(Quad x) { return std::sqrt(x); }
inline Quad fabsq(Quad x) { return std::fabs(x); }
#else
#include <quadmath.h>
using Quad = __float128;
#endif

namespace thomas_quad {

struct Steps {
  Quad phi1, phi2, deltaLambda, beta1, beta2, betaM, deltaBetaM, H, L, k, d, T, U, V, X, Y, D, E, A, W,
      delta1, delta2, S, F, M, G, Q, t, omega1, omega2, alpha1, alpha2;
  int alpha1Passes, alpha2Passes;
  Quad forward, reverse, km;
};

inline const Quad QSemiMajorAxis = 6378206.4L;
inline const Quad QAxisRatio = 0.99660992469607129684L;
inline const Quad QDegToRad = 0.0174532925199432957692L;
inline const Quad QTwoPi = 6.28318530717958647703L;
inline const Quad QHalfPi = 1.57079632679489661926L;
inline const Quad QPi = 3.14159265358979323851L;
inline const Quad QThreeHalfPi = 4.71238898038468985788L;

inline Quad QTangent(Quad x) { return sinq(x) / cosq(x); }

inline Quad QArcCosine(Quad x) {
  Quad w = 1 - (x * x);
  Quad r = sqrtq(w);
  Quad z = x / r;
  return QHalfPi - atanq(z);
}

inline Quad QFullCircleAngle(Quad y, Quad x) {
  if (x < 0) return QPi + atanq(y / x);
  if (x > 0) return y >= 0 ? atanq(y / x) : QTwoPi + atanq(y / x);
  if (y > 0) return QHalfPi;
  if (y < 0) return QThreeHalfPi;
  return 0;
}

inline Quad QIntoRange(Quad a, int& passes) {
  passes = 0;
  while (a < 0 || a >= QTwoPi) {
    a = a < QTwoPi ? a + QTwoPi : a - QTwoPi;
    ++passes;
  }
  return a;
}

inline Steps QuadThomas(long double lat1, long double lon1, long double lat2, long double lon2) {
  Steps s;
  Quad f = 1 - QAxisRatio;
  s.phi1 = Quad(lat1) * QDegToRad;
  s.phi2 = Quad(lat2) * QDegToRad;
  Quad lambda1 = Quad(lon1) * QDegToRad, lambda2 = Quad(lon2) * QDegToRad;
  s.deltaLambda = lambda2 - lambda1;
  s.beta1 = atanq(QTangent(s.phi1) * QAxisRatio);
  s.beta2 = atanq(QTangent(s.phi2) * QAxisRatio);
  s.betaM = (s.beta1 + s.beta2) / 2;
  s.deltaBetaM = (s.beta2 - s.beta1) / 2;
  Quad sbm = sinq(s.betaM), cbm = cosq(s.betaM), sdb = sinq(s.deltaBetaM), cdb = cosq(s.deltaBetaM);
  Quad K1 = sbm * cdb, K2 = sdb * cbm;
  Quad sh = sinq(s.deltaLambda / 2);
  s.H = (cdb * cdb) - (sbm * sbm);
  s.L = (sdb * sdb) + ((sh * sh) * s.H);
  s.k = 1 - (s.L * 2);
  s.d = QArcCosine(s.k);
  s.T = s.d / sinq(s.d);
  s.U = ((K1 * 2) * K1) / (1 - s.L);
  s.V = ((K2 * 2) * K2) / s.L;
  s.D = (s.T * 4) * s.T;
  s.X = s.U + s.V;
  s.E = s.k * (-2);
  s.Y = s.U - s.V;
  s.A = (-s.D) * s.E;
  Quad f64 = (f * f) / 64;
  s.delta1 = (f / 4) * ((s.T * s.X) - s.Y);
  s.W = s.T - ((s.A + s.E) / 2);
  Quad N1 = ((s.W * s.X) + s.A) * s.X;
  Quad N2 = ((s.D * (-2)) + (s.E * s.Y)) * s.Y;
  Quad N3 = (s.D * s.X) * s.Y;
  s.delta2 = ((N1 + N2) + N3) * f64;
  s.S = (QSemiMajorAxis * sinq(s.d)) * ((s.T - s.delta1) + s.delta2);
  s.km = s.S / 1000;
  s.F = ((4 - s.X) * s.E) + (s.Y * 2);
  s.M = ((s.T * 32) + ((s.A - (s.T * 20)) * s.X)) - (((s.D + 2) * 2) * s.Y);
  s.G = ((f / 2) * s.T) + (s.M * f64);
  s.Q = (-((s.F * s.G) / 4)) * QTangent(s.deltaLambda);
  s.t = QTangent((s.Q + s.deltaLambda) / 2);
  s.omega1 = QFullCircleAngle(sdb, cbm * s.t);
  s.omega2 = QFullCircleAngle(cdb, sbm * s.t);
  s.alpha1 = QIntoRange((QTwoPi + s.omega2) - s.omega1, s.alpha1Passes);
  s.alpha2 = QIntoRange((QTwoPi - s.omega2) - s.omega1, s.alpha2Passes);
  s.forward = s.alpha1 / QDegToRad;
  s.reverse = s.alpha2 / QDegToRad;
  return s;
}

}  // namespace thomas_quad
