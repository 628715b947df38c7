#include "accessible_parts.h"

#include <variant>

#include "form_layout.h"

namespace merit::access {
namespace {

ControlName controlOf(Part child) {
  return child == Part::Fish ? ControlName::Fish : ControlName::Counter;
}

const layout::ControlLayout* layoutOf(ControlName name) {
  for (const layout::FormItem& item : layout::kCreationOrder) {
    const auto* c = std::get_if<layout::ControlLayout>(&item);
    if (c && c->name == name) return c;
  }
  return nullptr;
}

}  // namespace

std::optional<Part> partFromId(int32_t id) {
  if (id < 0 || id > kChildCount) return std::nullopt;
  return static_cast<Part>(id);
}

ClientBox boxOf(const MeritForm& form, Part child) {
  const ControlName name = controlOf(child);
  const layout::ControlLayout* c = layoutOf(name);
  return {form.left(name), form.top(name), c ? c->width : 0, c ? c->height : 0};
}

std::optional<Part> childAt(const MeritForm& form, int32_t x, int32_t y) {
  for (Part child : {Part::Fish, Part::Counter}) {
    if (boxOf(form, child).contains(x, y)) return child;
  }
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
    default:
      return std::nullopt;
  }
}

}  // namespace merit::access
