// Writes land-110m.inc, the coastline data of the map, from Natural Earth's
// 1:110m land polygons (public domain) as carried by the npm package
// world-atlas (land-110m.json, TopoJSON).
//
//   dir=$(mktemp -d) && (cd "$dir" && npm install world-atlas@2.0.2)
//   node map/data/make_land.mjs "$dir/node_modules/world-atlas/land-110m.json" > map/data/land-110m.inc
//
// The output is a list of integers separated by commas, with comment lines,
// so that the map library compiles it straight into its data (it is
// #included inside an array initialiser):
//   the number of polygons;
//   for each polygon, its number of rings: its outline first, then its holes;
//   for each ring, its number of vertices, then that many pairs of longitude
//   and latitude in units of 1e-4 degree, east and north positive.
// The last vertex of a ring repeats its first.  The land lies on the right
// of each ring's direction (the outlines run clockwise, the holes
// anticlockwise, seen from above), as in world-atlas.
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const path = process.argv[2];
if (!path) {
  console.error("usage: node make_land.mjs land-110m.json > land-110m.inc");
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

// A ring is a list of arc indices; ~i is arc i reversed.  Consecutive arcs
// share their joining vertex.
function ring(ids) {
  const out = [];
  for (const id of ids) {
    const arc = id >= 0 ? arcs[id] : arcs[~id].slice().reverse();
    out.push(...(out.length ? arc.slice(1) : arc));
  }
  return out;
}

const polygons = [];
for (const geometry of topology.objects.land.geometries) {
  if (geometry.type === "Polygon") polygons.push(geometry.arcs.map(ring));
  else if (geometry.type === "MultiPolygon") for (const p of geometry.arcs) polygons.push(p.map(ring));
}

const lines = [];
let vertices = 0;
for (const rings of polygons) {
  lines.push(`${rings.length},`);
  for (const r of rings) {
    const first = r[0], last = r[r.length - 1];
    if (first[0] !== last[0] || first[1] !== last[1]) throw new Error("ring not closed");
    vertices += r.length - 1;
    lines.push(`${r.length},`);
    for (let i = 0; i < r.length; i += 8) {
      lines.push(r.slice(i, i + 8).map(([x, y]) => `${x},${y},`).join(""));
    }
  }
}
const version = JSON.parse(readFileSync(new URL("package.json", pathToFileURL(path)), "utf8")).version;
process.stdout.write(
  `// Natural Earth 1:110m land polygons (public domain), from world-atlas ${version}\n` +
  `// land-110m.json, written by make_land.mjs (its header gives the layout).\n` +
  `// ${polygons.length} polygons, ${vertices} distinct vertices.\n` +
  `${polygons.length},\n` + lines.join("\n") + "\n");
