/*
 * Answers a screen reader's questions without keeping state: boxes and hits are asked of the form
 * at each call, while ids and navigation follow a fixed order, fish then counter.
 */
#include "accessible_parts.h"

namespace merit::access {
namespace {

// Part::Window would also come out as the counter, so pass only a child.
ControlName controlOf(Part child) {
  return child == Part::Fish ? ControlName::Fish : ControlName::Counter;
}

}  // namespace

std::optional<Part> partFromId(int32_t id) {
  // The upper bound is inclusive because 0 is the window: 2 passes, 3 and -1 give nothing.
  if (id < 0 || id > kChildCount) return std::nullopt;
  return static_cast<Part>(id);
}

kit::DeviceRect boxOf(const MeritForm& form, Part child) {
  return form.drawnBox(controlOf(child));
}

std::optional<Part> childAt(const MeritForm& form, kit::DevicePoint at) {
  // Asked first, so the fish wins where the counter's box overlaps it.
  if (form.controlAt(at) == ControlName::Fish) return Part::Fish;
  if (boxOf(form, Part::Counter).contains(at)) return Part::Counter;
  return std::nullopt;
}

std::optional<Part> navigate(Part from, Direction direction) {
  if (from == Part::Window) {
    if (direction == Direction::FirstChild) return Part::Fish;
    if (direction == Direction::LastChild) return Part::Counter;
    return std::nullopt;
  }
  // The counter lies below the fish.
  const bool fish = from == Part::Fish;
  switch (direction) {
    case Direction::Next:
    case Direction::Down:
      return fish ? std::optional(Part::Counter) : std::nullopt;
    case Direction::Previous:
    case Direction::Up:
      return fish ? std::nullopt : std::optional(Part::Fish);
    // Left, Right, FirstChild and LastChild: the children sit one above the other and have none of
    // their own.
    default:
      return std::nullopt;
  }
}

}  // namespace merit::access
