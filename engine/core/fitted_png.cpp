/*
 * Joins the row-by-row PNG decoder to the area scaler. The decoder calls begin once, which fixes
 * the place and builds the scaler, then row for each source row; take then collects the result.
 */
#include "fitted_png.h"

#include "png_decode.h"

namespace exui {
namespace {

class Fitting final : public PngRowSink {
 public:
  explicit Fitting(Size box) { fitted_.box = box; }

  void begin(Size picture) override {
    fitted_.place = fitInto(picture, Rect::at({}, fitted_.box));
    scaler_.emplace(picture, fitted_.place.size());
  }
  void row(const uint32_t* pixels) override { scaler_->addRow(pixels); }

  FittedPicture take() {
    fitted_.scaled = scaler_->take();
    fitted_.ink = inkBounds(fitted_.scaled);
    return std::move(fitted_);
  }

 private:
  FittedPicture fitted_;
  // Empty until begin, when the picture's size is known, so begin must come before row and take.
  std::optional<AreaScaler> scaler_;
};

}  // namespace

std::optional<FittedPicture> decodeFitted(const uint8_t* png, size_t size, Size box) {
  Fitting fitting(box);
  if (!decodePngRows(png, size, fitting)) return std::nullopt;
  return fitting.take();
}

}  // namespace exui
