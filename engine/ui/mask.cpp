/*
 * Loads the mask's setting for showing its own graphic.
 */
#include "engine/ui/mask.h"

#include "engine/data/field_reader.h"

namespace engine::ui {

void Mask::Deserialize(FieldReader& in) { in.Read("showMaskGraphic", showMaskGraphic); }

}  // namespace engine::ui
