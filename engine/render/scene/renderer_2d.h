// The base of everything drawn in the world (sprites, world texts): it joins
// the render system's list while enabled and submits quads for each camera.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;
class RenderContext;
class Sprite;

class Renderer2D : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Deserialize(FieldReader& in) override;

  int sortingLayer = 0;  // drawn in increasing layer, then increasing order
  int sortingOrder = 0;

  /// Draws itself for a camera.
  virtual void Draw(RenderContext& context, const Camera& camera) = 0;
  /// The world-space box it covers (for presses by name, culling).
  virtual Rect bounds() const = 0;
  /// The sorting group's order above this renderer, or none.
  bool SortKey(int& groupLayer, int& groupOrder) const;

  static const std::vector<Renderer2D*>& All();
};

/// Renderers below an object with a sorting group sort as one: first by the
/// group's layer and order, then by their own inside the group.
class SortingGroup : public Component {
 public:
  const char* TypeName() const override { return "SortingGroup"; }
  void Deserialize(FieldReader& in) override;
  int sortingLayer = 0;
  int sortingOrder = 0;
};

}  // namespace engine
