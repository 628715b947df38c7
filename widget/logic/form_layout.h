// MeritWindow's form: every stored value in one place. The Win32 side creates the window,
// then walks kCreationOrder, and builds the popup from kMenuItems.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "device_scale.h"
#include "exui_abi.h"
#include "menu_model.h"
#include "merit_form.h"

namespace merit::layout {

inline constexpr std::u16string_view kFormName = u"MeritWindow";

// Outer size of the window at 96 dpi. Everything below is in 96-dpi units too.
inline constexpr int32_t kWindowWidth = 352;
inline constexpr int32_t kWindowHeight = 264;

// Centred on the primary screen, halved with truncation toward zero, so a screen narrower
// than the window gives a negative left.
int32_t centredLeft(int32_t screenWidth);
int32_t centredTop(int32_t screenHeight);
int32_t centredLeft(int32_t screenWidth, int32_t windowWidth);
int32_t centredTop(int32_t screenHeight, int32_t windowHeight);

struct Extent {
  int32_t width = 0, height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};
// The client area in layout units: the stored outer size less the frame at 96 dpi.
Extent clientArea(Extent frameAt96);
// The client area at a scale, in device pixels: scaled like the controls, so they fit it
// as they fit at 96 dpi. The frame drawn at that scale goes around it.
Extent scaledClientArea(const kit::DeviceScale& scale, Extent client);

using exui::ControlKind;
enum class Picture { None, Fish, Stick };

struct LabelFont {
  std::u16string_view face;
  int32_t size;
  uint32_t style;   // EXUI_FONT_* bits; 0 is regular
  uint32_t colour;  // alpha-red-green-blue
};
inline constexpr LabelFont kLabelFont{u"微软雅黑", 14, 0, 0xFE000000u};

// Beside the program, after its directory: what every knock plays.
inline constexpr std::u16string_view kKnockSoundFile = u"\\木鱼.mp3";

inline constexpr std::u16string_view kPlusOneText = u"功德 +1";
inline constexpr std::u16string_view kCounterText = u"今日功德：";

struct ControlLayout {
  ControlName name;
  std::u16string_view formName;
  ControlKind kind;
  kit::LayoutRect box;  // in the client area, in 96-dpi units
  Picture picture;
  int32_t angle;
  int32_t transparency;
  std::u16string_view text;  // labels only
  // Only the fish is handled; the stick's and labels' boxes overlap it and must let its
  // presses through.
  bool takesPointer;
};

struct TimerLayout {
  TimerName name;
  std::u16string_view formName;
  int32_t period;  // above 0: runs from creation
};

using FormItem = std::variant<ControlLayout, TimerLayout>;

// Where "功德 +1" starts each knock's rise from.
inline constexpr kit::LayoutRect kPlusOneBox{168, 72, 80, 24};
inline constexpr kit::LayoutPoint kPlusOneStart{kPlusOneBox.left, kPlusOneBox.top};

inline constexpr std::array<FormItem, 8> kCreationOrder{
    ControlLayout{ControlName::WindowSkin, u"窗口EX1", ControlKind::Window, {8, 8, 24, 24},
                  Picture::None, 0, 255, {}, true},
    ControlLayout{ControlName::Fish, u"图片框_木鱼", ControlKind::PictureBox,
                  {153, 85, 104, 96}, Picture::Fish, 0, 255, {}, true},
    ControlLayout{ControlName::Stick, u"图片框_棍子", ControlKind::PictureBox,
                  {16, 24, 200, 200}, Picture::Stick, -20, 255, {}, false},
    ControlLayout{ControlName::PlusOne, u"标签_功德加一", ControlKind::Label,
                  kPlusOneBox, Picture::None, 0, 0, kPlusOneText, false},
    TimerLayout{TimerName::Float, u"时钟_功能加一", 5},
    ControlLayout{ControlName::Counter, u"标签_今日功德", ControlKind::Label,
                  {112, 168, 192, 24}, Picture::None, 0, 255, kCounterText, false},
    TimerLayout{TimerName::Swing, u"时钟_敲击动画", 5},
    TimerLayout{TimerName::AutoMerit, u"时钟_自动功德", 0},
};

// The popup menu 菜单: a hidden top entry whose items are the popup.
inline constexpr int32_t kMenuCommand = 20000;
inline constexpr int32_t kAutoMeritCommand = 20001;
inline constexpr int32_t kExitCommand = 20002;
inline constexpr std::u16string_view kMenuName = u"菜单";

inline constexpr std::array<kit::MenuItem, 3> kMenuItems{
    kit::MenuItem{kMenuCommand, kMenuName, 0, false, true, false},
    kit::MenuItem{kAutoMeritCommand, u"自动功德", 1, true, true, false},
    kit::MenuItem{kExitCommand, u"退出", 1, true, true, false},
};

}  // namespace merit::layout
