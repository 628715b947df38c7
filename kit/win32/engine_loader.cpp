/*
 * Finds the engine DLL and fills an EngineApi with its exports. loadEngine tries the candidate
 * paths in order through tryLoad, which loads a module and hands its ownership to bindEngine; a
 * failure at either step moves the search on to the next place. The first engine that binds is
 * told the kit's version and returned together with its module, which has to stay loaded while the
 * function pointers are in use.
 */
#include <windows.h>

#include <array>
#include <string>

#include "engine_api.h"
#include "ini_path.h"
#include "wide_text.h"

namespace kit {
namespace {

template <typename Fn>
bool bind(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return fn != nullptr;
}

std::optional<EngineApi> tryLoad(const std::wstring& path) {
  // An empty path stands for a place that is not known: no program directory, or an ini file that
  // gave nothing.
  if (path.empty()) return std::nullopt;
  winapi::UniqueModule module(LoadLibraryW(path.c_str()));
  if (!module) return std::nullopt;
  return bindEngine(std::move(module));
}

}  // namespace

std::optional<EngineApi> bindEngine(winapi::UniqueModule module) {
  EngineApi api;
  HMODULE m = module.get();
  bool ok = bind(m, "CallInternalFunction_Ex", api.callInternalFunction) &&
            bind(m, "CreateControl_WindowEx", api.createWindow) &&
            bind(m, "CreateControl_PictureBoxEx", api.createPictureBox) &&
            bind(m, "CreateControl_LabelEx", api.createLabel) &&
            bind(m, "ControlSetRect", api.setRect) &&
            bind(m, "ControlSendMessage", api.sendMessage) &&
            bind(m, "ControlUpdateCache", api.updateCache) &&
            bind(m, "ControlDestroy", api.destroy) &&
            bind(m, "ControlHitTest", api.hitTest) &&
            bind(m, "ControlGetDrawnRect", api.drawnRect);
  if (!ok) return std::nullopt;
  if (!(bind(m, "PrepareControl_PictureBoxEx", api.preparePicture) &&
        bind(m, "PrepareControl_LabelEx", api.prepareText) &&
        bind(m, "DropPrepared", api.dropPrepared))) {
    // The chain stops at the first missing name, so pointers bound before it are cleared too,
    // which keeps the set all or none.
    api.preparePicture = nullptr;
    api.prepareText = nullptr;
    api.dropPrepared = nullptr;
  }
  api.module = std::move(module);
  return api;
}

std::optional<EngineApi> loadEngine(const std::u16string& programDirectory) {
  // An unknown directory names no place of its own (not "\\ExuiKrnln.dll" in the root).
  const std::wstring dir = winapi::toWide(programDirectory);
  const std::array<std::wstring, 4> places = {
      dir.empty() ? std::wstring() : dir + L"\\ExuiKrnln.dll",
      dir.empty() ? std::wstring() : dir + L"\\lib\\ExuiKrnln\\ExuiKrnln.dll",
      L"ExuiKrnln.dll",
      L"lib\\ExuiKrnln\\ExuiKrnln.dll",
  };
  std::optional<EngineApi> api;
  for (const auto& place : places) {
    if ((api = tryLoad(place))) break;
  }
  // The ini files are read only when no earlier place gave an engine, and D: only when C: gave
  // none either.
  if (!api) api = tryLoad(readIniPath(L"C:\\ExuiKrnln.ini"));
  if (!api) api = tryLoad(readIniPath(L"D:\\ExuiKrnln.ini"));
  if (api) {
    api->callInternalFunction(EXUI_FN_SET_KIT_VERSION, api->module.get(), 0, 0,
                              EXUI_KIT_VERSION);
  }
  return api;
}

}  // namespace kit
