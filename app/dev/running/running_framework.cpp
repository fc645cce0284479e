/*
 * Runs the race from the character pick to the ending. Awake and Start gather the scene objects,
 * InitGame loads the characters, and CorGameFirstLogic, CorGameLogic and CorGameEnding are the
 * stages. gameState ties them to the overlay: the first stage waits for it to leave
 * CharacterSelect, and the race loop lasts while it is RuntimeGame. Lanes are matched by index:
 * slot 0 of lstCharacterTypes and lstCharacter is the upper lane, slot 1 the lower, and type slot
 * 2 is the child's.
 */
#include "app/dev/running/running_framework.h"

#include <cstdio>
#include <string>

#include "app/dev/running/running_bg_scroll.h"
#include "app/dev/running/running_interactive.h"
#include "app/dev/running/ui_running.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/input/input.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

float RunningFramework::fMaxMoveDistance = 87.5f;
// Registers a reset that puts the finish back to 87.5, the same value as the initializer above;
// change both together.
const bool RunningFramework::registered = engine::ClassState::Register([] { fMaxMoveDistance = 87.5f; });

namespace {

void PlayContentSound(const char* name) {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceContentsPath("sounds") + name, 1.0f);
}

RunningInteractive* RunnerNamed(const char* name) {
  engine::GameObject* object = FindInScene(name);
  RunningInteractive* runner = object ? object->GetComponent<RunningInteractive>() : nullptr;
  if (!runner) engine::Log::Warning(std::string("[Exception] running: no runner ") + name);
  return runner;
}

void SetActiveNamed(const char* name, bool active) {
  if (engine::GameObject* object = FindInScene(name)) object->SetActive(active);
}

}  // namespace

void RunningFramework::RegisterComponent() {
  engine::ComponentRegistry::Add<RunningFramework>("RunningFramework");
}

void RunningFramework::Awake() {
  TideletBaseFramework::Awake();
  lstBGScroll.clear();
  if (engine::World* world = engine::World::Current())
    for (engine::Transform* root : world->Roots())
      if (root)
        for (RunningBGScroll* strip : root->gameObject()->GetComponentsInChildren<RunningBGScroll>(true))
          lstBGScroll.emplace_back(strip);
  DressRocks();

  lstCharacter.clear();
  // A runner that is not found still takes its slot as null, so index 0 stays the upper lane and
  // index 1 the lower.
  for (const char* name : {"ch_up", "ch_bottom"}) lstCharacter.emplace_back(RunnerNamed(name));
  player = RunnerNamed("ch_center");
  traceCamera = FindInScene("UICamera");
  effectSpawnController = gameObject()->GetComponentInChildren<EffectSpawnController>(true);
  if (!effectSpawnController) engine::Log::Warning("[Exception] running: no effect spawner, taps show no sparkle");
  turtorialRoot = FindInScene("TutorialRoot");
  nMaxTouchCount = 1;
  SeeTheRaceThroughTheFollowCamera();
}

void RunningFramework::DressRocks() {
  std::shared_ptr<engine::Sprite> sprites[3];
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "game_run_bg_rock_%02d", i + 1);
    sprites[i] = QBResourceLoader::Load<engine::Sprite>(QBListDataManager::GetResourceContentsPath("images") + name);
  }
  lstRocks.clear();
  engine::GameObject* group = FindInScene("bg_front_rock_group");
  if (!group) return;
  engine::RandomStream& random = engine::Random::Stream("running");
  engine::Transform* rocks = group->transform();
  // Each rock takes three draws in a fixed order (picture, size of shift, side), even without a
  // renderer, so the stream stays in step for a given seed. A shift of 3 with a side draw of 1
  // moves the rock by -3 in x.
  for (int i = 0; i < rocks->childCount(); ++i) {
    engine::Transform* rock = rocks->GetChild(i);
    const int picture = random.Range(0, 2);
    if (auto* renderer = rock->gameObject()->GetComponent<engine::SpriteRenderer>()) renderer->sprite = sprites[picture];
    const int b = random.Range(0, 4);
    const int sign = random.Range(0, 1) == 0 ? 1 : -1;
    engine::Vector3 p = rock->localPosition();
    p.x += static_cast<float>(b * sign);
    rock->SetLocalPosition(p);
    lstRocks.emplace_back(rock->gameObject());
  }
}

