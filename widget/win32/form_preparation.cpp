/*
 * Begins the picture and text work for the form's controls before they are created, and keeps each
 * result in a slot until take moves it out.
 */
#include "form_preparation.h"

#include <variant>

#include "form_layout.h"
#include "picture_resource.h"

namespace merit::win32 {

FormPreparation::FormPreparation(HINSTANCE instance, kit::Kit& kit, int32_t dpi) {
  for (const layout::FormItem& item : layout::kCreationOrder) {
    const auto* c = std::get_if<layout::ControlLayout>(&item);
    if (!c) continue;
    // The enum's value is the index, so every ControlName has to stay below kControls.
    kit::PreparedWork& work = work_[static_cast<size_t>(c->name)];
    const kit::LayoutRect rect = c->box;
    if (c->picture != layout::Picture::None) {
      const PictureBytes png = pictureResource(instance, c->picture);
      // A picture that cannot be found leaves its slot as it was, with no work begun.
      if (png.data) work = kit.preparePicture(png.data, png.size, rect, dpi);
    } else if (c->kind == exui::ControlKind::Label && c->transparency > 0) {
      // The labels share one font; the first frame draws only the visible one's text.
      const layout::LabelFont& font = layout::kLabelFont;
      work = kit.prepareText(c->text, font.face, font.size, font.style, dpi);
    }
  }
}

kit::PreparedWork FormPreparation::take(ControlName name) {
  return std::move(work_[static_cast<size_t>(name)]);
}

}  // namespace merit::win32
