// An orthographic camera: what part of the world the screen shows, the
// background colour it clears to, and the conversions between screen pixels
// (origin bottom-left) and world points.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera : public Component {
 public:
  const char* TypeName() const override { return "Camera"; }
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;

  float orthographicSize = 5.0f;  // half the view's height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0;               // cameras draw in increasing depth
  int cullingMask = -1;          // layers it draws (bit per layer)
  Rect rect{0, 0, 1, 1};         // viewport, normalised

  /// The first enabled camera tagged "MainCamera".
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  /// The viewport in screen pixels (origin bottom-left).
  Rect pixelRect() const;
  float pixelsPerUnit() const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  float aspect() const;
};

}  // namespace engine
