#include "event_dispatch.h"

#include "kit_event_codes.h"

namespace kit {

void EventDispatch::bind(const void* control, CodeBase base, int32_t eventNumber, Handler handler) {
  if (base == CodeBase::Window)
    windowControls_.insert(control);
  else
    windowControls_.erase(control);
  handlers_[{control, eventNumber}] = std::make_shared<const Handler>(std::move(handler));
}

int32_t EventDispatch::dispatch(const void* control, int32_t code, int32_t a1, int32_t a2,
                                int32_t a3, int32_t a4) const {
  const auto number = eventNumberFromCode(code, windowControls_.contains(control));
  if (!number) return 0;
  // The handler is held for its call: it may rebind itself, or run a nested loop (the
  // popup) whose handlers rebind it.
  const auto found = handlers_.find({control, *number});
  if (found == handlers_.end()) return 0;
  const std::shared_ptr<const Handler> handler = found->second;
  if (*handler) (*handler)(a1, a2, a3, a4);
  return 0;
}

}  // namespace kit
