// Lines up the children of a scroll view's content in a row and sizes the
// content to them. Nothing calls it at run time; it arranges a list once
// when a template is laid out by hand.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class CustomLayoutGroup : public engine::Component {
 public:
  static constexpr float fMaxResolutionWidth = 1387.0f;

  const char* TypeName() const override { return "CustomLayoutGroup"; }
  static void RegisterComponent();
  /// Template fields "fSpacing", "fViewRange", "firstPosX".
  void Deserialize(engine::FieldReader& in) override;

  /// Places child i at firstPosX + (fBaseSpacing + |fSpacing|) * i, then sizes the content.
  void ReArrangementObjs();

  float fSpacing = 0;
  float fViewRange = 0.5f;
  float fBaseSpacing = 0;
  float firstPosX = 43;
  std::vector<engine::Ref<engine::GameObject>> lstObjs;

 private:
  void SettingObjList();
  void ReSizeScrollView();
};

}  // namespace Quorbel::Dev