// The follow camera is the scene's "UICamera", which otherwise draws only the
// overlay: here it draws the race as well, and the main camera, which stays
// put so that touches keep their place on the screen, only clears the sky.
void RunningFramework::SeeTheRaceThroughTheFollowCamera() {
  engine::GameObject* follow = traceCamera.get();
  engine::Camera* followCamera = follow ? follow->GetComponent<engine::Camera>() : nullptr;
  engine::Camera* main = engine::Camera::main();
  // The two must differ: with one camera in both roles, the last line here would leave it drawing
  // nothing.
  if (!followCamera || !main || followCamera == main) {
    engine::Log::Warning("[Exception] running: no follow camera apart from the main one; the view stays put");
    return;
  }
  followCamera->cullingMask = -1;
  main->cullingMask = 0;
}

void RunningFramework::Start() {
  uIRunning = FindInSceneOfType<UIRunning>();
  if (!uIRunning) engine::Log::Warning("[Exception] running: no UIRunning overlay");
  TideletBaseFramework::Start();
}

// Slot i holds the template of the type with value i, which is how DressRunner finds it. The type
// slots get their defaults before the base InitGame runs.
void RunningFramework::InitGame() {
  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  for (int i = 0; i < kRunningCharacterCount; ++i)
    lstPreLoadCharacter[static_cast<size_t>(i)] = QBResourceLoader::Load<engine::Template>(
        folder + RunningCharacter(static_cast<RunningGameCharacterType>(i)).templateName);
  lstCharacterTypes.assign(3, RunningGameCharacterType::Nerrit);
  TideletBaseFramework::InitGame();
}

// For the three characters of the enumeration, slot 2 gets the pick and the lanes get the other
// two. The draw a, 0 or 1, is the lane of `first`, and 1 - a is the one left for `second`. For
// Whale with a = 1 the slots become Crab, Nerrit, Whale.
void RunningFramework::SetPlayerCharacter(RunningGameCharacterType type) {
  const int a = engine::Random::Stream("running").Range(0, 1);
  RunningGameCharacterType first;
  RunningGameCharacterType second;
  switch (type) {
    case RunningGameCharacterType::Nerrit:
      first = RunningGameCharacterType::Whale;
      second = RunningGameCharacterType::Crab;
      break;
    case RunningGameCharacterType::Whale:
      first = RunningGameCharacterType::Nerrit;
      second = RunningGameCharacterType::Crab;
      break;
    case RunningGameCharacterType::Crab:
      first = RunningGameCharacterType::Whale;
      second = RunningGameCharacterType::Nerrit;
      break;
    default:
      lstCharacterTypes[2] = type;
      return;
  }
  if (lstCharacterTypes.size() < 3) lstCharacterTypes.resize(3, RunningGameCharacterType::Nerrit);
  lstCharacterTypes[2] = type;
  lstCharacterTypes[static_cast<size_t>(a)] = first;
  lstCharacterTypes[static_cast<size_t>(1 - a)] = second;
}

void RunningFramework::DressRunner(RunningInteractive* runner, RunningGameCharacterType type) {
  if (!runner) return;
  // InitObj destroys the runner's previous character, so it has to run before SetGameCharacter
  // makes the new one.
  runner->InitObj(type);
  runner->SetGameCharacter(lstPreLoadCharacter[static_cast<size_t>(type)]);
}

engine::Routine RunningFramework::CorGameFirstLogic() {
  isTouchBen = true;
  SetActiveNamed("start_numbers", false);
  SetActiveNamed("TutorialRoot", false);
  while (gameState == RunnigGameState::CharacterSelect) co_await engine::NextFixedStep();

  if (lstCharacterTypes.size() < 3) lstCharacterTypes.resize(3, RunningGameCharacterType::Nerrit);
  for (size_t i = 0; i < 2 && i < lstCharacter.size(); ++i) DressRunner(lstCharacter[i].get(), lstCharacterTypes[i]);
  DressRunner(player.get(), lstCharacterTypes[2]);
  engine::Log::Info("running: race " + std::to_string(static_cast<int>(lstCharacterTypes[0])) + " " +
                    std::to_string(static_cast<int>(lstCharacterTypes[2])) + " " +
                    std::to_string(static_cast<int>(lstCharacterTypes[1])));

  // Not awaited, so the tutorial shows while the countdown runs.
  StartRoutine(CorTutorial(), "CorTutorial");
  PlayContentSound("countdown");
  engine::GameObject* numbers = FindInScene("start_numbers");
  if (numbers) {
    numbers->SetActive(true);
    const engine::Seconds shown(1.0f);
    for (int i = 0; i < numbers->transform()->childCount(); ++i) {
      engine::Transform* number = numbers->transform()->GetChild(i);
      // The number may be destroyed during the wait, so the Ref is tested afterwards instead of
      // using the raw pointer.
      engine::Ref<engine::GameObject> keep(number->gameObject());
      number->gameObject()->SetActive(true);
      engine::Tween::Scale(number, engine::Vector3::one(), 0.5f);
      co_await shown;
      if (keep) keep->SetActive(false);
    }
  }
  co_await engine::Seconds(0.5f);
}

