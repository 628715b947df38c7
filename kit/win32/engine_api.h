// The engine's exports, bound by name once at start.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "exui_abi.h"
#include "win32_handle.h"

namespace kit {

struct EngineApi {
  winapi::UniqueModule module;
  ExuiCallInternalFunctionFn callInternalFunction = nullptr;
  ExuiCreateControlFn createWindow = nullptr;
  ExuiCreateControlFn createPictureBox = nullptr;
  ExuiCreateControlFn createLabel = nullptr;
  ExuiControlSetRectFn setRect = nullptr;
  ExuiControlSendMessageFn sendMessage = nullptr;
  ExuiControlUpdateCacheFn updateCache = nullptr;
  ExuiControlDestroyFn destroy = nullptr;
  ExuiControlHitTestFn hitTest = nullptr;
  ExuiControlGetDrawnRectFn drawnRect = nullptr;
  // Work begun ahead of the window; an engine without these does all of it at creation.
  ExuiPreparePictureFn preparePicture = nullptr;
  ExuiPrepareTextFn prepareText = nullptr;
  ExuiDropPreparedFn dropPrepared = nullptr;
};

// Binds every export of a loaded module; nothing when one is missing (the work begun
// ahead is optional: all three, or none).
std::optional<EngineApi> bindEngine(winapi::UniqueModule module);

// Loads the engine from the first place that has it: the program directory, its
// lib\ExuiKrnln folder, the system search for both, then the path held in C:\ExuiKrnln.ini
// or D:\ExuiKrnln.ini. Then tells the engine the kit's version.
std::optional<EngineApi> loadEngine(const std::u16string& programDirectory);

}  // namespace kit
