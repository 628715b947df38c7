// What a screen reader sees of the window: the client area named "Sandalby" with two
// simple children, the fish (a push button that knocks) and the counter (static text).
// Places, hit testing and navigation are worked out here from what the form draws and
// where a press goes, so a screen reader meets what a pointer meets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "merit_form.h"

namespace merit::access {

inline constexpr std::u16string_view kWindowName = u"Sandalby";
inline constexpr std::u16string_view kFishName = u"木鱼";
inline constexpr std::u16string_view kKnockAction = u"敲击";

// The numbers are the children's ids; 0 is the client object itself.
enum class Part : int32_t { Window = 0, Fish = 1, Counter = 2 };
inline constexpr int32_t kChildCount = 2;

std::optional<Part> partFromId(int32_t id);

// A child's place in client pixels at the window's DPI: the bounds of what is drawn of it
// now (the fish's ink, not its box).
kit::DeviceRect boxOf(const MeritForm& form, Part child);

// The child under a point in client pixels: the fish exactly where a press goes to it (so
// where a click knocks), the counter elsewhere in its box; nothing elsewhere.
std::optional<Part> childAt(const MeritForm& form, kit::DevicePoint at);

enum class Direction { Up, Down, Left, Right, Next, Previous, FirstChild, LastChild };

// From a child to its sibling, or from the client object to its first or last child.
// Nothing where there is none; the client object's other directions lead outside it.
std::optional<Part> navigate(Part from, Direction direction);

}  // namespace merit::access
