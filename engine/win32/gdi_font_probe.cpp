/*
 * Answers which faces GDI has and which characters of a text a face can draw. The queries share
 * one memory DC made in the constructor; without it a named face counts as missing, glyphs as
 * absent and the face list is empty. Enumerations report through callbacks that get the address of
 * the caller's local as their LPARAM.
 */
#include "gdi_font_probe.h"

#include <algorithm>
#include <cstring>

#include "wide_text.h"

namespace exui::win32 {
namespace {

LOGFONTW logFont(const std::u16string& face, BYTE charSet) {
  LOGFONTW lf{};
  lf.lfHeight = -16;  // glyph coverage does not depend on the size
  lf.lfCharSet = charSet;
  // Cut to 31 units, which leaves the last of the 32 as the zero that lf{} put there.
  const size_t n = (std::min)(face.size(), size_t{LF_FACESIZE - 1});
  std::memcpy(lf.lfFaceName, face.data(), n * sizeof(wchar_t));
  return lf;
}

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

int CALLBACK collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM faces) {
  auto& out = *reinterpret_cast<std::vector<std::u16string>*>(faces);
  const std::u16string name = winapi::fromWide(lf->lfFaceName);
  // Vertical faces ("@SimSun") lay the text sideways.
  if (!name.empty() && name[0] != u'@' && std::find(out.begin(), out.end(), name) == out.end())
    out.push_back(name);
  // Nonzero keeps the enumeration going.
  return 1;
}

}  // namespace

GdiFontProbe::GdiFontProbe() : dc_(CreateCompatibleDC(nullptr)) {}

bool GdiFontProbe::installed(const std::u16string& face) {
  if (face.empty()) return true;
  bool found = false;
  LOGFONTW lf = logFont(face, DEFAULT_CHARSET);
  if (dc_) EnumFontFamiliesExW(dc_.get(), &lf, noteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// GDI makes a font for a missing face too and substitutes another when it is selected, so glyphs()
// speaks for the named face only where installed() is true.
HFONT GdiFontProbe::fontFor(const std::u16string& face) {
  auto found = fonts_.find(face);
  if (found != fonts_.end()) return found->second.get();
  LOGFONTW lf = logFont(face, DEFAULT_CHARSET);
  return fonts_.emplace(face, winapi::UniqueFont(CreateFontIndirectW(&lf))).first->second.get();
}

std::vector<bool> GdiFontProbe::glyphs(const std::u16string& face, const std::u16string& text) {
  std::vector<bool> has(text.size(), false);
  HFONT font = fontFor(face);
  if (text.empty() || !dc_ || !font) return has;
  winapi::SelectedObject selected(dc_.get(), font);
  std::vector<WORD> indices(text.size());
  const DWORD done = GetGlyphIndicesW(dc_.get(), winapi::wideChars(text),
                                      static_cast<int>(text.size()), indices.data(),
                                      GGI_MARK_NONEXISTING_GLYPHS);
  if (done == GDI_ERROR) return has;
  // One flag per UTF-16 unit: indices 36 and 0xFFFF give true and false.
  for (size_t i = 0; i < text.size(); ++i) has[i] = indices[i] != 0xFFFF;
  return has;
}

std::vector<std::u16string> GdiFontProbe::gb2312Faces() {
  std::vector<std::u16string> faces;
  LOGFONTW lf = logFont(u"", GB2312_CHARSET);
  if (dc_) EnumFontFamiliesExW(dc_.get(), &lf, collect, reinterpret_cast<LPARAM>(&faces), 0);
  return faces;
}

}  // namespace exui::win32
