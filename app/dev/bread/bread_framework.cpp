/*
 * Runs a play-through of bread catch as a chain of routines: tutorial, play loop, ending. The play
 * loop owns the drain and starts the spawner beside it; the two share only isRunGame and the fall
 * factor, and the loop ends the spawner by clearing the flag. Catches reach the loop through the
 * static gauge, which the character writes and the loop reads again at each check. The same gauge
 * value later picks the ending. Scene objects and templates are looked up once at creation and may
 * be absent, so users of them test for null first.
 */
#include "app/dev/bread/bread_framework.h"

#include <cmath>
#include <string>

#include "app/dev/bread/bread_find.h"
#include "app/dev/bread/bread_interactive.h"
#include "app/dev/bread/bread_player_interactive.h"
#include "app/dev/bread/bread_preview.h"
#include "app/dev/bread/bread_sound_index.h"
#include "app/dev/bread/ui_bread.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/anim/animator.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/ui/slider.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

namespace {

// A function-local static is built on first use, so the source exists whichever static initializer
// or caller asks for it first.
BreadFramework::RandomRange& RandomSource() {
  static BreadFramework::RandomRange source;
  return source;
}


// Bread templates in pick order: a uniform pick gives normal 3/6, special 2/6, minus 1/6.
constexpr const char* kBreadTemplates[] = {"normal", "normal", "normal", "special", "special", "minus"};

}  // namespace

std::mutex BreadFramework::_syncBreadGae;
float BreadFramework::_fBreadGage = 0;
// The gauge and the draw source are static and outlive any one controller, so a reset is
// registered for both.
const bool BreadFramework::registered = engine::ClassState::Register([] {
  _fBreadGage = 0;
  RandomSource() = nullptr;
});

void BreadFramework::RegisterComponent() { engine::ComponentRegistry::Add<BreadFramework>("BreadFramework"); }

void BreadFramework::fBreadGage(float value) {
  std::lock_guard<std::mutex> lock(_syncBreadGae);
  _fBreadGage = value;
  // Without an overlay only the number is stored. With one, 60 puts the slider at 60 / 120 = 0.5.
  if (engine::ui::Slider* slider = UIBread::gageSlider.get()) slider->SetValue(value / fStartGage);
}

void BreadFramework::SetRandomSource(RandomRange source) { RandomSource() = std::move(source); }

int BreadFramework::Range(int min, int max) {
  const RandomRange& source = RandomSource();
  return source ? source(min, max) : engine::Random::Stream("bread").Range(min, max);
}

void BreadFramework::Awake() {
  TideletBaseFramework::Awake();
  nMaxTouchCount = 1;

  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  // Every result is kept, even an empty one, so that the index still matches the pick order;
  // SpawnBread skips an empty slot.
  for (const char* name : kBreadTemplates) lstBread.push_back(QBResourceLoader::Load<engine::Template>(folder + name));

  spawnBreadRoot = Bread::FindInScene("BreadSpawn");
  turtorialRoot = Bread::FindInScene("TutorialRoot");
  if (engine::GameObject* root = engine::GameObject::Find("Player"))
    player = root->GetComponent<BreadPlayerInteractive>();
  if (!player) player = gameObject()->GetComponentInChildren<BreadPlayerInteractive>(true);
  if (!spawnBreadRoot) engine::Log::Warning("[Exception] bread catch: no BreadSpawn, no bread will fall");
  if (!player) engine::Log::Warning("[Exception] bread catch: no character");

  _soundList = QBResourceLoader::Load<Util::SoundList>(folder + QBListDataManager::contentsName + "_soundlist");
}

void BreadFramework::Start() {
  TideletBaseFramework::Start();
  if (engine::GameObject* ui = Bread::FindInScene("bread_ui")) uiBread = ui->GetComponent<UIBread>();
  if (!uiBread)
    if (engine::World* world = engine::World::Current())
      for (engine::Transform* root : world->Roots())
        if (auto* found = root->gameObject()->GetComponentInChildren<UIBread>(true)) {
          uiBread = found;
          break;
        }
}

