// Bubble tap's spawner: a row of spawn points one world unit apart below the
// play field, from the screen's right edge (less a margin) to the mirrored
// left, and a routine that sweeps them right to left, putting a bubble at a
// point every 0.2 s and pausing a second after each sweep.
//
// Newer bubbles draw behind older ones: each gets a sorting group whose order
// steps down from 100 to 1 and starts again at 100.
#pragma once

#include <functional>

#include <memory>
#include <mutex>
#include <vector>

#include "app/dev/scene_find.h"
#include "app/util/sound_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class BubbleSpawnController : public engine::Component {
 public:
  /// The highest sorting order a bubble gets.
  static constexpr int nMaxSpriteSortingOrder = 100;
  /// Bubble templates "bubble_01" ... "bubble_08".
  static constexpr int kTemplateCount = 8;

  const char* TypeName() const override { return "BubbleSpawnController"; }
  /// Template fields: "fRate", "fSpawnTime", "nExceptCount".
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();

  /// Loads the sound list and the bubble templates, lays out the spawn points.
  void Awake() override;

  /// Stops a running sweep and starts a new one over every template.
  void Init();
  void StopSpawn();
  /// Sweeps the points until stopped; templates are drawn from [startIndex, endIndex).
  engine::Routine CorSpawnObj(int startIndex, int endIndex);
  /// One bubble of template `index` at spawn point `rootIndex`.
  engine::GameObject* SpawnObj(int index, int rootIndex);
  /// True while bubbles remain (the live count is above 0).
  bool IsEmptySpawnObj() const { return nSpawnBubbleCount() > 0; }

  /// Live bubbles, class-wide.
  static int nSpawnBubbleCount();
  static void nSpawnBubbleCount(int value);

  /// Integer draws from min to max, both included, from the random stream
  /// "bubbletap". Tests replace the source to fix the draws; an empty one goes back
  /// to the stream.
  using RandomRange = std::function<int(int min, int max)>;
  static void SetRandomSource(RandomRange source);
  static int Range(int min, int max);

  /// Where the spawn points go for a screen whose right edge is at world x
  /// `rightEdgeX`: the first point's x (the points run to -offset).
  static int ScreenXOffset(float rightEdgeX, int exceptCount);

  int nLayerSortingOrder = nMaxSpriteSortingOrder;
  int nCameraPlaneDistance = 0;
  float fRate = 1.0f;
  float fSpawnTime = 1.0f;
  std::shared_ptr<Util::SoundList> _soundList;
  std::vector<engine::Ref<engine::GameObject>> lstSpawnPoint;
  std::vector<std::shared_ptr<engine::Template>> lstSpawnRes;
  int nScreenXOffset = 0;
  int nPointCount = 0;
  int nExceptCount = 2;
  engine::RoutineHandle corSpawn;

 private:
  static std::mutex _syncBubbleCount;
  static int _nSpawnBubbleCount;
  static const bool registered;
};

}  // namespace Quorbel::Dev
