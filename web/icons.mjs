// Draws the page's icons, a globe with a great circle between two
// stations, as PNG files: node icons.mjs DIR writes DIR/icon-192.png and
// DIR/icon-512.png.  Each pixel is the mean of 4x4 samples, each sample
// the colour of the shape it falls in: the black square, the globe shaded
// by its light, its graticule every 30 degrees, the great circle and its
// two ends.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const Sizes = [192, 512];
const Radius = 0.4; // of the icon's width: inside the safe circle of a masked icon
const Tilt = (25 * Math.PI) / 180; // the north pole towards the viewer

function Vector(latDeg, lonDeg) {
  const lat = (latDeg * Math.PI) / 180;
  const lon = (lonDeg * Math.PI) / 180;
  return [Math.cos(lat) * Math.sin(lon), Math.sin(lat), Math.cos(lat) * Math.cos(lon)];
}
const Dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const Cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];

// The two stations, on the globe's face, and the plane of their circle.
const From = Vector(35, -45);
const To = Vector(20, 50);
const Normal = (() => {
  const n = Cross(From, To);
  const l = Math.hypot(...n);
  return n.map((v) => v / l);
})();

const Black = [0, 0, 0];
const Arc = [255, 255, 85]; // the bright yellow of tavo's results
const End = [255, 85, 85];

// The colour at (x, y), the icon's centre at 0 and its width 1, y upwards.
function Colour(x, y, pixel) {
  const r = Math.hypot(x, y);
  if (r > Radius) return Black;
  // The point of the globe seen there, in the globe's own frame.
  const z = Math.sqrt(Radius * Radius - r * r);
  const seen = [x / Radius, y / Radius, z / Radius];
  const p = [seen[0], seen[1] * Math.cos(Tilt) + seen[2] * Math.sin(Tilt), -seen[1] * Math.sin(Tilt) + seen[2] * Math.cos(Tilt)];
  // Lines a little wider than a pixel of the icon.
  const width = (1.6 * pixel) / Radius;
  for (const end of [From, To]) {
    if (Math.hypot(p[0] - end[0], p[1] - end[1], p[2] - end[2]) < 3 * width) return End;
  }
  const onArc = Dot(p, Cross(Normal, From)) >= 0 && Dot(p, Cross(To, Normal)) >= 0;
  if (onArc && Math.abs(Dot(p, Normal)) < 1.8 * width) return Arc;
  const light = 0.35 + 0.65 * Math.max(0, Dot(seen, [-0.45, 0.55, 0.7]));
  const lat = Math.asin(Math.max(-1, Math.min(1, p[1])));
  const lon = Math.atan2(p[0], p[2]);
  const step = Math.PI / 6;
  const nearLat = Math.abs(lat - Math.round(lat / step) * step);
  const nearLon = Math.abs(lon - Math.round(lon / step) * step) * Math.cos(lat);
  const rim = r > Radius - pixel * 1.5;
  const base = rim || nearLat < width / 2 || nearLon < width / 2 ? [60, 140, 220] : [0, 70, 150];
  return base.map((v) => v * light);
}

function Pixels(size) {
  const data = Buffer.alloc(size * (size * 4 + 1));
  const pixel = 1 / size;
  for (let j = 0; j < size; ++j) {
    const row = j * (size * 4 + 1);
    data[row] = 0; // no filter
    for (let i = 0; i < size; ++i) {
      const sum = [0, 0, 0];
      for (let a = 0; a < 4; ++a) {
        for (let b = 0; b < 4; ++b) {
          const c = Colour((i + (a + 0.5) / 4) / size - 0.5, 0.5 - (j + (b + 0.5) / 4) / size, pixel);
          for (let k = 0; k < 3; ++k) sum[k] += c[k];
        }
      }
      const at = row + 1 + i * 4;
      for (let k = 0; k < 3; ++k) data[at + k] = Math.round(sum[k] / 16);
      data[at + 3] = 255;
    }
  }
  return data;
}

const CrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function Crc(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function Chunk(type, body) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const typed = Buffer.concat([Buffer.from(type, "latin1"), body]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(Crc(typed));
  return Buffer.concat([length, typed, crc]);
}

function Png(size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    Chunk("IHDR", header),
    Chunk("IDAT", zlib.deflateSync(Pixels(size), { level: 9 })),
    Chunk("IEND", Buffer.alloc(0)),
  ]);
}

const dir = process.argv[2] || ".";
for (const size of Sizes) fs.writeFileSync(path.join(dir, `icon-${size}.png`), Png(size));
