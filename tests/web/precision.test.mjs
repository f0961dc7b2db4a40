// The WebAssembly build computes and prints what the native build does,
// digit for digit: the same screens for the worked examples, the grid
// square tables and the boundary cases.  In emcc's build long double is
// IEEE quadruple precision (113 bits) where the native one has x87's 64:
// every digit shown must still agree.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Enter, FirstDifference, NativeScreen, NodeScreen, ScreenText } from "./support.mjs";

// The first-run setup, which stores the station FN31PR, then the menu.
const Setup = ["y", "y", "41.714", Enter, "0", Enter, "0", Enter, "72.727", Enter, "0", Enter, "0", Enter, "y"];

// A point as the entry form takes it: degrees, minutes and seconds of the
// latitude (north positive) and the longitude (west positive).
function Point(lat, lon) {
  const [d1, m1 = "0", s1 = "0"] = String(lat).split(" ");
  const [d2, m2 = "0", s2 = "0"] = String(lon).split(" ");
  return [d1, Enter, m1, Enter, s1, Enter, d2, Enter, m2, Enter, s2, Enter];
}

const Cases = [];
function Add(name, keys) {
  Cases.push({ name, script: [...Setup, ...keys] });
}

// Key 3, between two grid squares: the worked example, a path over the
// pole, a longitude difference of 90 degrees, the corners of the grid, the
// 4-character squares, the same square twice.
for (const [a, b] of [
  ["FN31PR", "JO01AA"],
  ["FN31PR", "ON31PR"],
  ["FN31PR", "JN81PR"],
  ["AA00AA", "RR99XX"],
  ["FN31", "JO01"],
  ["IO91WM", "QF56OD"],
  ["PM95VQ", "FH17LW"],
  ["JJ00DG", "II99UR"],
  ["JJ00AA", "JJ00AA"],
]) {
  Add(`key 3 from ${a} to ${b}`, ["3", a, Enter, b, Enter]);
}

// Key 4, between two points: the worked examples (west-positive
// longitudes), then the points that meet a zero divisor or come close.
for (const [a, b] of [
  [[40, 75], [41, 75]],
  [[41, 75], [40, 75]],
  [[40, -170], [41, 170]],
  [[-33.925, -18.425], [-34.6, 58.375]],
  [[0.01, -1], [0.01, -11]],
  [[40, -1], [-39.9, 179.1]],
  [[40, 75], [40, 75]],
  [[40, 75], [-40, -105]],
  [[90, 0], [41, 75]],
  [[-90, 0], [41, 75]],
  [[40, 75], [41, -15]],
  [[40, 90], [41, -90]],
  [[41.729166666, 72.708333333], [51.020833333, -0.041666666]],
  // Longitudes half a turn apart in decimal but not quite in binary: the
  // line runs next to a pole, its bearings next to 0 or 360.
  [[40, 72.7], [41, -107.3]],
  [[41.714, 72.727], [41.714, -107.273]],
  [[29.1297222, -149.8064158], [80.5076791, 30.1935842]],
  [[-33.87, -151.21], [-12.05, 28.79]],
  // Beyond the pole, a half turn apart to within the last digit typed.
  [["89.0011015499637372206", "65.9955946742487339484"], ["90.5055703932318639068", "-114.004405325751266052"]],
]) {
  Add(`key 4 from ${a} to ${b}`, ["4", ...Point(...a), ...Point(...b)]);
}

// Key 5, a point to its grid square: the table of squares and its
// boundaries (whole degrees, a subsquare edge, the allowance of 0.001
// minute, one past the last field, points beyond the range).
for (const [lat, lon] of [
  [41.714, 72.727],
  [51.51, 0.13],
  [-33.87, -151.21],
  [35.68, -139.77],
  [-12.05, 77.04],
  [0.25, -0.25],
  [-0.25, 0.25],
  [49.99, 79.99],
  [-89.99, 179.99],
  [89.99, -179.99],
  [41, 72],
  [-41, -72],
  [40, 72.5],
  [41.6, 72.083325],
  [41.6, "72 4 59.93"],
  [41.6, "72 4 59.97"],
  [90, 0.5],
  [10.5, 180.5],
  [-90.5, 10.5],
  [1, -180],
  ["41 43 45", "72 42 30"],
]) {
  Add(`key 5 at ${lat}, ${lon}`, ["5", ...Point(lat, lon)]);
}

