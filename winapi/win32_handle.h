// Small owners for Win32 handles, shared by the engine and the program: each handle is
// released exactly once, by the function that matches how it was obtained.
#pragma once

#include <windows.h>

#include <utility>

namespace winapi {

template <typename Handle, auto Release>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : handle_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Invalid; }
  Handle release() { return std::exchange(handle_, Invalid); }
  void reset(Handle h = Invalid) {
    Handle old = std::exchange(handle_, h);
    if (old != Invalid) Release(old);
  }

 private:
  static constexpr Handle Invalid{};
  Handle handle_ = Invalid;
};

inline void destroyWindow(HWND h) { ::DestroyWindow(h); }
inline void deleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void deleteDc(HDC h) { ::DeleteDC(h); }
inline void destroyMenu(HMENU h) { ::DestroyMenu(h); }
inline void destroyIcon(HICON h) { ::DestroyIcon(h); }
inline void freeLibrary(HMODULE h) { ::FreeLibrary(h); }
inline void closeHandle(HANDLE h) { ::CloseHandle(h); }

using UniqueWindow = UniqueHandle<HWND, destroyWindow>;
using UniqueBitmap = UniqueHandle<HBITMAP, deleteGdiObject>;
using UniqueFont = UniqueHandle<HFONT, deleteGdiObject>;
using UniqueMemoryDc = UniqueHandle<HDC, deleteDc>;
using UniqueMenu = UniqueHandle<HMENU, destroyMenu>;
using UniqueIcon = UniqueHandle<HICON, destroyIcon>;
using UniqueModule = UniqueHandle<HMODULE, freeLibrary>;
// Files, events, threads: whatever CloseHandle releases. CreateFileW fails with
// INVALID_HANDLE_VALUE: pass its result through fileHandle().
using UniqueKernelHandle = UniqueHandle<HANDLE, closeHandle>;
inline HANDLE fileHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }

// A device context borrowed from a window with GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The device context of one WM_PAINT, from BeginPaint, ended with EndPaint however the
// painting ends.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() { ::EndPaint(window_, &paint_); }
  HDC get() const { return dc_; }
  // The area to paint, in client coordinates.
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects an object into a DC for one scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { ::SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace winapi
