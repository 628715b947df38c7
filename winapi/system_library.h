// System DLLs from the system folder alone: one loaded at run time by its full path there,
// and every DLL loaded by name once the search is kept to that folder. A file of the same
// name beside the program (a downloads folder), in the current folder or on PATH is never
// taken instead.
#pragma once

#include <windows.h>

#include <string>

#include "win32_handle.h"

namespace winapi {

inline UniqueModule loadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return UniqueModule(LoadLibraryW(path.c_str()));
}

// Binds `fn` to the module's export `name`; false when it has none.
template <typename Fn>
bool bindFunction(HMODULE module, const char* name, Fn& fn) {
  fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
              : nullptr;
  return fn != nullptr;
}

// From here on every DLL loaded by name comes from the system folder only: those loaded on
// their first call (winmm.dll, msacm32.dll, which mingw's delay-load helper asks for by
// name alone) and those that any loaded DLL imports in turn. Called once the engine is
// loaded, the one DLL looked for in the program's own places. False where Windows cannot
// (Windows 7 without update KB2533623): there the search stays the system's own.
inline bool keepDllSearchToSystemFolder() {
  // Looked up rather than imported, so that such a Windows 7 still starts the program.
  BOOL(WINAPI * setDefaultDllDirectories)(DWORD) = nullptr;
  return bindFunction(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories",
                      setDefaultDllDirectories) &&
         setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

}  // namespace winapi
