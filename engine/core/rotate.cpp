// Turned, bilinear, source-over drawing.
//
// Where a destination pixel's colour comes from. Turning by angle a clockwise on screen
// (y points down) takes a source point s, measured from the picture's centre, to
//   d = c + R s,   R = [cos -sin; sin cos]          (Mapping::dstX, dstY)
// Drawing walks the destination instead and asks where each pixel centre came from,
// through the inverse turn R^T = [cos sin; -sin cos]:
//   u =  cos (x + 1/2 - cx) + sin (y + 1/2 - cy) + w/2 - 1/2      (Mapping::u, v)
//   v = -sin (x + 1/2 - cx) + cos (y + 1/2 - cy) + h/2 - 1/2
// (+1/2 goes to the pixel's centre, -1/2 back to texel indices). Along a row x grows by
// one, so u grows by cos and v by -sin: the inner loop only adds, in 16.16 fixed point
// (the high 16 bits index the texel, the next 8 weigh it against its neighbours).
//
// Which pixels are worth visiting. A bilinear sample at u reads texels floor(u) and
// floor(u) + 1, so it can see ink when u lies in [ink.left - 1, ink.right), and v
// likewise: a one-texel fringe around the ink. The rows come from the turned ink box
// grown by that fringe; within a row, clipSpan solves u0 + cos x and v0 - sin x for the
// one span of x that lands inside both ranges.
//
// At no turn and whole-pixel placement every sample falls exactly on a texel, so a plain
// copy (drawStraight) gives the same pixels without the arithmetic.
#include "rotate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "pixel.h"

namespace exui {
namespace {

constexpr double kOne = 65536.0;

// Exact sine and cosine at quarter turns, so 0/90/180/270 degrees resample nothing.
void sinCos(double degrees, double& s, double& c) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0.0) { s = 0; c = 1; return; }
  if (a == 90.0) { s = 1; c = 0; return; }
  if (a == 180.0) { s = 0; c = -1; return; }
  if (a == 270.0) { s = -1; c = 0; return; }
  const double r = a * std::numbers::pi / 180.0;
  s = std::sin(r);
  c = std::cos(r);
}

// Destination pixel centre to source texel-centre coordinates: the inverse turn.
struct Mapping {
  double sin, cos, cx, cy, halfW, halfH;

  Mapping(Size src, double centerX, double centerY, double degrees)
      : cx(centerX), cy(centerY), halfW(src.width / 2.0), halfH(src.height / 2.0) {
    sinCos(degrees, sin, cos);
  }
  double u(double x, double y) const { return cos * (x + 0.5 - cx) + sin * (y + 0.5 - cy) + halfW - 0.5; }
  double v(double x, double y) const { return -sin * (x + 0.5 - cx) + cos * (y + 0.5 - cy) + halfH - 0.5; }
  // Source point (continuous, origin top-left) to destination coordinates.
  double dstX(double sx, double sy) const { return cx + cos * (sx - halfW) - sin * (sy - halfH); }
  double dstY(double sx, double sy) const { return cy + sin * (sx - halfW) + cos * (sy - halfH); }
};

// The destination box that the source rectangle [l, r) x [t, b) turns into, out to whole
// pixels.
Rect turnedBox(const Mapping& map, double l, double t, double r, double b) {
  const double ys[4] = {map.dstY(l, t), map.dstY(r, t), map.dstY(l, b), map.dstY(r, b)};
  const double xs[4] = {map.dstX(l, t), map.dstX(r, t), map.dstX(l, b), map.dstX(r, b)};
  return {static_cast<int32_t>(std::floor(*std::min_element(xs, xs + 4))),
          static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))),
          static_cast<int32_t>(std::ceil(*std::max_element(xs, xs + 4))),
          static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4)))};
}

// The source's pixels held in locals, so stores to the destination cannot make the
// compiler reload them.
struct Texels {
  const uint32_t* pixels;
  int32_t width, height;

  explicit Texels(const Image& src) : pixels(src.pixels.data()), width(src.width), height(src.height) {}
  uint32_t at(int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || i >= width || j >= height) return 0;
    return pixels[static_cast<ptrdiff_t>(j) * width + i];
  }
};

// a + (b - a) * f / 256 on all four channels.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// The bilinear sample at fixed-point texel coordinates (u, v).
[[gnu::always_inline]] inline uint32_t sample(const Texels& src, int32_t u, int32_t v) {
  const int32_t i = u >> 16, j = v >> 16;
  uint32_t p00, p10, p01, p11;
  if (static_cast<uint32_t>(i) < static_cast<uint32_t>(src.width - 1) &&
      static_cast<uint32_t>(j) < static_cast<uint32_t>(src.height - 1)) {
    const uint32_t* top = src.pixels + static_cast<ptrdiff_t>(j) * src.width + i;
    const uint32_t* bottom = top + src.width;
    p00 = top[0], p10 = top[1], p01 = bottom[0], p11 = bottom[1];
  } else {
    p00 = src.at(i, j), p10 = src.at(i + 1, j);
    p01 = src.at(i, j + 1), p11 = src.at(i + 1, j + 1);
  }
  if ((p00 | p10 | p01 | p11) == 0) return 0;
  if (p00 == p10 && p00 == p01 && p00 == p11) return p00;  // flat inside of the ink
  const uint32_t fx = static_cast<uint32_t>(u >> 8) & 0xFF, fy = static_cast<uint32_t>(v >> 8) & 0xFF;
  return lerp(lerp(p00, p10, fx), lerp(p01, p11, fx), fy);
}

inline int32_t toFixed(double x) { return static_cast<int32_t>(std::floor(x * kOne + 0.5)); }

