#include "prepared_work.h"

#include "fitted_png.h"

namespace exui::win32 {

PreparedPicture::PreparedPicture(std::vector<uint8_t> png, Size box)
    : png_(std::move(png)), box_(box), worker_([this] { work(); }) {}

void PreparedPicture::work() noexcept {
  try {
    fitted_ = decodeFitted(png_.data(), png_.size(), box_);
  } catch (...) {
    fitted_.reset();  // a picture too large for memory fails as it would at creation
  }
}

bool PreparedPicture::ok() {
  worker_.wait();
  return fitted_.has_value();
}

PreparedText::PreparedText(std::u16string text, FontSpec font)
    : text_(std::move(text)), font_(std::move(font)), worker_([this] { work(); }) {}

void PreparedText::work() noexcept {
  try {
    auto rasterizer = std::make_unique<GdiTextRasterizer>();
    rasterizer->render(text_, font_);
    rasterizer_ = std::move(rasterizer);
  } catch (...) {
    rasterizer_.reset();  // the labels then warm their own font as they draw
  }
}

std::unique_ptr<GdiTextRasterizer> PreparedText::take() {
  worker_.wait();
  return std::move(rasterizer_);
}

}  // namespace exui::win32
