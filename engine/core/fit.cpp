#include "fit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The source pixels each target pixel covers along an axis, with their overlaps. Target
// pixel t spans [t*S, (t+1)*S) and source pixel s spans [s*D, (s+1)*D) in units of
// 1/(S*D) of the axis, so the overlaps are whole numbers summing to S. Target t takes the
// weights [begin[t], begin[t + 1]) for the source pixels from first[t] on.
struct AxisTaps {
  std::vector<int32_t> first;
  std::vector<size_t> begin;
  std::vector<uint32_t> weights;
  size_t count(size_t t) const { return begin[t + 1] - begin[t]; }
  size_t widest = 0;  // the most source pixels one target pixel covers
};

namespace {

AxisTaps axisTaps(int32_t sourceLength, int32_t targetLength) {
  const int64_t S = sourceLength, D = targetLength;
  AxisTaps taps;
  taps.first.reserve(static_cast<size_t>(targetLength));
  taps.begin.reserve(static_cast<size_t>(targetLength) + 1);
  for (int64_t t = 0; t < D; ++t) {
    const int64_t begin = t * S, end = (t + 1) * S;
    taps.first.push_back(static_cast<int32_t>(begin / D));
    taps.begin.push_back(taps.weights.size());
    for (int64_t s = begin / D; s * D < end; ++s) {
      const int64_t overlap = std::min(end, (s + 1) * D) - std::max(begin, s * D);
      taps.weights.push_back(static_cast<uint32_t>(overlap));
    }
    taps.widest = std::max(taps.widest, taps.weights.size() - taps.begin.back());
  }
  taps.begin.push_back(taps.weights.size());
  return taps;
}

// One source row summed across into the target's columns: four exact channel sums per
// target pixel, each at most 255 * the source width.
void sumAcross(const uint32_t* in, const AxisTaps& across, uint32_t* out) {
  const size_t width = across.first.size();
  for (size_t x = 0; x < width; ++x, out += 4) {
    const uint32_t* pixel = in + across.first[x];
    const uint32_t* weight = &across.weights[across.begin[x]];
    uint32_t a = 0, r = 0, g = 0, b = 0;
    for (size_t i = 0, n = across.count(x); i < n; ++i) {
      const uint32_t p = pixel[i], w = weight[i];
      a += (p >> 24) * w;
      r += ((p >> 16) & 0xFF) * w;
      g += ((p >> 8) & 0xFF) * w;
      b += (p & 0xFF) * w;
    }
    out[0] = a;
    out[1] = r;
    out[2] = g;
    out[3] = b;
  }
}

}  // namespace

// 32-bit sums (and divisions) whenever they cannot overflow, 255 * the whole area plus
// half of it: every picture the engine decodes is small enough; 64 bits otherwise.
AreaScaler::AreaScaler(Size from, Size to)
    : from_(from),
      area_(from.empty() ? 0 : static_cast<uint64_t>(from.width) * static_cast<uint64_t>(from.height)),
      narrow_(area_ * 255 + area_ / 2 <= UINT32_MAX) {
  if (from.empty() || to.empty()) return;
  across_ = std::make_unique<AxisTaps>(axisTaps(from.width, to.width));
  down_ = std::make_unique<AxisTaps>(axisTaps(from.height, to.height));
  result_ = Image(to.width, to.height);
  // Target rows take source rows in order and share at most the ones at their seams, so
  // the rows summed across are kept in a ring as deep as the most one target row takes.
  const size_t channels = static_cast<size_t>(to.width) * 4;
  ring_.resize(down_->widest * channels);
  if (narrow_)
    narrowSums_.resize(channels);
  else
    wideSums_.resize(channels);
}

AreaScaler::~AreaScaler() = default;

void AreaScaler::addRow(const uint32_t* row) {
  if (!across_ || added_ >= from_.height) return;
  const size_t channels = static_cast<size_t>(result_.width) * 4;
  sumAcross(row, *across_, &ring_[static_cast<size_t>(added_) % down_->widest * channels]);
  ++added_;
  // Every target row whose last source row this was is complete.
  for (; emitted_ < result_.height; ++emitted_) {
    const size_t ty = static_cast<size_t>(emitted_);
    if (down_->first[ty] + static_cast<int32_t>(down_->count(ty)) > added_) break;
    if (narrow_)
      sumDown(narrowSums_);
    else
      sumDown(wideSums_);
  }
}

template <typename Sum>
void AreaScaler::sumDown(std::vector<Sum>& sums) {
  const size_t ty = static_cast<size_t>(emitted_), tw = static_cast<size_t>(result_.width);
  const size_t channels = tw * 4, first = static_cast<size_t>(down_->first[ty]);
  std::fill(sums.begin(), sums.end(), Sum{0});
  for (size_t i = 0, n = down_->count(ty); i < n; ++i) {
    const uint32_t* row = &ring_[(first + i) % down_->widest * channels];
    const Sum w = down_->weights[down_->begin[ty] + i];
    for (size_t c = 0; c < channels; ++c) sums[c] += static_cast<Sum>(row[c]) * w;
  }
  // Each channel divided once by the whole area, rounded to nearest.
  const Sum area = static_cast<Sum>(area_);
  uint32_t* out = result_.row(emitted_);
  for (size_t x = 0; x < tw; ++x) {
    uint32_t pixel = 0;
    for (size_t c = 0; c < 4; ++c)
      pixel = (pixel << 8) | static_cast<uint32_t>((sums[x * 4 + c] + area / 2) / area);
    out[x] = pixel;
  }
}

Image AreaScaler::take() { return std::move(result_); }

Image scaleArea(const Image& src, Size to) {
  AreaScaler scaler(src.size(), to);
  for (int32_t y = 0; y < src.height; ++y) scaler.addRow(src.row(y));
  return scaler.take();
}

Rect inkBounds(const Image& image, uint32_t aboveAlpha) {
  Rect ink;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = image.row(y);
    int32_t x0 = 0;
    while (x0 < image.width && (row[x0] >> 24) <= aboveAlpha) ++x0;
    if (x0 == image.width) continue;
    int32_t x1 = image.width;
    while ((row[x1 - 1] >> 24) <= aboveAlpha) --x1;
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