// Key 6, a grid square to its point: the centres and the corners.
for (const square of ["FN31PR", "FN31", "JJ00AA", "AA00AA", "RR99XX", "IO91WM", "QF56OD", "fn31pr"]) {
  Add(`key 6 at ${square}`, ["6", square, Enter]);
}

// A station typed with a 5 in the fourth decimal is shown, and saved, with
// three: the digits of FormatFixed decide which way it rounds (in double
// precision 41.2345 lies below the tie, in extended precision above).
for (const [lat, lon] of [
  ["41.2345", "72.7275"],
  ["-33.8675", "-151.2105"],
  ["0.0005", "0.0015"],
]) {
  Cases.push({
    name: `the station at ${lat}, ${lon}`,
    script: ["y", "y", ...Point(lat, lon), "y", "7"],
  });
}

// Keys 1 and 2, from the stored station; key 7 shows it.
Add("key 1 to JO01AA", ["1", "JO01AA", Enter]);
Add("key 2 to 51.02, -0.04", ["2", ...Point(51.02, -0.04)]);
Add("key 7", ["7"]);

// Lines from 44 um to 0.6 mm long, in every direction (latitude, then
// east-positive longitude, of each end): both builds give the same
// bearings to the 0.01 degree.  Each is one whose bearings change when the
// WebAssembly build's sine and cosine are done in double precision: the
// bearing of so short a line is the angle of a difference of unit vectors
// 1e-11 apart.  Below about 35 um the last digit can differ (README, "In a
// web page"): there x87's 64 bits no longer fix it, and the WebAssembly
// build's 113 bits give the one nearer the true azimuth.
for (const [a, b] of [
  [["42.691445667473204", "44.952499805744083"], ["42.691445667079563", "44.952499805825020"]],
  [["69.242681837841076", "30.749304026384380"], ["69.242681837891027", "30.749304027509346"]],
  [["38.270440100139112", "46.966535354263897"], ["38.270440100294714", "46.966535354838562"]],
  [["-54.721219497104435", "94.992135361936278"], ["-54.721219496725070", "94.992135361428751"]],
  [["-52.475442741931658", "-81.762602762212126"], ["-52.475442742046106", "-81.762602762986532"]],
  [["-31.265946921696354", "127.231641032574998"], ["-31.265946922121532", "127.231641032850661"]],
  [["52.341813045458849", "16.269272398351660"], ["52.341813045179286", "16.269272397687430"]],
  [["-45.212002037518275", "149.480684522044044"], ["-45.212002037752619", "149.480684522773373"]],
  [["-37.538190791761430", "-53.470302405905088"], ["-37.538190791726656", "-53.470302405166855"]],
  [["-52.471086407182156", "3.219286075338715"], ["-52.471086407058088", "3.219286074320654"]],
  [["-44.071588978771757", "-82.595006230717274"], ["-44.071588978477521", "-82.595006229869497"]],
  [["-32.571138430965782", "-73.569621012298654"], ["-32.571138430825293", "-73.569621013129307"]],
  [["75.897006023084799", "74.146240880811234"], ["75.897006023798184", "74.146240881289685"]],
  [["-6.246933905205879", "168.843019726803050"], ["-6.246933904575196", "168.843019727795138"]],
  [["-30.934030969274787", "62.003990548957773"], ["-30.934030970415435", "62.003990547999784"]],
  [["29.258668142817584", "-36.347088048091592"], ["29.258668143398609", "-36.347088050173284"]],
  [["36.314789792146016", "-120.769515882460240"], ["36.314789792021550", "-120.769515885360590"]],
  [["-10.456676773280336", "100.371122515720515"], ["-10.456676772721453", "100.371122513392962"]],
  [["-33.790590708327038", "-86.743889092110138"], ["-33.790590711334389", "-86.743889096622681"]],
  [["-39.501276061599718", "-17.474858566233962"], ["-39.501276066306694", "-17.474858563566350"]],
]) {
  const West = (east) => (east.startsWith("-") ? east.slice(1) : "-" + east);
  Add(`key 4 over less than 1 mm from ${a}`, ["4", ...Point(a[0], West(a[1])), ...Point(b[0], West(b[1]))]);
}

test("the WebAssembly build shows the native build's screens", () => {
  for (const c of Cases) {
    const native = NativeScreen(c.script);
    const wasm = NodeScreen(c.script);
    assert.equal(FirstDifference(native, wasm), null, `${c.name}\n${ScreenText(wasm)}`);
  }
});
