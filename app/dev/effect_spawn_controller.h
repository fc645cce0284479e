// Short visual effects (sparkles, stars) at a world position: the common
// effect templates an activity names are preloaded at creation, and each
// spawned effect is removed once its animation has played one pass.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class EffectSpawnController : public engine::Component {
 public:
  const char* TypeName() const override { return "EffectSpawnController"; }
  /// Template field: "lstEffectIndex" (effect numbers).
  void Deserialize(engine::FieldReader& in) override;
  /// Registers the type with the component registry (once per program).
  static void RegisterComponent();
  /// Preloads "_common/prefabs/fx_NN" for each number of lstEffectIndex.
  void Awake() override;

  /// Spawns lstEffect[index] (a position in the preloaded list, not an effect
  /// number) at pos as a child of this object.
  void ShowEffect(engine::Vector3 pos, int index);

  /// The resource path of common effect number k: "fx_" and k in two digits.
  static std::string EffectPath(int k);

  /// The numbers of the common effects to preload.
  std::vector<int> lstEffectIndex;
  /// The preloaded templates in the order of lstEffectIndex; none where one did not load.
  std::vector<std::shared_ptr<engine::Template>> lstEffect;

 private:
  engine::Routine CorRemoveEffect(engine::Ref<engine::GameObject> effect);
};

}  // namespace Quorbel::Dev
