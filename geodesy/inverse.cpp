#include "geodesy/inverse.h"

#include <cmath>

namespace {

using Real = long double;

// Clarke 1866 ellipsoid.
constexpr Real SemiMajorAxis = 6378206.4L;            // a, metres
constexpr Real AxisRatio = 0.99660992469607129684L;   // b/a, b = 6356583.8 m

constexpr Real DegToRad = 0.0174532925199432957692L;  // pi/180
constexpr Real TwoPi = 6.28318530717958647703L;
constexpr Real HalfPi = 1.57079632679489661926L;      // equals 90 * DegToRad
constexpr Real Pi = 3.14159265358979323851L;
constexpr Real ThreeHalfPi = 4.71238898038468985788L;

// Length of the meridian from pole to pole, km: pi (a + b) / 2 times
// (1 + n^2/4 + n^4/64 + n^6/256 + 25 n^8/16384 + ...), n = (a - b)/(a + b),
// summed in exact rational arithmetic.
constexpr Real HalfMeridianKm = 20003.776085966L;

// Argument reduction: pi/2 in three pieces.  The first two have 48
// significant bits, so n * piece is exact for |n| < 2^16; the sum of the
// three is pi/2 to within 7e-49.
constexpr Real HalfPiHead = 0xc90fdaa22168p-47L;
constexpr Real HalfPiMiddle = 0xc234c4c6628bp-95L;
constexpr Real HalfPiTail = 0x80dc1cd129024e09p-159L;
constexpr Real TwoOverPi = 0.636619772367581343075535053490057448L;
constexpr Real QuarterPi = 0.785398163397448309615660845819875721L;
constexpr Real ReductionLimit = 65536;
// Adding and subtracting 1.5 * 2^63 rounds an extended value to an integer.
constexpr Real RoundingShift = 0x3p62L;

// Below this L (arc below about 2e-3 rad, 13 km) the arc is taken from its
// half-chord: 1 - 2L and 1 - k*k there have lost more than 5 of their 19
// digits to cancellation.
constexpr Real ShortArcL = 1e-6L;

// Near the antipode, by the arc by which the points miss it (radians):
// below AntipodalBlendStart the distance comes from the half meridian alone,
// up to AntipodalLimit it blends into the series, which beyond it is within
// 30 km of the exact geodesic.
constexpr Real AntipodalBlendStart = 1.5e-3L;
constexpr Real AntipodalLimit = 2.15e-3L;
// 1 - L = cos^2(d/2) = sin^2(gap/2); a cheap first test, wider than the limit.
constexpr Real AntipodalComplementTest = 2e-6L;

// Half-width, radians, of the window about a longitude difference of +-90 or
// +-270 degrees in which the longitude correction is interpolated.
constexpr Real QuarterTurnWindow = 1e-6L;

// Sine and cosine of an argument in (-pi/4, pi/4), with the x87 instruction:
// within one unit in the last place there.
inline void X87SinCos(Real x, Real& s, Real& c) {
  asm("fsincos" : "=t"(c), "=u"(s) : "0"(x));
}

// Arctangent, with the x87 instruction (within one unit in the last place).
inline Real ArcTan(Real z) {
  Real r;
  asm("fpatan" : "=t"(r) : "0"(1.0L), "u"(z) : "st(1)");
  return r;
}

// Sine and cosine of the same angle.  The argument is reduced by multiples of
// pi/2 held to 160 bits, so the result keeps its relative accuracy even next
// to a zero of either function; beyond 2^16 quadrants (never reached here)
// the library function takes over.
void SinCos(Real x, Real& s, Real& c) {
  if (fabsl(x) <= QuarterPi) {
    X87SinCos(x, s, c);
    return;
  }
  if (!(fabsl(x) < ReductionLimit)) {
    sincosl(x, &s, &c);
    return;
  }
  Real n = (x * TwoOverPi + RoundingShift) - RoundingShift;
  Real r = ((x - n * HalfPiHead) - n * HalfPiMiddle) - n * HalfPiTail;
  Real sr, cr;
  X87SinCos(r, sr, cr);
  switch (static_cast<long long>(n) & 3) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
}

// The reduced latitude beta: tan beta = (b/a) tan phi.  A latitude at a pole
// is that pole; the tangent there would have no reliable sign.
Real ReducedLatitude(Real phi) {
  if (phi >= HalfPi) return HalfPi;
  if (phi <= -HalfPi) return -HalfPi;
  return ArcTan(Tangent(phi) * AxisRatio);
}

// The arc d on the auxiliary sphere from L = sin^2(d/2), with k = cos d.
Real AuxiliaryArc(Real L, Real k) {
  if (L < ShortArcL) return 2 * ArcTan(sqrtl(L / (1 - L)));
  return ArcCosine(k);
}

// Thomas's series from L on: the distance factor (T - delta1) + delta2, the
// sine of the arc, and the factors F and G of the longitude correction.
void SeriesTerms(Real K1, Real K2, Real L, Real f, Real& sinD, Real& series, Real& F, Real& G) {
  const Real k = 1 - (L * 2);
  const Real d = AuxiliaryArc(L, k);
  Real cosD;
  SinCos(d, sinD, cosD);
  const Real T = d / sinD;
  const Real U = ((K1 * 2) * K1) / (1 - L);
  const Real V = ((K2 * 2) * K2) / L;
  const Real D = (T * 4) * T;
  const Real X = U + V;
  const Real E = k * (-2);
  const Real Y = U - V;
  const Real A = (-D) * E;
  const Real fSquaredOver64 = (f * f) / 64;
  const Real delta1 = (f / 4) * ((T * X) - Y);
  const Real W = T - ((A + E) / 2);
  const Real N1 = ((W * X) + A) * X;
  const Real N2 = ((D * (-2)) + (E * Y)) * Y;
  const Real N3 = (D * X) * Y;
  const Real delta2 = ((N1 + N2) + N3) * fSquaredOver64;
  series = (T - delta1) + delta2;
  F = ((4 - X) * E) + (Y * 2);
  const Real M = ((T * 32) + ((A - (T * 20)) * X)) - (((D + 2) * 2) * Y);
  G = ((f / 2) * T) + (M * fSquaredOver64);
}

// The longitude correction Q at longitude difference deltaLambda, for the
// latitude terms of a pair (sin of half the difference of the reduced
// latitudes, H, K1, K2).
Real LongitudeCorrectionAt(Real deltaLambda, Real sinDeltaBetaM, Real H, Real K1, Real K2, Real f) {
  Real s, c;
  SinCos(deltaLambda / 2, s, c);
  const Real L = (sinDeltaBetaM * sinDeltaBetaM) + ((s * s) * H);
  Real sinD, series, F, G;
  SeriesTerms(K1, K2, L, f, sinD, series, F, G);
  return (-((F * G) / 4)) * Tangent(deltaLambda);
}

// Step 27: bring an angle from (-2pi, 4pi) into [0, 2pi).
Real IntoFullCircle(Real alpha) {
  while (alpha < 0 || alpha >= TwoPi) {
    if (alpha < TwoPi) {
      alpha = alpha + TwoPi;
    } else {
      alpha = alpha - TwoPi;
    }
  }
  return alpha;
}

}  // namespace

