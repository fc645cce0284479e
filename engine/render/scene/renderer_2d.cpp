#include "engine/render/scene/renderer_2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/data/field_reader.h"

namespace engine {
namespace {
std::vector<Renderer2D*>& Renderers() {
  static std::vector<Renderer2D*> renderers;
  return renderers;
}
}  // namespace

void Renderer2D::OnEnable() {
  if (std::find(Renderers().begin(), Renderers().end(), this) == Renderers().end()) Renderers().push_back(this);
}

void Renderer2D::OnDisable() { std::erase(Renderers(), this); }

void Renderer2D::Deserialize(FieldReader& in) {
  in.Read("sortingLayer", sortingLayer);
  in.Read("sortingOrder", sortingOrder);
}

const std::vector<Renderer2D*>& Renderer2D::All() { return Renderers(); }

bool Renderer2D::SortKey(int& groupLayer, int& groupOrder) const {
  if (auto* group = GetComponentInParent<SortingGroup>(); group && group->enabled()) {
    groupLayer = group->sortingLayer;
    groupOrder = group->sortingOrder;
    return true;
  }
  return false;
}

void SortingGroup::Deserialize(FieldReader& in) {
  in.Read("sortingLayer", sortingLayer);
  in.Read("sortingOrder", sortingOrder);
}

}  // namespace engine
