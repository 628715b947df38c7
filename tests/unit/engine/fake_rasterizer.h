// Stands in for GDI: a solid block 8 px per character and 12 px tall, counted.
#pragma once

#include "text_rasterizer.h"

class FakeRasterizer : public exui::TextRasterizer {
 public:
  exui::Mask render(const std::u16string& text, const exui::FontSpec& font) override {
    ++calls;
    lastFont = font;
    exui::Mask m;
    m.width = static_cast<int32_t>(text.size()) * 8;
    m.height = text.empty() ? 0 : 12;
    m.coverage.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 255);
    return m;
  }
  int calls = 0;
  exui::FontSpec lastFont;
};