// Narrows [x0, x1) to the pixels whose coordinate start + step * x lies in [lo, hi).
void clipSpan(double start, double step, double lo, double hi, double& x0, double& x1) {
  if (std::fabs(step) < 1e-12) {
    if (start < lo || start >= hi) x1 = x0;
    return;
  }
  double a = (lo - start) / step, b = (hi - start) / step;
  if (a > b) std::swap(a, b);
  x0 = std::max(x0, std::floor(a));
  x1 = std::min(x1, std::ceil(b) + 1);
}

// Axis-parallel copy for whole-pixel placement at no turn: identical to the general path.
void drawStraight(Image& dst, Rect area, const Image& src, int32_t ox, int32_t oy, uint32_t opacity) {
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* in = src.row(y - oy);
    uint32_t* out = dst.row(y);
    for (int32_t x = area.left; x < area.right; ++x) {
      uint32_t s = in[x - ox];
      if (s == 0) continue;
      if (opacity != 255) s = scalePixel(s, opacity);
      out[x] = alphaOf(s) == 255 ? s : over(s, out[x]);
    }
  }
}

// The whole picture's texel coordinates stay as they are; only the stored pixels start at
// `origin`, so fixed-point coordinates move by whole texels and sample exactly the same.
void drawPart(Image& dst, Rect clip, const Image& pixels, Point origin, Size whole, Rect srcInk,
              double centerX, double centerY, double angleDegrees, uint32_t opacity) {
  opacity = std::min(opacity, 255u);
  srcInk = srcInk.intersected(Rect::at(origin, pixels.size()));
  clip = clip.intersected(dst.rect());
  if (opacity == 0 || srcInk.empty() || clip.empty()) return;
  const Mapping map(whole, centerX, centerY, angleDegrees);

  // Rows: the turned ink box, grown by the one-texel fringe bilinear sampling reaches.
  Rect box = turnedBox(map, srcInk.left - 1.0, srcInk.top - 1.0, srcInk.right + 1.0,
                       srcInk.bottom + 1.0);
  ++box.right;
  ++box.bottom;
  const Rect area = box.intersected(clip);
  if (area.empty()) return;

  const double ox = centerX - map.halfW, oy = centerY - map.halfH;
  if (map.sin == 0 && map.cos == 1 && ox == std::floor(ox) && oy == std::floor(oy)) {
    const int32_t ix = static_cast<int32_t>(ox), iy = static_cast<int32_t>(oy);
    drawStraight(dst, area.intersected(srcInk.translated(ix, iy)), pixels, ix + origin.x,
                 iy + origin.y, opacity);
    return;
  }

  const Texels texels(pixels);
  const int32_t du = toFixed(map.cos), dv = toFixed(-map.sin);
  const int32_t shiftU = origin.x * 65536, shiftV = origin.y * 65536;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const double u0 = map.u(0, y), v0 = map.v(0, y);
    double x0 = area.left, x1 = area.right;
    clipSpan(u0, map.cos, srcInk.left - 1.0, srcInk.right, x0, x1);
    clipSpan(v0, -map.sin, srcInk.top - 1.0, srcInk.bottom, x0, x1);
    if (x0 >= x1) continue;
    const int32_t first = static_cast<int32_t>(x0), last = static_cast<int32_t>(x1);
    int32_t u = toFixed(map.u(first, y)) - shiftU, v = toFixed(map.v(first, y)) - shiftV;
    uint32_t* out = dst.row(y);
    for (int32_t x = first; x < last; ++x, u += du, v += dv) {
      uint32_t s = sample(texels, u, v);
      if (s == 0) continue;
      if (opacity != 255) s = scalePixel(s, opacity);
      out[x] = alphaOf(s) == 255 ? s : over(s, out[x]);
    }
  }
}

uint32_t pixelOfPart(const Image& pixels, Point origin, Size whole, double centerX,
                     double centerY, double angleDegrees, Point at) {
  if (pixels.empty()) return 0;
  const Mapping map(whole, centerX, centerY, angleDegrees);
  return sample(Texels(pixels), toFixed(map.u(at.x, at.y)) - origin.x * 65536,
                toFixed(map.v(at.x, at.y)) - origin.y * 65536);
}

}  // namespace

void drawRotated(Image& dst, Rect clip, const Image& src, double centerX, double centerY,
                 double angleDegrees, uint32_t opacity) {
  drawRotated(dst, clip, src, src.rect(), centerX, centerY, angleDegrees, opacity);
}

void drawRotated(Image& dst, Rect clip, const Image& src, Rect srcInk, double centerX,
                 double centerY, double angleDegrees, uint32_t opacity) {
  drawPart(dst, clip, src, {}, src.size(), srcInk, centerX, centerY, angleDegrees, opacity);
}

void drawRotated(Image& dst, Rect clip, const InkPicture& src, double centerX, double centerY,
                 double angleDegrees, uint32_t opacity) {
  drawPart(dst, clip, src.pixels, src.origin, src.size, src.ink, centerX, centerY,
           angleDegrees, opacity);
}

Rect turnedBounds(Size src, Rect srcInk, double centerX, double centerY, double angleDegrees) {
  srcInk = srcInk.intersected({0, 0, src.width, src.height});
  if (srcInk.empty()) return {};
  return turnedBox(Mapping(src, centerX, centerY, angleDegrees), srcInk.left, srcInk.top,
                   srcInk.right, srcInk.bottom);
}

uint32_t rotatedPixel(const Image& src, double centerX, double centerY, double angleDegrees,
                      Point at) {
  return pixelOfPart(src, {}, src.size(), centerX, centerY, angleDegrees, at);
}

uint32_t rotatedPixel(const InkPicture& src, double centerX, double centerY,
                      double angleDegrees, Point at) {
  return pixelOfPart(src.pixels, src.origin, src.size, centerX, centerY, angleDegrees, at);
}

}  // namespace exui
