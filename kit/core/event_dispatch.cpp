#include "event_dispatch.h"

#include "kit_event_codes.h"

namespace kit {

void EventDispatch::bind(const void* control, CodeBase base, int32_t eventNumber, Handler handler) {
  if (base == CodeBase::Window)
    windowControls_.insert(control);
  else
    windowControls_.erase(control);
  handlers_[{control, eventNumber}] = std::move(handler);
}

int32_t EventDispatch::dispatch(const void* control, int32_t code, int32_t a1, int32_t a2,
                                int32_t a3, int32_t a4) const {
  const auto number = eventNumberFromCode(code, windowControls_.contains(control));
  if (!number) return 0;
  // Map nodes stay put when a handler binds more, and a handler may run a nested loop
  // (the popup) that dispatches again, so no copy is needed.
  const auto found = handlers_.find({control, *number});
  if (found != handlers_.end() && found->second) found->second(a1, a2, a3, a4);
  return 0;
}

}  // namespace kit
