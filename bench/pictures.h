// The window's two pictures for the benchmark: the real assets when they exist,
// otherwise drawn here in their likeness (same sizes, similar ink coverage).
#pragma once

#include "image.h"

exui::Image stickPicture();  // 500 x 500: a stick from the centre to the right edge, round knob
exui::Image fishPicture();   // 762 x 544: a white fish, black outline, soft shadow, margins
exui::Mask textMask(int32_t width, int32_t height);  // glyph-like coverage
