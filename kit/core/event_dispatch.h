// Routes the engine's event callbacks to the program's handlers by control and event
// number. Handlers return nothing, so the engine always gets 0 back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace kit {

class EventDispatch {
 public:
  using Handler = std::function<void(int32_t a1, int32_t a2, int32_t a3, int32_t a4)>;
  // WindowEx reports its events from its own base.
  enum class CodeBase { Control, Window };

  // Binding the same control and event number again replaces the handler (even from
  // inside that handler: the running one lives until it returns). The base given last
  // for a control holds for all its events.
  void bind(const void* control, CodeBase base, int32_t eventNumber, Handler handler);

  // Unknown controls, dropped codes and events without a handler do nothing.
  int32_t dispatch(const void* control, int32_t code, int32_t a1, int32_t a2, int32_t a3,
                   int32_t a4) const;

 private:
  std::set<const void*> windowControls_;
  std::map<std::pair<const void*, int32_t>, std::shared_ptr<const Handler>> handlers_;
};

}  // namespace kit
