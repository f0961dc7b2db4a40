#include "geodesy/inverse.h"

#include <cmath>
#include <limits>

#include "coords/precision.h"
#include "geodesy/ellipsoid.h"

namespace {

using Real = long double;

constexpr Real SemiMajorAxis = ClarkeSemiMajorAxisM;  // a, metres
constexpr Real AxisRatio = ClarkeAxisRatio;           // b/a

// Longitudes that differ from a whole number of turns by no more than this
// (degrees; a few units in the last place of 360) are the same meridian.
constexpr Real SameLongitudeTolerance = 8 * 360 * std::numeric_limits<Real>::epsilon();
// L of such a pair is below 1e-33 (the half longitude difference misses a
// multiple of pi by less than 1e-17 rad); L below this bound is where the
// test is made.  Distinct points 1e-12 degree apart have L near 1e-28.
constexpr Real SamePointArcLimit = 1e-30L;

// Length of the meridian from pole to pole, km: 2 a E(e^2), E the complete
// elliptic integral of the second kind, e^2 = 1 - (b/a)^2, evaluated to 50
// digits (GeographicLib's geodesic from pole to pole agrees to 1e-11 km).
// No shortest line is longer.
constexpr Real HalfMeridianKm = 20003.7760859657223767719L;

// Argument reduction: pi/2 in three pieces.  The first two have 48
// significant bits, so n * piece is exact for |n| < 2^16; the sum of the
// three is pi/2 to within 7e-49.
constexpr Real HalfPiHead = 0xc90fdaa22168p-47L;
constexpr Real HalfPiMiddle = 0xc234c4c6628bp-95L;
constexpr Real HalfPiTail = 0x80dc1cd129024e09p-159L;
constexpr Real TwoOverPi = 0.636619772367581343075535053490057448L;
constexpr Real ReductionLimit = 65536;

// Near the antipode, by the arc by which the points miss it (radians), in
// units of H = cos beta1 cos beta2 (the region where the series fails
// narrows with H, measured against the exact geodesic: it is about
// 1.5e-3 rad wide on the equator and gone next to the poles): below
// AntipodalBlendStart H the path over a pole takes over, up to
// AntipodalLimit H it blends into the series, which beyond it is within
// 30 km of the exact geodesic.
constexpr Real AntipodalBlendStart = 1.5e-3L;
constexpr Real AntipodalLimit = 2.15e-3L;
// 1 - L = cos^2(d/2) = sin^2(gap/2); a cheap first test, wider than the limit.
constexpr Real AntipodalComplementTest = 2e-6L;

// Thomas's bearings are more than 1 degree from the exact geodesic's only
// where the arc misses the antipode by less than 0.02336 H rad (H = cos
// beta1 cos beta2; beyond 0.025 H the error stays below 0.79 degree, and
// between the two errors up to 0.99 degree were measured, those above 0.79
// out to 0.02495 H), or,
// within 30 m of a pole, by less than 3.3e-14 rad, where the double inputs
// of the reference blur the line.  Measured on 20 million pairs within 4
// degrees of antipodal and 6 million next to opposite poles; tavo_accuracy
// repeats it on 3 million (834,549 of them more than 1 degree off, every
// one in doubt).  Both bounds are taken with a margin.
constexpr Real BearingDoubtLimit = 0.025L;
constexpr Real BearingDoubtFloor = 1e-12L;
// 1 - L = sin^2(gap/2), so a gap below BearingDoubtLimit (H <= 1) has
// 1 - L below sin^2(0.0125) = 1.5625e-4: a cheap first test, wider than
// the limit, that spares the arctangent for almost every pair.
constexpr Real BearingDoubtComplementTest = 2e-4L;

// Half-width, radians, of the window about a longitude difference of +-90 or
// +-270 degrees in which the longitude correction is interpolated.
constexpr Real QuarterTurnWindow = 1e-6L;

// Sine and cosine of the same angle.  The argument is reduced by multiples of
// pi/2 held to 160 bits, so the result keeps its relative accuracy even next
// to a zero of either function; beyond 2^16 quadrants (never reached here)
// the library takes over.  For |x| <= pi/4, n = 0 and the reduced
// argument is x itself.
void SinCos(Real x, Real& s, Real& c) {
  if (!(fabsl(x) < ReductionLimit)) {
    LibrarySinCos(x, s, c);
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

// Thomas's series from L and its complement 1 - L on: the distance factor
// (T - delta1) + delta2, the sine of the arc, and the factors F and G of the
// longitude correction.  sin d = sqrt(1 - k*k) is taken as
// 2 sqrt(L (1 - L)), the same value without the cancellation in 1 - k*k, and
// d as the angle of (k, sin d), which keeps its digits at every arc, short
// or near pi.  The complement comes from the caller: 1 - L itself, or next
// to the antipode its value without cancellation, which stays above 0 where
// L rounds to 1 (T and U would divide by zero).
void SeriesTerms(Real K1, Real K2, Real L, Real complement, Real f, Real& sinD, Real& series, Real& F,
                 Real& G) {
  const Real k = 1 - (L * 2);
  sinD = 2 * sqrtl(L * complement);
  const Real d = ArcTangent2(sinD, k);
  const Real T = d / sinD;
  const Real U = ((K1 * 2) * K1) / complement;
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

// An azimuth in radians from (-2pi, 4pi) into [0, 2pi): the angles of the
// analogies come out of atan2 shifted by 2pi and may lie a turn either side.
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

// An azimuth in [0, 2pi) in degrees, below 360: where long double holds 113
// bits, TwoPi / RadiansPerDegree is 360 + 7e-18, so the angle just below
// TwoPi would come out as 360; it is the largest value below 360 instead,
// next to its neighbours.  (With 64 bits the quotient stays below 360.)
Real InDegrees(Real alpha) {
  const Real degrees = alpha / RadiansPerDegree;
  return degrees < FullTurnDegrees ? degrees : std::nextafter(FullTurnDegrees, Real(0));
}

// The same point written twice: equal latitudes and longitudes that differ
// by a whole number of turns (to the rounding of the sums that made them).
bool SamePoint(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2) {
  if (lat1 != lat2) return false;
  Real apart = fabsl(lon2 - lon1);
  if (apart <= SameLongitudeTolerance) return true;
  if (apart < FullTurnDegrees - SameLongitudeTolerance) return false;  // the common case, without a division
  apart = std::fmod(apart, FullTurnDegrees);
  return apart <= SameLongitudeTolerance || apart >= FullTurnDegrees - SameLongitudeTolerance;
}

// What the steps share: the reduced latitudes of the pair by their mean bm
// and half difference dbm (as sines and cosines), Thomas's K1 and K2, the
// product H of the cosines of the reduced latitudes, the half longitude
// difference (as sine and cosine) and L = sin^2(d/2) of the arc d.
struct Pair {
  Real sinBetaM, cosBetaM, sinDeltaBetaM, cosDeltaBetaM;
  Real K1, K2, H;
  Real deltaLambda, sinHalfDeltaLambda, cosHalfDeltaLambda;
  Real L;
};

// The mean and half difference of the reduced latitudes, by their sines
// and cosines: the sum of the unit vectors at beta1 and beta2 is
// 2 cos(dbm) (cos bm, sin bm), and their difference is
// 2 sin(dbm) (-sin bm, cos bm).
void ReducedLatitudes(Real phi1, Real phi2, Pair& p) {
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
  if (sumLength == 0) {
    // One pole to the other: bm = 0, dbm = +-pi/2.
    p.sinBetaM = 0;
    p.cosBetaM = 1;
    p.cosDeltaBetaM = 0;
    p.sinDeltaBetaM = sinBeta2;
  } else {
    const Real scale = 1 / sumLength;
    p.cosBetaM = sumX * scale;
    p.sinBetaM = sumY * scale;
    p.cosDeltaBetaM = sumLength / 2;
    p.sinDeltaBetaM = (((sinBeta2 - sinBeta1) * p.cosBetaM) - ((cosBeta2 - cosBeta1) * p.sinBetaM)) / 2;
  }
  p.K1 = p.sinBetaM * p.cosDeltaBetaM;
  p.K2 = p.sinDeltaBetaM * p.cosBetaM;
  // H = cos^2(dbm) - sin^2(bm) = cos(bm + dbm) cos(bm - dbm), taken as that
  // product: the difference cancels next to a pole.
  p.H = cosBeta1 * cosBeta2;
}

// The arc: L = sin^2(dbm) + sin^2(dl/2) H.
void Arc(Real deltaLambda, Pair& p) {
  p.deltaLambda = deltaLambda;
  SinCos(deltaLambda / 2, p.sinHalfDeltaLambda, p.cosHalfDeltaLambda);
  p.L = (p.sinDeltaBetaM * p.sinDeltaBetaM) + ((p.sinHalfDeltaLambda * p.sinHalfDeltaLambda) * p.H);
}

// 1 - L = cos^2(dbm) cos^2(dl/2) + sin^2(bm) sin^2(dl/2), without the
// cancellation of 1 - L itself: 0 only for exact antipodes.
Real ArcComplement(const Pair& p) {
  const Real x = p.cosDeltaBetaM * p.cosHalfDeltaLambda;
  const Real y = p.sinBetaM * p.sinHalfDeltaLambda;
  return (x * x) + (y * y);
}

// The arc by which the points miss being antipodal, pi - d, from the
// complement 1 - L.
Real AntipodalGap(const Pair& p, Real complement) { return 2 * ArcTangent(sqrtl(complement / p.L)); }

// 1 - L as the series takes it: the plain difference, or next to the
// antipode (where it loses its digits, down to 0 where L rounds to 1) the
// form without cancellation.
Real SeriesComplement(const Pair& p) {
  const Real complement = 1 - p.L;
  return complement < AntipodalComplementTest ? ArcComplement(p) : complement;
}

// The longitude correction Q of the pair's latitudes at longitude
// difference deltaLambda.
Real LongitudeCorrectionAt(const Pair& p, Real deltaLambda, Real f) {
  Pair q = p;
  Arc(deltaLambda, q);
  Real sinD, series, F, G;
  SeriesTerms(q.K1, q.K2, q.L, SeriesComplement(q), f, sinD, series, F, G);
  return (-((F * G) / 4)) * Tangent(deltaLambda);
}

// The weight, 0 to 1, of the path over a pole against Thomas's series, by
// the gap to the antipode measured in units of H = cos beta1 cos beta2: 1
// for exact antipodes and below AntipodalBlendStart H, 0 from
// AntipodalLimit H on, linear between, so that the results are continuous.
Real PolePathWeight(Real gap, Real H) {
  if (gap == 0) return 1;
  if (!(gap < AntipodalLimit * H)) return 0;  // H = 0 (a point at a pole) included
  if (gap <= AntipodalBlendStart * H) return 1;
  return (AntipodalLimit * H - gap) / ((AntipodalLimit - AntipodalBlendStart) * H);
}

// The azimuths (degrees) of the path along the meridian over the pole on
// the side of the mean reduced latitude: 0 and 0 over the North Pole, 180
// and 180 over the South Pole.  With a mean of exactly 0 (latitudes
// opposite, exact antipodes among them) the line, as the exact geodesic
// does, goes over the pole of point 1's hemisphere, the North Pole for a
// point on the equator or at a pole.
Real OverThePole(const Pair& p, Degrees lat1) {
  if (p.sinBetaM > 0) return 0;
  if (p.sinBetaM < 0) return 180;
  return lat1 < 0 && lat1 > -90 ? 180 : 0;
}

// Thomas's azimuths in degrees, from the longitude correction Q and Napier's
// analogies; F and G are those of the series.
void ThomasAzimuths(const Pair& p, Real F, Real G, Real f, Real& forwardAzimuth, Real& reverseAzimuth) {
  const Real s = p.sinHalfDeltaLambda, c = p.cosHalfDeltaLambda;
  // sin dl and cos dl from the half angle; (c - s)(c + s) keeps the digits
  // of cos dl next to a quarter turn.
  const Real sinDeltaLambda = (s * c) * 2;
  const Real cosDeltaLambda = (c - s) * (c + s);
  Real Q;
  if (fabsl(cosDeltaLambda) < QuarterTurnWindow) {
    // F tends to 0 and tan(dl) to infinity at an odd multiple of pi/2; their
    // product is smooth there.  Interpolate it from either side.
    Real n;
    unsigned quadrant;
    NearestInteger(p.deltaLambda / HalfPi, n, quadrant);
    const Real centre = n * HalfPiHead + n * HalfPiMiddle;
    const Real below = LongitudeCorrectionAt(p, centre - QuarterTurnWindow, f);
    const Real above = LongitudeCorrectionAt(p, centre + QuarterTurnWindow, f);
    const Real u = (p.deltaLambda - centre) / QuarterTurnWindow;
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
  SinCos((Q + p.deltaLambda) / 2, sinHalf, cosHalf);
  const Real x1 = p.cosBetaM * sinHalf, y1 = p.sinDeltaBetaM * cosHalf;
  const Real x2 = p.sinBetaM * sinHalf, y2 = p.cosDeltaBetaM * cosHalf;
  const Real a1 = ArcTangent2((y2 * x1) - (x2 * y1), (x2 * x1) + (y2 * y1));
  const Real a2 = ArcTangent2((x1 * y2) + (y1 * x2), (x1 * x2) - (y1 * y2));
  forwardAzimuth = InDegrees(IntoFullCircle(TwoPi + a1));
  reverseAzimuth = InDegrees(IntoFullCircle(TwoPi - a2));
}

// From azimuth a towards azimuth b by the fraction w of the shorter way
// round, in degrees, into [0, 360).
Real BlendAzimuth(Real a, Real b, Real w) {
  Real turn = b - a;
  if (turn > 180) turn = turn - 360;
  if (turn < -180) turn = turn + 360;
  return NormalizeBearing(a + w * turn);
}

// Identical points: no line, no direction.
void NoLine(Real& forwardAzimuth, Real& reverseAzimuth, Real& distanceKm) {
  forwardAzimuth = 0;
  reverseAzimuth = 0;
  distanceKm = 0;
}

// No shortest line is longer than the meridian from pole to pole.
Real AtMostHalfMeridian(Real km) { return km < HalfMeridianKm ? km : HalfMeridianKm; }

// Thomas's line from the series: its distance in km (not yet held to the
// half meridian) and its azimuths, over a pole for a longitude difference of
// a half turn.
Real SeriesLine(const Pair& p, Real complement, Real f, bool halfTurn, Degrees lat1, Real& forwardAzimuth,
                Real& reverseAzimuth) {
  Real sinD, series, F, G;
  SeriesTerms(p.K1, p.K2, p.L, complement, f, sinD, series, F, G);
  if (halfTurn) {
    // Along a meridian and over a pole.
    forwardAzimuth = OverThePole(p, lat1);
    reverseAzimuth = forwardAzimuth;
  } else {
    ThomasAzimuths(p, F, G, f, forwardAzimuth, reverseAzimuth);
  }
  return ((SemiMajorAxis * sinD) * series) / 1000;
}

// A pair within AntipodalComplementTest of antipodal: the path over a pole
// blended with Thomas's series by PolePathWeight, the distances linearly and
// the azimuths along the shorter way round (over a half turn both already
// follow the pole path, and the blend leaves them).
[[gnu::noinline]] void NearlyAntipodal(const Pair& p, Real f, bool halfTurn, Degrees lat1,
                                       Real& forwardAzimuth, Real& reverseAzimuth, Real& distanceKm) {
  const Real complement = SeriesComplement(p);
  const Real gap = AntipodalGap(p, complement);
  const Real weight = PolePathWeight(gap, p.H);
  const Real pole = OverThePole(p, lat1);
  const Real poleKm = HalfMeridianKm - (HalfMeridianKm / Pi) * gap;
  if (weight == 1) {
    distanceKm = poleKm;
    forwardAzimuth = pole;
    reverseAzimuth = pole;
    return;
  }
  const Real seriesKm = SeriesLine(p, complement, f, halfTurn, lat1, forwardAzimuth, reverseAzimuth);
  distanceKm = AtMostHalfMeridian(weight == 0 ? seriesKm : poleKm + (1 - weight) * (seriesKm - poleKm));
  if (weight > 0) {
    forwardAzimuth = BlendAzimuth(forwardAzimuth, pole, weight);
    reverseAzimuth = BlendAzimuth(reverseAzimuth, pole, weight);
  }
}

}  // namespace

long double Tangent(long double x) {
  Real s, c;
  SinCos(x, s, c);
  return s / c;
}

namespace {

// BearingsInDoubt's test on the pair's reduced latitudes and arc.
bool InDoubt(const Pair& p) {
  if (p.L == 0) return false;
  const Real complement = ArcComplement(p);
  if (complement > BearingDoubtComplementTest) return false;
  const Real gap = AntipodalGap(p, complement);
  return gap < BearingDoubtLimit * p.H || gap < BearingDoubtFloor;
}

// InverseGeodesic, and with inDoubt set BearingsInDoubt from the same steps.
void Inverse(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
             long double& reverseAzimuth, long double& distanceKm, bool* inDoubt) {
  // A latitude beyond a pole continues over it; points within +-90 stay as
  // they are, bit for bit.
  if (fabsl(lat1) > 90) NormalizePoint(lat1, lon1);
  if (fabsl(lat2) > 90) NormalizePoint(lat2, lon2);

  const Real f = 1 - AxisRatio;
  Pair p;
  ReducedLatitudes(lat1 * RadiansPerDegree, lat2 * RadiansPerDegree, p);
  Arc(lon2 * RadiansPerDegree - lon1 * RadiansPerDegree, p);
  if (inDoubt != nullptr) *inDoubt = InDoubt(p);
  const bool halfTurn = fabsl(lon2 - lon1) == 180;
  if (p.L < SamePointArcLimit && (p.L == 0 || SamePoint(lat1, lon1, lat2, lon2))) {
    // The same point: a pole under two longitudes, or a longitude a whole
    // number of turns away.
    NoLine(forwardAzimuth, reverseAzimuth, distanceKm);
  } else if ((1 - p.L) < AntipodalComplementTest) {
    NearlyAntipodal(p, f, halfTurn, lat1, forwardAzimuth, reverseAzimuth, distanceKm);
  } else {
    distanceKm =
        AtMostHalfMeridian(SeriesLine(p, 1 - p.L, f, halfTurn, lat1, forwardAzimuth, reverseAzimuth));
  }
}

}  // namespace

bool BearingsInDoubt(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2) {
  if (fabsl(lat1) > 90) NormalizePoint(lat1, lon1);
  if (fabsl(lat2) > 90) NormalizePoint(lat2, lon2);
  Pair p;
  ReducedLatitudes(lat1 * RadiansPerDegree, lat2 * RadiansPerDegree, p);
  Arc(lon2 * RadiansPerDegree - lon1 * RadiansPerDegree, p);
  return InDoubt(p);
}

void InverseGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                     long double& reverseAzimuth, long double& distanceKm) {
  Inverse(lat1, lon1, lat2, lon2, forwardAzimuth, reverseAzimuth, distanceKm, nullptr);
}

void InverseGeodesicWithDoubt(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2,
                              long double& forwardAzimuth, long double& reverseAzimuth,
                              long double& distanceKm, bool& bearingsInDoubt) {
  Inverse(lat1, lon1, lat2, lon2, forwardAzimuth, reverseAzimuth, distanceKm, &bearingsInDoubt);
}
