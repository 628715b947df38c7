/* The start of a module that links libgcc statically. libgcc's start-up code registers
   the module's unwind tables, first asking GetModuleHandleA whether the shared libgcc
   (libgcc_s_dw2-1.dll) is loaded so as to register them with that one. They belong with
   the unwinder linked into this module, whatever else the process has loaded: tables
   handed to another module's unwinder would leave every exception thrown here without a
   handler. And under Wine the question searches each folder of the DLL path, the system
   folder's hundreds of files twice: 2.5 ms at every start of every module, and again at
   its end. So this module's import of GetModuleHandleA is the function below, which
   answers that name at once and passes every other name on to the system. */
#include <windows.h>
#include <string.h>

static HMODULE WINAPI moduleHandle(LPCSTR name) {
  if (name && strcmp(name, "libgcc_s_dw2-1.dll") == 0) return NULL;
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetModuleHandleA");
  HMODULE(WINAPI * system)(LPCSTR) = NULL;
  memcpy(&system, &found, sizeof system);
  return system ? system(name) : NULL;
}

/* The import's slot, which the linker would otherwise take from kernel32's import
   library: an object's definition comes before any archive's. */
HMODULE(WINAPI* const importedModuleHandle)(LPCSTR) __asm__("__imp__GetModuleHandleA@4") =
    moduleHandle;
