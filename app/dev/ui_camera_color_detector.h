// Sets the background colour of the camera on its object from the scene's
// colour marker: the object tagged "BGColorCode", whose name is the colour
// as an HTML code without the "#" ("7FD4FF"). The colour of a scene's
// background is thus data of the scene.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Quorbel::Dev {

class UICameraColorDetector : public engine::Component {
 public:
  const char* TypeName() const override { return "UICameraColorDetector"; }

  /// Colours this object's camera from the marker. Without a marker the main
  /// camera turns black; a marker name that is no colour code gives black too.
  void DecteCameraColor();

  /// The colour of a marker name ("7FD4FF", "7FD4FF80"); black when it is not
  /// six or eight hexadecimal digits.
  static engine::Color ColorOfCode(std::string_view name, bool* valid = nullptr);
};

}  // namespace Quorbel::Dev
