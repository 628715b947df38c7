// A system DLL loaded at run time, by its full path in the system folder: a file of the
// same name beside the program (or in the current folder) is never taken instead.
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

}  // namespace winapi
