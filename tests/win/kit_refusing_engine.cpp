// An engine with every export that refuses to make picture boxes (as the real one does
// with a picture it cannot decode or scale) and makes inert windows and labels: the
// program must say that its fish is missing instead of running without it.
#include <cstdint>

#include "exui_abi.h"

#define EXPORTED __attribute__((dllexport))

namespace {
int controls[64];
int made = 0;
ExuiControl next() { return &controls[made++ % 64]; }
}  // namespace

extern "C" {

EXPORTED int32_t EXUI_CALL CallInternalFunction_Ex(int32_t, void*, int32_t, int32_t, int32_t) {
  return 0;
}

EXPORTED ExuiControl EXUI_CALL CreateControl_WindowEx(int32_t, ExuiHostWindow, int32_t, int32_t,
                                                      int32_t, int32_t, ExuiEventCallback,
                                                      const ExuiBinding*) {
  return next();
}

EXPORTED ExuiControl EXUI_CALL CreateControl_PictureBoxEx(int32_t, ExuiHostWindow, int32_t,
                                                          int32_t, int32_t, int32_t,
                                                          ExuiEventCallback,
                                                          const ExuiBinding*) {
  return nullptr;
}

EXPORTED ExuiControl EXUI_CALL CreateControl_LabelEx(int32_t, ExuiHostWindow, int32_t, int32_t,
                                                     int32_t, int32_t, ExuiEventCallback,
                                                     const ExuiBinding*) {
  return next();
}

EXPORTED int32_t EXUI_CALL ControlSetRect(ExuiControl, int32_t, int32_t, int32_t, int32_t) {
  return EXUI_OK;
}

EXPORTED int32_t EXUI_CALL ControlSendMessage(ExuiControl, int32_t, int32_t, void*, int32_t,
                                              int32_t) {
  return EXUI_ERROR;
}

EXPORTED int32_t EXUI_CALL ControlUpdateCache() { return EXUI_OK; }

EXPORTED int32_t EXUI_CALL ControlDestroy(ExuiControl) { return EXUI_OK; }

EXPORTED int32_t EXUI_CALL ControlHitTest(ExuiHostWindow, int32_t, int32_t, ExuiControl* hit) {
  *hit = nullptr;
  return EXUI_OK;
}

EXPORTED int32_t EXUI_CALL ControlGetDrawnRect(ExuiControl, ExuiRect* rect) {
  *rect = ExuiRect{};
  return EXUI_OK;
}

}  // extern "C"
