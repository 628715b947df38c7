// The binary interface between the program and the skinned-control engine ExuiKrnln.dll.
// Shared by the engine (which exports these functions) and the program's kit boundary
// (which loads them by name). Plain C types only, so both sides agree on the layout.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define EXUI_CALL __stdcall
#else
#define EXUI_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* ExuiControl;
typedef void* ExuiHostWindow;  // HWND of the window that hosts the controls
// Start-up work the engine began ahead for one control (see PrepareControl_PictureBoxEx).
typedef void* ExuiPrepared;

// Result of the engine's functions: nonzero for success.
enum { EXUI_ERROR = 0, EXUI_OK = 1 };

// ControlSendMessage: write or read a property; the index is the property number minus 8.
enum { EXUI_MSG_SET_PROPERTY = 10241, EXUI_MSG_GET_PROPERTY = 10242 };
enum {
  EXUI_PROP_TRANSPARENCY = 10 - 8,  // int32_t, 0 invisible .. 255 opaque; any control
  EXUI_PROP_TITLE = 20 - 8,         // const char* (code page 936), LabelEx only
  EXUI_PROP_ANGLE = 22 - 8,         // int32_t degrees, clockwise on screen; PictureBoxEx only
};
// The value pointer of a property message points at the value: an int32_t for the numbers,
// a `const char*` for the title. A written title is copied; a read title stays owned by the
// engine and valid until the title is next written.

// Event codes the engine reports: base + event number. WindowEx uses its own base.
enum { EXUI_EVENT_BASE = 660, EXUI_EVENT_BASE_WINDOW = 649, EXUI_EVENT_DROPPED_FROM = 700 };
enum {
  EXUI_EVENT_CLICK = 0,
  EXUI_EVENT_RIGHT_BUTTON = 1,
  EXUI_EVENT_LEFT_DOWN = 2,
  EXUI_EVENT_LEFT_UP = 4,
  EXUI_EVENT_POINTER_MOVED = 8,
  EXUI_EVENT_POINTER_STATE = 9,  // a1: 1 while the control has the pointer, 0 once it lost it
};

// Called on the GUI thread; the result goes back to the engine (0 by default).
typedef int32_t(EXUI_CALL* ExuiEventCallback)(ExuiControl control, int32_t code, int32_t a1,
                                               int32_t a2, int32_t a3, int32_t a4);

// Font style bits.
enum { EXUI_FONT_BOLD = 1, EXUI_FONT_ITALIC = 2, EXUI_FONT_UNDERLINE = 4, EXUI_FONT_STRIKEOUT = 8 };

// The stored settings of one control, read by the engine at creation. Every pointer is
// only borrowed for the creation call: the engine copies what it keeps.
typedef struct ExuiBinding {
  uint32_t size;              // sizeof(ExuiBinding), so the layout can grow
  const uint16_t* name;       // the control's name in its form, UTF-16, NUL-terminated
  const uint16_t* form;       // the form's name, UTF-16, NUL-terminated
  const uint8_t* picture;     // PNG bytes (PictureBoxEx), or null
  uint32_t pictureSize;
  int32_t angle;              // degrees (PictureBoxEx)
  int32_t transparency;       // 0..255
  const uint16_t* text;       // UTF-16, NUL-terminated (LabelEx), or null
  const uint16_t* fontFace;   // UTF-16 face name (LabelEx), or null for the system's
  int32_t fontSize;           // points
  uint32_t fontStyle;         // EXUI_FONT_* bits
  uint32_t textColor;         // alpha-red-green-blue
  int32_t takesPointer;       // nonzero: the control receives pointer input
  ExuiPrepared prepared;      // work begun ahead for this control, or null (see below)
} ExuiBinding;

// Start-up work begun before the host window exists, piece after piece on a thread of the
// engine's own, so that it overlaps the platform's work of bringing the window up. The
// creation whose binding names it takes it, whether the creation succeeds or not, and
// waits for it if it is not done (doing it itself if it has not begun); the control is
// then made and drawn exactly as without it (work that does not fit the creation, a box of
// another size say, is done again there). Work that no creation takes is let go with
// DropPrepared, which drops it if it has not begun and waits for it otherwise.
// PrepareControl_PictureBoxEx(png, size, width, height): copies the PNG, then decodes it
// and fits it into a box of width x height device pixels.
typedef ExuiPrepared(EXUI_CALL* ExuiPreparePictureFn)(const uint8_t* png, uint32_t pngSize,
                                                      int32_t width, int32_t height);
// PrepareControl_LabelEx(text, fontFace, fontSize, fontStyle, dpi): warms up the labels'
// font: chooses the face that draws text, creates the font at dpi and measures the text.
typedef ExuiPrepared(EXUI_CALL* ExuiPrepareTextFn)(const uint16_t* text,
                                                   const uint16_t* fontFace, int32_t fontSize,
                                                   uint32_t fontStyle, int32_t dpi);
typedef int32_t(EXUI_CALL* ExuiDropPreparedFn)(ExuiPrepared work);

// CallInternalFunction_Ex(2008, engine module, 0, 0, version) records the kit's version.
enum { EXUI_FN_SET_KIT_VERSION = 2008, EXUI_KIT_VERSION = 20220526 };

typedef int32_t(EXUI_CALL* ExuiCallInternalFunctionFn)(int32_t function, void* engine,
                                                        int32_t a1, int32_t a2, int32_t a3);
typedef ExuiControl(EXUI_CALL* ExuiCreateControlFn)(int32_t reserved, ExuiHostWindow host,
                                                     int32_t left, int32_t top, int32_t width,
                                                     int32_t height, ExuiEventCallback callback,
                                                     const ExuiBinding* binding);
typedef int32_t(EXUI_CALL* ExuiControlSetRectFn)(ExuiControl control, int32_t x, int32_t y,
                                                  int32_t width, int32_t height);
typedef int32_t(EXUI_CALL* ExuiControlSendMessageFn)(ExuiControl control, int32_t message,
                                                      int32_t index, void* value, int32_t a,
                                                      int32_t b);
typedef int32_t(EXUI_CALL* ExuiControlUpdateCacheFn)(void);

// A rectangle in a host window's client pixels.
typedef struct ExuiRect {
  int32_t left, top, width, height;
} ExuiRect;
// ControlHitTest(host, x, y, hit): the control that a press at client pixel (x, y) of the
// host goes to, by the engine's own hit test (the topmost control that takes the pointer
// and shows a pixel there), or null for none.
typedef int32_t(EXUI_CALL* ExuiControlHitTestFn)(ExuiHostWindow host, int32_t x, int32_t y,
                                                  ExuiControl* hit);
// ControlGetDrawnRect(control, rect): the bounds of what the control draws now: a picture's
// ink as drawn (turned, cut to its box), a label's or window's box; all zero while it is
// invisible.
typedef int32_t(EXUI_CALL* ExuiControlGetDrawnRectFn)(ExuiControl control, ExuiRect* rect);
typedef int32_t(EXUI_CALL* ExuiControlDestroyFn)(ExuiControl control);

#ifdef __cplusplus
}

namespace exui {
// The three kinds of control, one creation export each. The program's form, its kit
// boundary and the engine's scene all use this one type.
enum class ControlKind { Window, PictureBox, Label };
}  // namespace exui
#endif