void BreadFramework::InitGame() {
  isTouchBen = false;
  fBreadGage(kGageAtStart);
  if (player) player->SetUtility(_soundList);
  // Comes last because it starts the life cycle, which needs the touch ban cleared and the gauge
  // filled.
  TideletBaseFramework::InitGame();
}

void BreadFramework::PlaySound(int index) const {
  if (_soundList) _soundList->PlaySound(index);
}

void BreadFramework::RemoveTutorial(engine::GameObject* root) {
  if (!root) return;
  root->SetActive(false);
  // The object is hidden at once, but stays alive for another 0.2 seconds.
  engine::Destroy(root, 0.2f);
}

engine::Routine BreadFramework::CorGameFirstLogic() {
  engine::GameObject* root = turtorialRoot.get();
  if (!QBListDataManager::IsGameFirstRun() || !root) {
    RemoveTutorial(root);
    co_return;
  }

  root->SetActive(true);
  // Two hands half a pass apart: one taps while the other rests.
  engine::Transform* hands = root->transform();
  if (hands->childCount() > 0)
    if (auto* anim = hands->GetChild(0)->gameObject()->GetComponent<engine::Animator>()) anim->Play("idle", -1, 0.5f);
  if (hands->childCount() > 1)
    if (auto* anim = hands->GetChild(1)->gameObject()->GetComponent<engine::Animator>()) anim->Play("idle", -1, 0.0f);
  QBListDataManager::SetGameFirstRun();
  isTouchBen = true;

  float timer = 0;
  while (timer <= kTutorialSeconds) {
    timer += engine::Time::deltaTime();
    // Setting 10 passes the five-second limit and ends the loop, but only after the wait below.
    // The touch ban so still holds in the frame of the closing tap, and that tap does not move the
    // character.
    if (engine::Input::GetMouseButton(0) || engine::Input::touchCount() > 0) timer = 10;
    co_await engine::NextFrame();
  }
  isTouchBen = false;
  // Fetched again from the reference, since the object may have gone during the wait.
  RemoveTutorial(turtorialRoot.get());
}

engine::Routine BreadFramework::CorGameLogic() {
  // Must be set before the spawner starts, or its loop would end on the first test.
  isRunGame = true;
  corSpawnBread = StartRoutine(CorSpawnBread(), "CorSpawnBread");
  int t = 0;
  const engine::Seconds tick(fDecreaseTime);
  float g = fBreadGage();
  // The limits are tested only here, once per tick. From 60 without a catch, 40 drains of 1.5
  // reach 0 and the 41st check stops play; by then the factor has risen at checks 10, 20, 30 and
  // 40, from 1.0 to 1.8.
  while (g > 0 && g <= fStartGage) {
    if (++t % kBlanceChecks == 0) {
      t = 0;
      fBlanceRate += kBlanceStep;
    }
    co_await tick;
    // Reads the gauge after the wait, so that catches made during the tick are kept.
    fBreadGage(fBreadGage() - fDecreaseGage);
    g = fBreadGage();
  }

  engine::Log::Info(g <= 0 ? "bread catch: the gauge is empty" : "bread catch: the gauge is full");
  PlaySound(ToIndex(g <= 0 ? BreadSoundIndex::EmptyGage : BreadSoundIndex::FullGage));
  // The spawner sees this when it next wakes and leaves its loop without another round.
  isRunGame = false;
  isTouchBen = true;
  // Bread still falling can no longer be caught.
  if (engine::GameObject* root = spawnBreadRoot.get()) {
    engine::Transform* spawn = root->transform();
    for (int i = 0; i < spawn->childCount(); ++i)
      if (auto* collider = spawn->GetChild(i)->gameObject()->GetComponent<engine::Collider2D>())
        collider->SetEnabled(false);
  }
}

