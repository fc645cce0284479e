/*
 * Lays out a row of spawn points from the camera's right edge and runs a routine that keeps
 * instantiating bubbles at them. Awake must come before Init, because it fills the template and
 * point lists that the routine's spawns index. SpawnObj places, sorts and counts each bubble. The
 * live count and the random source are class-wide, and BubbleSoundPlayer draws through the same
 * Range, so a replaced source serves both; the sorting order belongs to each instance.
 */
#include "app/dev/bubbletap/bubble_spawn_controller.h"

#include <cstdio>
#include <string>

#include "app/dev/bubbletap/bubble_tap_interactive.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/class_state.h"
#include "engine/core/random.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/renderer_2d.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

namespace {

// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation.
BubbleSpawnController::RandomRange& RandomSource() {
  static BubbleSpawnController::RandomRange source;
  return source;
}

// Where the right edge lies when there is no camera to ask: 16:9 at size 5.
constexpr float kFallbackRightEdge = 8.9f;

}  // namespace

std::mutex BubbleSpawnController::_syncBubbleCount;
int BubbleSpawnController::_nSpawnBubbleCount = 0;
// Emptying the source sends Range back to the engine's stream, so replaced draws don't outlast a
// reset.
const bool BubbleSpawnController::registered = engine::ClassState::Register([] {
  _nSpawnBubbleCount = 0;
  RandomSource() = nullptr;
});

void BubbleSpawnController::RegisterComponent() {
  engine::ComponentRegistry::Add<BubbleSpawnController>("BubbleSpawnController");
}

void BubbleSpawnController::Deserialize(engine::FieldReader& in) {
  in.Read("fRate", fRate);
  in.Read("fSpawnTime", fSpawnTime);
  in.Read("nExceptCount", nExceptCount);
}

int BubbleSpawnController::nSpawnBubbleCount() { return _nSpawnBubbleCount; }

void BubbleSpawnController::nSpawnBubbleCount(int value) {
  std::lock_guard<std::mutex> lock(_syncBubbleCount);
  _nSpawnBubbleCount = value;
}

void BubbleSpawnController::SetRandomSource(RandomRange source) { RandomSource() = std::move(source); }

int BubbleSpawnController::Range(int min, int max) {
  const RandomRange& source = RandomSource();
  return source ? source(min, max) : engine::Random::Stream("bubbletap").Range(min, max);
}

int BubbleSpawnController::ScreenXOffset(float rightEdgeX, int exceptCount) {
  // The cast drops the fraction before the margin comes off: 8.9 with a margin of 2 gives 6.
  return static_cast<int>(rightEdgeX) - exceptCount;
}

void BubbleSpawnController::Awake() {
  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  _soundList = QBResourceLoader::Load<Util::SoundList>(folder + "bubble_soundlist");
  lstSpawnRes.clear();
  for (int i = 1; i <= kTemplateCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "bubble_%02d", i);
    // A null result still takes its slot, which keeps index i - 1 matched to bubble number i;
    // SpawnObj refuses null entries.
    lstSpawnRes.push_back(QBResourceLoader::Load<engine::Template>(folder + name));
  }

  engine::Camera* camera = engine::Camera::main();
  float rightEdge = kFallbackRightEdge;
  if (camera) {
    const engine::Vector3 edge =
        camera->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()), 0, 0});
    rightEdge = edge.x;
    // A camera at z -10 gives 0, and one at z -15 gives -5, which puts the points at local z 5.
    nCameraPlaneDistance = static_cast<int>(camera->transform()->position().z) + 10;
  } else {
    engine::Log::Warning("[Exception] bubble tap: no main camera; spawn points for a 16:9 screen");
  }
  nScreenXOffset = ScreenXOffset(rightEdge, nExceptCount);
  // An offset of 6 gives 13 points, x from 6 down to -6; a negative offset gives none.
  nPointCount = 2 * nScreenXOffset + 1;

  lstSpawnPoint.clear();
  for (int i = 0; i < nPointCount; ++i) {
    engine::GameObject* point = engine::GameObject::Create("Point", transform());
    point->transform()->SetLocalPosition(
        {static_cast<float>(nScreenXOffset - i), -6.0f, static_cast<float>(-nCameraPlaneDistance)});
    lstSpawnPoint.emplace_back(point);
  }
}

