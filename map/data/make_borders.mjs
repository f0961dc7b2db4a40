// Writes borders-110m.inc, the country borders of the map, from Natural
// Earth's 1:110m admin-0 countries (public domain) as carried by the npm
// package world-atlas (countries-110m.json, TopoJSON), the package the land
// comes from.
//
//   dir=$(mktemp -d) && (cd "$dir" && npm install world-atlas@2.0.2)
//   node map/data/make_borders.mjs "$dir/node_modules/world-atlas/countries-110m.json" > map/data/borders-110m.inc
//
// A border is an arc that two countries share: the coastlines, which only
// one country uses, are left to the land.  The output is a list of integers
// separated by commas, with comment lines, #included inside an array
// initialiser:
//   the number of lines;
//   for each line, its number of vertices, then that many pairs of
//   longitude and latitude in units of 1e-4 degree, east and north positive.
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const path = process.argv[2];
if (!path) {
  console.error("usage: node make_borders.mjs countries-110m.json > borders-110m.inc");
  process.exit(2);
}
const topology = JSON.parse(readFileSync(path, "utf8"));
const [sx, sy] = topology.transform.scale;
const [tx, ty] = topology.transform.translate;

// TopoJSON arcs are delta-encoded quantised positions.
const arcs = topology.arcs.map((arc) => {
  let x = 0, y = 0;
  return arc.map(([dx, dy]) => {
    x += dx;
    y += dy;
    return [Math.round((x * sx + tx) * 1e4), Math.round((y * sy + ty) * 1e4)];
  });
});

// Which countries use each arc.
const users = arcs.map(() => new Set());
topology.objects.countries.geometries.forEach((geometry, country) => {
  const polygons = geometry.type === "Polygon" ? [geometry.arcs] : geometry.type === "MultiPolygon" ? geometry.arcs : [];
  for (const rings of polygons) for (const ring of rings) for (const id of ring) users[id >= 0 ? id : ~id].add(country);
});

const lines = [];
let count = 0, vertices = 0;
arcs.forEach((arc, i) => {
  if (users[i].size < 2) return;
  count += 1;
  vertices += arc.length;
  lines.push(`${arc.length},`);
  for (let k = 0; k < arc.length; k += 8) lines.push(arc.slice(k, k + 8).map(([x, y]) => `${x},${y},`).join(""));
});
const version = JSON.parse(readFileSync(new URL("package.json", pathToFileURL(path)), "utf8")).version;
process.stdout.write(
  `// Natural Earth 1:110m admin-0 country borders (public domain), from world-atlas ${version}\n` +
  `// countries-110m.json, written by make_borders.mjs (its header gives the layout).\n` +
  `// ${count} lines, ${vertices} vertices.\n` +
  `${count},\n` + lines.join("\n") + "\n");