engine::Routine BreadFramework::CorSpawnBread() {
  const engine::Seconds tick(fDecreaseTime);
  while (isRunGame) {
    for (int lane = 0; lane < kLaneCount; ++lane) SpawnBread(lane);
    co_await tick;
  }
  corSpawnBread.reset();
}

void BreadFramework::SpawnBread(int index) {
  const int k = Range(0, static_cast<int>(lstBread.size()) - 1);
  // The roll is drawn even if the template slot turns out empty, so an attempt takes its draws in
  // a fixed order. The threshold is 0.3 * 100 rounded to 30: rolls 1 to 30 spawn, 31 to 99 do not.
  const int r = Range(1, 99);
  if (r > static_cast<int>(std::lround(fSpawnRate * 100))) return;

  engine::GameObject* root = spawnBreadRoot.get();
  if (!root || k < 0 || k >= static_cast<int>(lstBread.size()) || !lstBread[static_cast<size_t>(k)]) return;
  const engine::Vector3 at = root->transform()->position();
  // Lane 0 lies at x = -4, lane 2 at 0 and lane 4 at 4; height and depth come from the spawn root.
  const engine::Vector3 position{kLaneStep * static_cast<float>(index) + kFirstLaneX, at.y, at.z};
  engine::GameObject* bread = engine::Instantiate(lstBread[static_cast<size_t>(k)], position, root->transform());
  if (!bread) return;

  // The draw gives a gravity scale of 0.1, 0.2 or 0.3 times the fall factor; at a factor of 1.8
  // the fastest bread gets 0.54. Bread already falling keeps its scale.
  const int m = Range(1, 3);
  if (auto* body = bread->GetComponent<engine::Rigidbody2D>())
    body->gravityScale = static_cast<float>(m) * 0.1f * fBlanceRate;
  StartRoutine(CorSpawnBreadLife(bread), "CorSpawnBreadLife");
}

// Holds a reference, not a plain pointer, because the bread may be gone before the wait ends.
// Caught bread is merely switched off by the character, so this also removes it.
engine::Routine BreadFramework::CorSpawnBreadLife(engine::Ref<engine::GameObject> bread) {
  co_await engine::Seconds(kBreadLifeSeconds);
  if (engine::GameObject* alive = bread.get()) engine::Destroy(alive);
}

engine::Routine BreadFramework::CorGameEnding() {
  engine::GameObject* ending = Bread::FindInScene("BreadEnding");
  // Play leaves the gauge either at most 0 or above 120, so this one test separates the endings.
  // Child 0 is the happy one, child 1 the bad one, and the child count is checked before either is
  // fetched.
  const bool bad = fBreadGage() <= 0;
  engine::Transform* chosen = nullptr;
  if (ending && ending->transform()->childCount() > (bad ? 1 : 0)) chosen = ending->transform()->GetChild(bad ? 1 : 0);
  if (!chosen) engine::Log::Warning("[Exception] bread catch: no ending to show");

  if (player) player->gameObject()->SetActive(false);
  if (uiBread) uiBread->ReciveEndGameSignal();
  if (chosen) chosen->gameObject()->SetActive(true);

  engine::Log::Info(bad ? "bread catch: bad ending" : "bread catch: happy ending");
  if (bad) {
    PlaySound(ToIndex(BreadSoundIndex::BadEnding));
    if (chosen && chosen->childCount() > 0)
      if (auto* anim = chosen->GetChild(0)->gameObject()->GetComponent<engine::Animator>()) anim->Play("bad");
  } else {
    PlaySound(ToIndex(BreadSoundIndex::HappyEnding));
  }
  co_return;
}

void RegisterBreadComponents() {
  BreadFramework::RegisterComponent();
  BreadPlayerInteractive::RegisterComponent();
  BreadInteractive::RegisterComponent();
  UIBread::RegisterComponent();
  BreadPreview::RegisterComponent();
}

}  // namespace Quorbel::Dev
