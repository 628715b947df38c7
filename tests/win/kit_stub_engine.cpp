// A module that looks like the engine but lacks one export (ControlDestroy): the kit
// must pass it over as if there were none. Nothing here is meant to be reached.
#include <cstdint>

#include "exui_abi.h"

#define EXPORTED __attribute__((dllexport))

extern "C" {

EXPORTED int32_t EXUI_CALL CallInternalFunction_Ex(int32_t, void*, int32_t,
                                                                 int32_t, int32_t) {
  return 0;
}

#define STUB_CREATE(name)                                                               \
  EXPORTED ExuiControl EXUI_CALL name(int32_t, ExuiHostWindow, int32_t,   \
                                                   int32_t, int32_t, int32_t,          \
                                                   ExuiEventCallback, const ExuiBinding*) { \
    return nullptr;                                                                     \
  }
STUB_CREATE(CreateControl_WindowEx)
STUB_CREATE(CreateControl_PictureBoxEx)
STUB_CREATE(CreateControl_LabelEx)
#undef STUB_CREATE

EXPORTED int32_t EXUI_CALL ControlSetRect(ExuiControl, int32_t, int32_t, int32_t,
                                                        int32_t) {
  return EXUI_ERROR;
}

EXPORTED int32_t EXUI_CALL ControlSendMessage(ExuiControl, int32_t, int32_t, void*,
                                                            int32_t, int32_t) {
  return EXUI_ERROR;
}

EXPORTED int32_t EXUI_CALL ControlUpdateCache() { return EXUI_OK; }

}  // extern "C"