long double Tangent(long double x) {
  Real s, c;
  SinCos(x, s, c);
  return s / c;
}

long double ArcCosine(long double x) {
  const Real w = 1 - (x * x);
  const Real r = sqrtl(w);
  const Real z = x / r;
  return HalfPi - ArcTan(z);
}

long double FullCircleAngle(long double y, long double x) {
  if (x < 0) return Pi + ArcTan(y / x);
  if (x > 0) {
    const Real a = ArcTan(y / x);
    return y < 0 ? TwoPi + a : a;
  }
  if (y > 0) return HalfPi;
  if (y < 0) return ThreeHalfPi;
  return 0;
}

void InverseGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2,
                     long double& forwardAzimuth, long double& reverseAzimuth,
                     long double& distanceKm) {
  // A latitude beyond a pole continues over it; points within +-90 stay as
  // they are, bit for bit.
  if (fabsl(lat1) > 90) NormalizePoint(lat1, lon1);
  if (fabsl(lat2) > 90) NormalizePoint(lat2, lon2);

  const Real f = 1 - AxisRatio;
  const Real phi1 = lat1 * DegToRad;
  const Real phi2 = lat2 * DegToRad;
  const Real lambda1 = lon1 * DegToRad;
  const Real lambda2 = lon2 * DegToRad;
  const Real deltaLambda = lambda2 - lambda1;

  const Real beta1 = ReducedLatitude(phi1);
  const Real beta2 = ReducedLatitude(phi2);
  const Real betaM = (beta1 + beta2) / 2;
  const Real deltaBetaM = (beta2 - beta1) / 2;
  Real sinBetaM, cosBetaM, sinDeltaBetaM, cosDeltaBetaM;
  SinCos(betaM, sinBetaM, cosBetaM);
  SinCos(deltaBetaM, sinDeltaBetaM, cosDeltaBetaM);
  const Real K1 = sinBetaM * cosDeltaBetaM;
  const Real K2 = sinDeltaBetaM * cosBetaM;
  Real s, cosHalfDeltaLambda;
  SinCos(deltaLambda / 2, s, cosHalfDeltaLambda);
  const Real H = (cosDeltaBetaM * cosDeltaBetaM) - (sinBetaM * sinBetaM);
  const Real L = (sinDeltaBetaM * sinDeltaBetaM) + ((s * s) * H);

  if (L == 0) {
    // The same point: no line, no direction.
    distanceKm = 0;
    forwardAzimuth = 0;
    reverseAzimuth = 0;
    return;
  }

  if ((1 - L) < AntipodalComplementTest) {
    // 1 - L without cancellation: cos^2(dbm) cos^2(dl/2) + sin^2(bm) sin^2(dl/2).
    const Real p = cosDeltaBetaM * cosHalfDeltaLambda;
    const Real q = sinBetaM * s;
    const Real complement = (p * p) + (q * q);
    const Real gap = 2 * ArcTan(sqrtl(complement / L));  // pi - d
    if (gap < AntipodalLimit) {
      Real km = HalfMeridianKm - (HalfMeridianKm / Pi) * gap;
      if (gap > AntipodalBlendStart) {
        Real sinD, series, F, G;
        SeriesTerms(K1, K2, L, f, sinD, series, F, G);
        const Real seriesKm = ((SemiMajorAxis * sinD) * series) / 1000;
        const Real weight = (gap - AntipodalBlendStart) / (AntipodalLimit - AntipodalBlendStart);
        km = km + weight * (seriesKm - km);
      }
      distanceKm = km;
      const Real azimuth = betaM >= 0 ? 0 : 180;
      forwardAzimuth = azimuth;
      reverseAzimuth = azimuth;
      return;
    }
  }

  Real sinD, series, F, G;
  SeriesTerms(K1, K2, L, f, sinD, series, F, G);
  const Real S = (SemiMajorAxis * sinD) * series;
  distanceKm = S / 1000;

  if (fabsl(lon2 - lon1) == 180) {
    // Along a meridian and over a pole.
    const Real azimuth = betaM >= 0 ? 0 : 180;
    forwardAzimuth = azimuth;
    reverseAzimuth = azimuth;
    return;
  }

  Real sinDeltaLambda, cosDeltaLambda;
  SinCos(deltaLambda, sinDeltaLambda, cosDeltaLambda);
  Real Q;
  if (fabsl(cosDeltaLambda) < QuarterTurnWindow) {
    // F tends to 0 and tan(dl) to infinity at an odd multiple of pi/2; their
    // product is smooth there.  Interpolate it from either side.
    const Real n = (deltaLambda / HalfPi + RoundingShift) - RoundingShift;
    const Real centre = n * HalfPiHead + n * HalfPiMiddle;
    const Real below = LongitudeCorrectionAt(centre - QuarterTurnWindow, sinDeltaBetaM, H, K1, K2, f);
    const Real above = LongitudeCorrectionAt(centre + QuarterTurnWindow, sinDeltaBetaM, H, K1, K2, f);
    const Real u = (deltaLambda - centre) / QuarterTurnWindow;
    Q = (below + above) / 2 + ((above - below) / 2) * u;
  } else {
    Q = (-((F * G) / 4)) * (sinDeltaLambda / cosDeltaLambda);
  }

  const Real t = Tangent((Q + deltaLambda) / 2);
  const Real omega1 = FullCircleAngle(sinDeltaBetaM, cosBetaM * t);
  const Real omega2 = FullCircleAngle(cosDeltaBetaM, sinBetaM * t);
  const Real alpha1 = IntoFullCircle((TwoPi + omega2) - omega1);
  const Real alpha2 = IntoFullCircle((TwoPi - omega2) - omega1);
  forwardAzimuth = alpha1 / DegToRad;
  reverseAzimuth = alpha2 / DegToRad;
}