engine::Routine RunningFramework::CorTutorial() {
  engine::Ref<engine::GameObject> root = turtorialRoot;
  if (!QBListDataManager::IsGameFirstRun()) {
    if (root) {
      root->SetActive(false);
      engine::Destroy(root.get(), 0.2f);
    }
    co_return;
  }
  if (root) root->SetActive(true);
  QBListDataManager::SetGameFirstRun();
  float timer = 0;
  while (timer <= 3) {
    co_await engine::NextFrame();
    timer += engine::Time::deltaTime();
    if (engine::Input::GetMouseButton(0)) timer = 10;
  }
  if (root) {
    root->SetActive(false);
    engine::Destroy(root.get(), 0.2f);
  }
}

// The order within a step matters: the strips move with the speed the player had after the
// previous step, then the player moves and gives the new d, and the camera is placed from that. On
// the first step the speed is still 0, so the strips stay where they are.
engine::Routine RunningFramework::CorGameLogic() {
  isTouchBen = false;
  StartRoutine(CorDecreaseSpeed(), "CorDecreaseSpeed");
  nMaxTouchCount = 5;
  float d = 0;
  float T = 0;
  engine::RandomStream& random = engine::Random::Stream("running");
  engine::Log::Info("running: go");
  while (gameState == RunnigGameState::RuntimeGame) {
    const float dt = engine::Time::smoothDeltaTime();
    RunningInteractive* runner = player.get();
    fPlayerSpeed = runner ? runner->GetSpeed() : 0.0f;
    T += dt;
    if (d <= fMaxMoveDistance)
      for (auto& strip : lstBGScroll)
        if (strip) strip->UpdateMove(dt * fPlayerSpeed);
    if (runner) {
      runner->UpdateMove(dt);
      d = runner->GetMoveDistance();
    }
    // At d = 10 the camera stands at x = 6. Once d is past the finish the camera is left where it
    // was.
    if (d >= kCameraLead && d <= fMaxMoveDistance)
      if (engine::GameObject* camera = traceCamera.get()) camera->transform()->SetPosition({d - kCameraLead, 0, -10});
    for (auto& opponent : lstCharacter) {
      if (!opponent) continue;
      // Draws are taken only on a step where T has reached 2 s, one per opponent; a 0 or 1 is a
      // tap.
      if (T >= 2 && random.Range(0, 10) < 2) opponent->TouchBeginEvent();
      opponent->UpdateMove(dt);
    }
    // Reset after the loop, so that both opponents see the same beat.
    if (T >= 2) T = 0;
    co_await engine::NextFixedStep();
  }
}

// isTouchInput is cleared at the end of each beat, so the drop comes 2 to 4 s after the last
// touch: one made 0.1 s into a beat spares that beat, and the next ends 3.9 s after it. The loop
// has no exit, but DecreaseSpeed ignores a finished runner.
engine::Routine RunningFramework::CorDecreaseSpeed() {
  const engine::Seconds beat(2.0f);
  while (true) {
    co_await beat;
    if (!isTouchInput)
      if (RunningInteractive* runner = player.get()) runner->DecreaseSpeed();
    isTouchInput = false;
  }
}

engine::Routine RunningFramework::CorGameEnding() {
  if (UIRunning* ui = uIRunning.get()) ui->ReciveEndGame();
  co_return;
}

void RunningFramework::TouchBeginAction(const engine::Touch& touch) {
  // Set before the state check, and for taps inside the delay too, so a touch that does not count
  // still prevents the slowdown.
  isTouchInput = true;
  if (gameState != RunnigGameState::RuntimeGame) return;
  RunningInteractive* runner = player.get();
  if (!runner) return;
  // Asked before TouchBeginEvent, which switches the delay on and would hide the sparkle of the
  // very tap that counted.
  if (!runner->IsTouchDelay())
    if (EffectSpawnController* effects = effectSpawnController.get()) {
      engine::Vector3 at{curTouchPos.x, curTouchPos.y, 0};
      // Touches are placed by the main camera, which stays put, so the follow camera's offset is
      // added: with that camera at x = 20, a touch at 3 sparkles at 23.
      if (engine::GameObject* camera = traceCamera.get()) at += camera->transform()->localPosition();
      effects->ShowEffect(at, 0);
      effects->ShowEffect(at, 0);
    }
  runner->TouchBeginEvent();
}

void RegisterRunningComponents() {
  RunningFramework::RegisterComponent();
  RunningInteractive::RegisterComponent();
  UIRunning::RegisterComponent();
  RunningBGScroll::RegisterComponent();
}

}  // namespace Quorbel::Dev
