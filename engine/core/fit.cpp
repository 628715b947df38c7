#include "fit.h"

#include <cstddef>

namespace exui {

Rect fitInto(Size picture, Rect box) {
  if (picture.empty() || box.empty()) return {box.left, box.top, box.left, box.top};
  const int64_t pw = picture.width, ph = picture.height;
  const int64_t bw = box.width(), bh = box.height();
  int64_t w = bw, h = bh;
  if (pw * bh > ph * bw)
    h = (ph * bw * 2 + pw) / (pw * 2);  // full width, rounded height
  else
    w = (pw * bh * 2 + ph) / (ph * 2);
  w = std::clamp<int64_t>(w, 1, bw);
  h = std::clamp<int64_t>(h, 1, bh);
  const int32_t left = box.left + static_cast<int32_t>((bw - w) / 2);
  const int32_t top = box.top + static_cast<int32_t>((bh - h) / 2);
  return {left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h)};
}

namespace {

// One target pixel along an axis: the run of source pixels it covers with their overlap.
// Target pixel t spans [t*S, (t+1)*S) and source pixel s spans [s*D, (s+1)*D) in units
// of 1/(S*D) of the axis, so the overlaps are whole numbers summing to S.
struct Taps {
  int32_t first = 0;
  std::vector<uint32_t> weights;
};

std::vector<Taps> axisTaps(int32_t sourceLength, int32_t targetLength) {
  const int64_t S = sourceLength, D = targetLength;
  std::vector<Taps> taps(static_cast<size_t>(targetLength));
  for (int64_t t = 0; t < D; ++t) {
    const int64_t begin = t * S, end = (t + 1) * S;
    Taps& tap = taps[static_cast<size_t>(t)];
    tap.first = static_cast<int32_t>(begin / D);
    for (int64_t s = tap.first; s * D < end; ++s) {
      const int64_t overlap = std::min(end, (s + 1) * D) - std::max(begin, s * D);
      tap.weights.push_back(static_cast<uint32_t>(overlap));
    }
  }
  return taps;
}

}  // namespace

Image scaleArea(const Image& src, Size to) {
  if (src.empty() || to.empty()) return Image();
  const auto across = axisTaps(src.width, to.width);
  const auto down = axisTaps(src.height, to.height);

  // Horizontal pass into exact integer sums (at most 255 * src.width per channel).
  const size_t tw = static_cast<size_t>(to.width);
  std::vector<uint32_t> rows(tw * static_cast<size_t>(src.height) * 4);
  for (int32_t y = 0; y < src.height; ++y) {
    const uint32_t* in = src.row(y);
    uint32_t* out = &rows[static_cast<size_t>(y) * tw * 4];
    for (size_t x = 0; x < tw; ++x, out += 4) {
      const Taps& tap = across[x];
      for (size_t i = 0; i < tap.weights.size(); ++i) {
        const uint32_t p = in[static_cast<size_t>(tap.first) + i], w = tap.weights[i];
        out[0] += (p >> 24) * w;
        out[1] += ((p >> 16) & 0xFF) * w;
        out[2] += ((p >> 8) & 0xFF) * w;
        out[3] += (p & 0xFF) * w;
      }
    }
  }

  // Vertical pass; each channel divided once by the whole area, rounded to nearest.
  Image result(to.width, to.height);
  const uint64_t area = static_cast<uint64_t>(src.width) * static_cast<uint64_t>(src.height);
  for (int32_t y = 0; y < to.height; ++y) {
    const Taps& tap = down[static_cast<size_t>(y)];
    uint32_t* out = result.row(y);
    for (size_t x = 0; x < tw; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (size_t i = 0; i < tap.weights.size(); ++i) {
        const uint32_t* in = &rows[(static_cast<size_t>(tap.first) + i) * tw * 4 + x * 4];
        for (int c = 0; c < 4; ++c) sum[c] += static_cast<uint64_t>(in[c]) * tap.weights[i];
      }
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel = (pixel << 8) | static_cast<uint32_t>((sum[c] + area / 2) / area);
      out[x] = pixel;
    }
  }
  return result;
}

Rect inkBounds(const Image& image) {
  Rect ink;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = image.row(y);
    int32_t x0 = 0;
    while (x0 < image.width && (row[x0] >> 24) == 0) ++x0;
    if (x0 == image.width) continue;
    int32_t x1 = image.width;
    while ((row[x1 - 1] >> 24) == 0) --x1;
    ink = ink.united({x0, y, x1, y + 1});
  }
  return ink;
}

FittedPicture fitPicture(const Image& picture, Size box) {
  FittedPicture out;
  out.box = box;
  out.place = fitInto(picture.size(), Rect::at({}, box));
  out.scaled = scaleArea(picture, out.place.size());
  out.ink = inkBounds(out.scaled);
  return out;
}

}  // namespace exui
