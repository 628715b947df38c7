#include "face_choice.h"

namespace exui {

const std::u16string& FaceChoice::faceFor(const std::u16string& requested,
                                          const std::u16string& text) {
  auto key = std::make_pair(requested, text);
  auto found = decided_.find(key);
  if (found != decided_.end()) return found->second;
  if (decided_.size() >= kMaxDecisions) decided_.clear();
  std::u16string face = decide(requested, text);
  return decided_.emplace(std::move(key), std::move(face)).first->second;
}

std::u16string FaceChoice::decide(const std::u16string& requested, const std::u16string& text) {
  auto fits = [&](const std::u16string& face) {
    return probe_.installed(face) && probe_.hasGlyphs(face, text);
  };
  if (text.empty() || fits(requested)) return requested;
  for (std::u16string_view candidate : kCjkFallbackFaces) {
    std::u16string face(candidate);
    if (face != requested && fits(face)) return face;
  }
  for (const std::u16string& face : probe_.gb2312Faces()) {
    if (face != requested && probe_.hasGlyphs(face, text)) return face;
  }
  return requested;
}

}  // namespace exui
