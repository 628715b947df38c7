/*
 * Picks a face by trying candidates in turn against the probe. Two caches stand in between:
 * finished decisions, and under them what the probe said of each face. Clearing the first loses no
 * probe answer, so deciding again is cheap.
 */
#include "face_choice.h"

#include <algorithm>

namespace exui {
namespace {

std::u16string distinctCharacters(const std::u16string& text) {
  std::u16string set = text;
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

}  // namespace

const std::u16string& FaceChoice::faceFor(const std::u16string& requested,
                                          const std::u16string& text) {
  // The text 2023 is keyed as 023, so order and repeats don't matter.
  auto key = std::make_pair(requested, distinctCharacters(text));
  auto found = decided_.find(key);
  if (found != decided_.end()) return found->second;
  // References returned earlier die here; until then map insertions leave them valid.
  if (decided_.size() >= kMaxDecisions) decided_.clear();
  std::u16string chosen = decide(requested, key.second);
  return decided_.emplace(std::move(key), std::move(chosen)).first->second;
}

bool FaceChoice::covers(const std::u16string& name, const std::u16string& characters,
                        bool mustBeInstalled) {
  Face& f = faces_[name];
  if (mustBeInstalled) {
    if (!f.installed) f.installed = probe_.installed(name);
    if (!*f.installed) return false;
  }
  std::u16string unknown;
  for (char16_t c : characters) {
    if (!f.glyphs.contains(c)) unknown.push_back(c);
  }
  if (!unknown.empty()) {
    const std::vector<bool> has = probe_.glyphs(name, unknown);
    // A probe answer shorter than the question counts as no glyph, so each character gets an entry
    // and the lookup below can't throw.
    for (size_t i = 0; i < unknown.size(); ++i) f.glyphs[unknown[i]] = i < has.size() && has[i];
  }
  return std::all_of(characters.begin(), characters.end(),
                     [&](char16_t c) { return f.glyphs.at(c); });
}

std::u16string FaceChoice::decide(const std::u16string& requested,
                                  const std::u16string& characters) {
  // Empty text needs no glyphs, so the requested face is kept without asking the probe.
  if (characters.empty() || covers(requested, characters, true)) return requested;
  for (std::u16string_view candidate : kCjkFallbackFaces) {
    const std::u16string name(candidate);
    if (name != requested && covers(name, characters, true)) return name;
  }
  if (!gb2312_) gb2312_ = probe_.gb2312Faces();  // the system's faces, listed once
  for (const std::u16string& name : *gb2312_) {
    if (name != requested && covers(name, characters, false)) return name;
  }
  return requested;
}

}  // namespace exui
