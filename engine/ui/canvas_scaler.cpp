/*
 * Works out how many screen pixels a canvas unit takes and registers itself with the canvas on the
 * same object, which it updates at once when enabled.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/data/field_reader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void CanvasScaler::Deserialize(FieldReader& in) {
  ReadEnumName(in, "uiScaleMode", uiScaleMode, {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"});
  in.Read("scaleFactor", scaleFactor);
  in.Read("referenceResolution", referenceResolution);
  ReadEnumName(in, "screenMatchMode", screenMatchMode, {"MatchWidthOrHeight", "Expand", "Shrink"});
  in.Read("matchWidthOrHeight", matchWidthOrHeight);
  in.Read("referencePixelsPerUnit", referencePixelsPerUnit);
  in.Read("fallbackScreenDPI", fallbackScreenDPI);
  in.Read("defaultSpriteDPI", defaultSpriteDPI);
}

void CanvasScaler::OnEnable() {
  if (auto* canvas = GetComponent<Canvas>()) {
    canvas->scaler_ = this;
    canvas->UpdateRootTransform();
  }
}

void CanvasScaler::OnDisable() {
  // A scaler that is not the registered one leaves the canvas alone.
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->scaler_ == this) {
    canvas->scaler_ = nullptr;
    canvas->SetScaleFactor(1);
  }
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return std::max(scaleFactor, 1e-4f);
    case ScaleMode::ConstantPhysicalSize: {
      float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
      // A screen of 192 DPI with sprites made for 96 gives 2; the inner limit prevents a division
      // by zero.
      return std::max(dpi / std::max(defaultSpriteDPI, 1.0f), 1e-4f);
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // Without this, the divisions and logarithms below could meet zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float wr = screen.x / referenceResolution.x;
  float hr = screen.y / referenceResolution.y;
  float s = 1;
  switch (screenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Blending in log space makes half-way mean the same ratio in both directions.
      float m = Mathf::Clamp01(matchWidthOrHeight);
      // At 3120 x 720 against 1560 x 720 the ratios are 2 and 1; a match of 0.5 gives 2 to the
      // power 0.5, about 1.41.
      s = std::pow(2.0f, Mathf::LerpUnclamped(std::log2(wr), std::log2(hr), m));
      break;
    }
    case ScreenMatchMode::Expand:
      // In the same case Expand takes 1 for a canvas of 3120 x 720, and Shrink takes 2 for 1560 x
      // 360.
      s = std::min(wr, hr);
      break;
    case ScreenMatchMode::Shrink:
      s = std::max(wr, hr);
      break;
  }
  return std::max(s, 1e-4f);
}

}  // namespace engine::ui
