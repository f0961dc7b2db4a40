#include "geodesy/inverse.h"

#include <cmath>

#include "coords/precision.h"

namespace {

using Real = long double;

// Clarke 1866 ellipsoid.
constexpr Real SemiMajorAxis = 6378206.4L;            // a, metres
constexpr Real AxisRatio = 0.99660992469607129684L;   // b/a, b = 6356583.8 m

constexpr Real DegToRad = 0.0174532925199432957692L;  // pi/180
constexpr Real TwoPi = 6.28318530717958647703L;
// 90 degrees, so that a latitude of 90 is exactly the pole.
constexpr Real HalfPi = 90 * DegToRad;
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
constexpr Real ReductionLimit = 65536;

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

// Sine and cosine of the same angle.  The argument is reduced by multiples of
// pi/2 held to 160 bits, so the result keeps its relative accuracy even next
// to a zero of either function; beyond 2^16 quadrants (never reached here)
// the library functions take over.  For |x| <= pi/4, n = 0 and the reduced
// argument is x itself.
void SinCos(Real x, Real& s, Real& c) {
  if (!(fabsl(x) < ReductionLimit)) {
    s = std::sin(x);
    c = std::cos(x);
    return;
  }
  Real n;
  unsigned quadrant;
  NearestInteger(x * TwoOverPi, n, quadrant);
  const Real r = ((x - n * HalfPiHead) - n * HalfPiMiddle) - n * HalfPiTail;
  Real sr, cr;
  SmallSinCos(r, sr, cr);
  // Quadrant 1: (cos r, -sin r); 2: (-sin r, -cos r); 3: (-cos r, sin r).
  const Real a = (quadrant & 1) ? cr : sr;
  const Real b = (quadrant & 1) ? sr : cr;
  s = (quadrant & 2) ? -a : a;
  c = ((quadrant + 1) & 2) ? -b : b;
}

// The reduced latitude beta (tan beta = (b/a) tan phi) as the unit vector
// (cos beta, sin beta), from (cos phi, (b/a) sin phi) scaled to length 1,
// with polarDistance = 1 - |sin beta| = cos^2 beta / (1 + |sin beta|): next
// to a pole sin beta holds few digits of the angle and cos beta all of them.
// A latitude at a pole is that pole; the cosine there would have no
// reliable sign.
void ReducedLatitude(Real phi, Real& cosBeta, Real& sinBeta, Real& polarDistance) {
  if (phi >= HalfPi || phi <= -HalfPi) {
    cosBeta = 0;
    sinBeta = phi > 0 ? 1 : -1;
    polarDistance = 0;
    return;
  }
  Real sinPhi, cosPhi;
  SinCos(phi, sinPhi, cosPhi);
  const Real y = sinPhi * AxisRatio;
  const Real scale = 1 / sqrtl((cosPhi * cosPhi) + (y * y));
  cosBeta = cosPhi * scale;
  sinBeta = y * scale;
  polarDistance = (cosBeta * cosBeta) / (1 + fabsl(sinBeta));
}

// Thomas's series from L on: the distance factor (T - delta1) + delta2, the
// sine of the arc, and the factors F and G of the longitude correction.
// sin d = sqrt(1 - k*k) is taken as 2 sqrt(L (1 - L)), the same value
// without the cancellation in 1 - k*k, and d as the angle of (k, sin d),
// which keeps its digits at every arc, short or near pi.
void SeriesTerms(Real K1, Real K2, Real L, Real f, Real& sinD, Real& series, Real& F, Real& G) {
  const Real k = 1 - (L * 2);
  sinD = 2 * sqrtl(L * (1 - L));
  const Real d = ArcTangent2(sinD, k);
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
  return HalfPi - ArcTangent(z);
}

long double FullCircleAngle(long double y, long double x) {
  if (x < 0) return Pi + ArcTangent(y / x);
  if (x > 0) {
    const Real a = ArcTangent(y / x);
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

  // The mean and half difference of the reduced latitudes, by their sines
  // and cosines: the sum of the unit vectors at beta1 and beta2 is
  // 2 cos(dbm) (cos bm, sin bm), and their difference is
  // 2 sin(dbm) (-sin bm, cos bm).
  Real cosBeta1, sinBeta1, polar1, cosBeta2, sinBeta2, polar2;
  ReducedLatitude(phi1, cosBeta1, sinBeta1, polar1);
  ReducedLatitude(phi2, cosBeta2, sinBeta2, polar2);
  const Real sumX = cosBeta1 + cosBeta2;
  // With the points in opposite hemispheres sin beta1 + sin beta2 cancels;
  // there it is the difference of the polar distances, which keeps its digits
  // next to the poles.
  const Real opposite = sinBeta2 >= 0 ? polar1 - polar2 : polar2 - polar1;
  const Real sumY = (sinBeta1 < 0) != (sinBeta2 < 0) ? opposite : sinBeta1 + sinBeta2;
  const Real sumLength = sqrtl((sumX * sumX) + (sumY * sumY));
  Real sinBetaM, cosBetaM, sinDeltaBetaM, cosDeltaBetaM;
  if (sumLength == 0) {
    // One pole to the other: bm = 0, dbm = +-pi/2.
    sinBetaM = 0;
    cosBetaM = 1;
    cosDeltaBetaM = 0;
    sinDeltaBetaM = sinBeta2;
  } else {
    const Real scale = 1 / sumLength;
    cosBetaM = sumX * scale;
    sinBetaM = sumY * scale;
    cosDeltaBetaM = sumLength / 2;
    sinDeltaBetaM = (((sinBeta2 - sinBeta1) * cosBetaM) - ((cosBeta2 - cosBeta1) * sinBetaM)) / 2;
  }
  const Real K1 = sinBetaM * cosDeltaBetaM;
  const Real K2 = sinDeltaBetaM * cosBetaM;
  Real s, cosHalfDeltaLambda;
  SinCos(deltaLambda / 2, s, cosHalfDeltaLambda);
  // H = cos^2(dbm) - sin^2(bm) = cos(bm + dbm) cos(bm - dbm), taken as that
  // product: the difference cancels next to a pole.
  const Real H = cosBeta1 * cosBeta2;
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
    const Real gap = 2 * ArcTangent(sqrtl(complement / L));  // pi - d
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
      const Real azimuth = sinBetaM >= 0 ? 0 : 180;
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
    const Real azimuth = sinBetaM >= 0 ? 0 : 180;
    forwardAzimuth = azimuth;
    reverseAzimuth = azimuth;
    return;
  }

  // sin dl and cos dl from the half angle; (c - s)(c + s) keeps the digits
  // of cos dl next to a quarter turn.
  const Real sinDeltaLambda = (s * cosHalfDeltaLambda) * 2;
  const Real cosDeltaLambda = (cosHalfDeltaLambda - s) * (cosHalfDeltaLambda + s);
  Real Q;
  if (fabsl(cosDeltaLambda) < QuarterTurnWindow) {
    // F tends to 0 and tan(dl) to infinity at an odd multiple of pi/2; their
    // product is smooth there.  Interpolate it from either side.
    Real n;
    unsigned quadrant;
    NearestInteger(deltaLambda / HalfPi, n, quadrant);
    const Real centre = n * HalfPiHead + n * HalfPiMiddle;
    const Real below = LongitudeCorrectionAt(centre - QuarterTurnWindow, sinDeltaBetaM, H, K1, K2, f);
    const Real above = LongitudeCorrectionAt(centre + QuarterTurnWindow, sinDeltaBetaM, H, K1, K2, f);
    const Real u = (deltaLambda - centre) / QuarterTurnWindow;
    Q = (below + above) / 2 + ((above - below) / 2) * u;
  } else {
    Q = (-((F * G) / 4)) * (sinDeltaLambda / cosDeltaLambda);
  }

  // Napier's analogies with t = tan((Q + dl)/2) = sinHalf / cosHalf:
  // omega1 is the angle of z1 = (cos bm t, sin dbm) and omega2 that of
  // z2 = (sin bm t, cos dbm).  Scaled by cosHalf (a real factor whose square
  // is positive) the azimuths are alpha1 = arg(z2 conj(z1)) and
  // alpha2 = -arg(z1 z2), with no tangent and no division.
  Real sinHalf, cosHalf;
  SinCos((Q + deltaLambda) / 2, sinHalf, cosHalf);
  const Real x1 = cosBetaM * sinHalf, y1 = sinDeltaBetaM * cosHalf;
  const Real x2 = sinBetaM * sinHalf, y2 = cosDeltaBetaM * cosHalf;
  const Real a1 = ArcTangent2((y2 * x1) - (x2 * y1), (x2 * x1) + (y2 * y1));
  const Real a2 = ArcTangent2((x1 * y2) + (y1 * x2), (x1 * x2) - (y1 * y2));
  const Real alpha1 = IntoFullCircle(TwoPi + a1);
  const Real alpha2 = IntoFullCircle(TwoPi - a2);
  forwardAzimuth = alpha1 / DegToRad;
  reverseAzimuth = alpha2 / DegToRad;
}