void BubbleSpawnController::Init() {
  // Stopping first keeps two sweeps from running at once on this controller.
  StopSpawn();
  corSpawn = StartRoutine(CorSpawnObj(0, kTemplateCount), "CorSpawnObj");
}

void BubbleSpawnController::StopSpawn() {
  if (corSpawn) StopRoutine(corSpawn);
  corSpawn.reset();
}

engine::Routine BubbleSpawnController::CorSpawnObj(int startIndex, int endIndex) {
  const int count = static_cast<int>(lstSpawnRes.size());
  // These checks only log; the sweep still runs, and SpawnObj turns down any index outside the
  // list.
  if (startIndex < 0 || startIndex >= count) engine::Log::Warning("Out of range");
  if (endIndex < 0 || endIndex > count) engine::Log::Warning("Out of range");
  if (endIndex < startIndex) engine::Log::Warning("Disable range");

  const engine::Seconds step(0.2f);
  while (true) {
    for (int i = 0; i < nPointCount; ++i) {
      const int r = Range(1, 99);
      // With draws of 1 to 99, a rate of 1 spawns at every point, 0.25 on draws up to 25, and 0
      // never.
      if (fRate * 100.0f >= static_cast<float>(r)) SpawnObj(Range(startIndex, endIndex - 1), i);
      // Skipped points wait too, so 13 points take 2.6 s whatever the rate.
      co_await step;
    }
    co_await engine::Seconds(fSpawnTime);
  }
}

engine::GameObject* BubbleSpawnController::SpawnObj(int index, int rootIndex) {
  // The order is used up even if creation fails below. After order 1 the counter reaches 0 and
  // goes back to 100 on either way out.
  const int order = nLayerSortingOrder;
  --nLayerSortingOrder;
  // Both draws come before the validity check, so a failed spawn consumes them as well; a scripted
  // source has to allow for that.
  const int a = Range(1, 4);
  const int k = Range(0, 1);
  const float s = k == 0 ? 1.0f : -1.0f;

  engine::GameObject* created = nullptr;
  const bool known = index >= 0 && index < static_cast<int>(lstSpawnRes.size()) && lstSpawnRes[index];
  const bool placed = rootIndex >= 0 && rootIndex < static_cast<int>(lstSpawnPoint.size()) &&
                      lstSpawnPoint[rootIndex];
  if (known && placed) created = engine::Instantiate(lstSpawnRes[index], lstSpawnPoint[rootIndex]->transform());
  if (!created) {
    engine::Log::Warning(engine::Format("[Exception] bubble tap: no bubble {0} at point {1}", {std::to_string(index), std::to_string(rootIndex)}));
    if (nLayerSortingOrder <= 0) nLayerSortingOrder = nMaxSpriteSortingOrder;
    return nullptr;
  }

  // The remainder keeps the depth smaller than the plane distance: at distance 5, order 7 gives z
  // -2. Distance 0 is handled apart because it can't be a divisor.
  const float z = nCameraPlaneDistance == 0 ? static_cast<float>(-order)
                                            : static_cast<float>(-(order % nCameraPlaneDistance));
  // The sideways shift is 0.1 to 0.4 either way, never 0, so bubbles don't sit exactly on their
  // point.
  created->transform()->SetLocalPosition({static_cast<float>(a) * 0.1f * s, 0.0f, z});

  BubbleTapInteractive* bubble = created->GetComponent<BubbleTapInteractive>();
  if (bubble) {
    bubble->SetUtility(_soundList);
    bubble->InitObj(bubble->fMoveSpeed, index);
  }
  // Drawn even without a bubble component, which keeps the draw sequence the same; 0 to 30 maps to
  // speeds 1.0 to 4.0.
  const int e = Range(0, 30);
  if (bubble) bubble->fMoveSpeed = static_cast<float>(e) * 0.1f + 1.0f;

  engine::SortingGroup* group = created->GetComponent<engine::SortingGroup>();
  if (!group) group = created->AddComponent<engine::SortingGroup>();
  group->sortingOrder = order;

  // Reached only once a bubble exists, so failed spawns leave the live count alone.
  ++_nSpawnBubbleCount;
  if (nLayerSortingOrder <= 0) nLayerSortingOrder = nMaxSpriteSortingOrder;
  return created;
}

}  // namespace Quorbel::Dev
