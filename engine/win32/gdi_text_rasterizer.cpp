/*
 * Draws a string through GDI and hands back its coverage, one byte per pixel. render() settles on
 * a face, gets the font from fontFor(), measures the text and draws it into a bitmap of that size.
 * The DC and bitmap last for one call, while fonts stay in fonts_ for reuse. A step that fails
 * before the bitmap is ready gives an empty mask.
 */
#include "gdi_text_rasterizer.h"

#include <cstring>

#include "exui_abi.h"
#include "wide_text.h"

namespace exui::win32 {

HFONT GdiTextRasterizer::fontFor(const FontSpec& font) {
  auto key = std::make_tuple(font.face, font.sizePoints, font.style, font.dpi);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.get();

  // Points at the host window's DPI: 14 pt is 19 px at 96 dpi, 37 px at 192.
  LOGFONTW lf{};
  // Negative asks for character height rather than cell height. MulDiv rounds to nearest: 14 * 96
  // / 72 is 18.67 and gives 19, where integer division would give 18.
  lf.lfHeight = -MulDiv(font.sizePoints, font.dpi, 72);
  lf.lfWeight = (font.style & EXUI_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.style & EXUI_FONT_ITALIC) ? TRUE : FALSE;
  lf.lfUnderline = (font.style & EXUI_FONT_UNDERLINE) ? TRUE : FALSE;
  lf.lfStrikeOut = (font.style & EXUI_FONT_STRIKEOUT) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;  // greyscale: coverage must not carry colour fringes
  const size_t n = (std::min)(font.face.size(), size_t{LF_FACESIZE - 1});
  std::memcpy(lf.lfFaceName, font.face.data(), n * sizeof(wchar_t));
  auto inserted = fonts_.emplace(key, winapi::UniqueFont(CreateFontIndirectW(&lf)));
  return inserted.first->second.get();
}

Mask GdiTextRasterizer::render(const std::u16string& text, const FontSpec& font) {
  Mask mask;
  if (text.empty()) return mask;
  FontSpec drawn = font;
  drawn.face = faces_.faceFor(font.face, text);
  HFONT hfont = fontFor(drawn);
  winapi::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!hfont || !dc) return mask;
  winapi::SelectedObject selectedFont(dc.get(), hfont);

  const wchar_t* wide = winapi::wideChars(text);
  const int length = static_cast<int>(text.size());
  SIZE extent{};
  TEXTMETRICW metrics{};
  GetTextExtentPoint32W(dc.get(), wide, length, &extent);
  GetTextMetricsW(dc.get(), &metrics);
  // Room for italic overhang and antialiased edges beyond the advance width.
  const int32_t width = extent.cx + metrics.tmOverhang + metrics.tmHeight / 4 + 2;
  const int32_t height = metrics.tmHeight;
  // If both measurements fail, the zeroed structures give width 2 and height 0, so the height ends
  // the call.
  if (width <= 0 || height <= 0) return mask;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  winapi::UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return mask;
  // Declared after the bitmap so that it goes first: GDI does not delete a bitmap still selected
  // into a DC.
  winapi::SelectedObject selectedBitmap(dc.get(), bitmap.get());
  std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextColor(dc.get(), RGB(255, 255, 255));
  TextOutW(dc.get(), 1, 0, wide, length);
  // GDI may batch its drawing, so it must be flushed before the bits are read directly.
  GdiFlush();

  mask.width = width;
  mask.height = height;
  mask.coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < mask.coverage.size(); ++i) {
    // White on black in greyscale makes the three colours equal: 0x00808080 gives 128, about half
    // covered.
    mask.coverage[i] = static_cast<uint8_t>((pixels[i] >> 8) & 0xFF);  // green
  }
  return mask;
}

}  // namespace exui::win32
