// Start-up work the engine begins before the host window exists, on its work-ahead
// thread, while the program's thread waits for the platform to bring the window up: a
// picture decoded and fitted into its box, a label's font warmed up. The creation of the
// control takes the result, waiting for it (or doing it) if it must.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit.h"
#include "gdi_text_rasterizer.h"
#include "text_rasterizer.h"
#include "work_ahead.h"

namespace exui::win32 {

class PreparedWork {
 public:
  virtual ~PreparedWork() = default;
};

class PreparedPicture final : public PreparedWork {
 public:
  // Decodes png and fits it into a box of `box`'s size. Only the fitted picture is made:
  // the full size is never whole in memory.
  PreparedPicture(std::vector<uint8_t> png, Size box);

  // Waits for the work. Whether the PNG decoded (and could be scaled).
  bool ok();
  // After ok(): the PNG bytes this was made from, and the fitted picture (taken once).
  const std::vector<uint8_t>& png() const { return png_; }
  std::vector<uint8_t> takePng() { return std::move(png_); }
  std::optional<FittedPicture> takeFitted() { return std::move(fitted_); }

 private:
  void work() noexcept;

  std::vector<uint8_t> png_;
  Size box_;
  std::optional<FittedPicture> fitted_;
  AheadWork worker_;  // last: done or dropped before the results above go
};

class PreparedText final : public PreparedWork {
 public:
  // Chooses the face that draws text in font, creates the font and measures (draws) the
  // text once, in a text rasterizer of its own: the one the labels will draw with.
  PreparedText(std::u16string text, FontSpec font);

  // Waits for the work; the warmed rasterizer, or null when it could not be made.
  std::unique_ptr<GdiTextRasterizer> take();

 private:
  void work() noexcept;

  std::u16string text_;
  FontSpec font_;
  std::unique_ptr<GdiTextRasterizer> rasterizer_;
  AheadWork worker_;  // last: done or dropped before the results above go
};

}  // namespace exui::win32
