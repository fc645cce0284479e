// An orthographic camera: what part of the world the screen shows, the
// background colour it clears to, and the conversions between screen pixels
// (origin bottom-left) and world points. A camera with a target texture draws
// into that texture instead of the screen; its pixels are then the target's.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RenderTexture;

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
  /// Where the camera draws: a render texture, or the screen when null. Scene code sets and
  /// clears it; the camera keeps the texture alive while it is set.
  std::shared_ptr<RenderTexture> targetTexture;

  /// The first enabled camera tagged "MainCamera".
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  /// The size of what the camera draws on: its target texture, else the screen.
  Vector2 surfaceSize() const;
  /// The viewport in pixels of what it draws on (origin bottom-left).
  Rect pixelRect() const;
  float pixelsPerUnit() const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  float aspect() const;
};

}  // namespace engine
