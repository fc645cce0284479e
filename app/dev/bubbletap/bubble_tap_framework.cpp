/*
 * Runs one round of the bubble game, from setup to replay. InitGame builds a hidden score object
 * and zeroes the count, CorGameLogic times the spawning and stores a new best, and CorGameEnding
 * shows the result and the replay button, whose press starts CorReplay and so reloads the scene.
 * The pop count is static, so a bubble can raise it without a reference to this object, and its
 * setter passes the new total on to UIBubbleTap. Objects needed after a wait are fetched again
 * from their Refs, because they may be gone by then.
 */
#include "app/dev/bubbletap/bubble_tap_framework.h"

#include <string>

#include "app/dev/scene_find.h"
#include "app/dev/bubbletap/bubble_sound_player.h"
#include "app/dev/bubbletap/bubble_spawn_controller.h"
#include "app/dev/bubbletap/bubble_tap_interactive.h"
#include "app/dev/bubbletap/ui_bubble_tap.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/player_prefs.h"
#include "engine/data/template.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/text.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

std::mutex BubbleTapFramework::_syncBubbleCount;
int BubbleTapFramework::_nPopBubbleCount = 0;
int BubbleTapFramework::_nMaxRankPopBubbleCount = 0;
// Static counters outlive any one framework object, so the registered callback is what puts them
// back to 0.
const bool BubbleTapFramework::registered = engine::ClassState::Register([] {
  _nPopBubbleCount = 0;
  _nMaxRankPopBubbleCount = 0;
});

void BubbleTapFramework::RegisterComponent() {
  engine::ComponentRegistry::Add<BubbleTapFramework>("BubbleTapFramework");
}

int BubbleTapFramework::nPopBubbleCount() { return _nPopBubbleCount; }

void BubbleTapFramework::nPopBubbleCount(int value) {
  std::lock_guard<std::mutex> lock(_syncBubbleCount);
  _nPopBubbleCount = value;
  // Passes the new total, not the difference: going from 4 to 5 pops sends 5.
  UIBubbleTap::SignalAddScore(value);
}

int BubbleTapFramework::nMaxRankPopBubbleCount() { return _nMaxRankPopBubbleCount; }
void BubbleTapFramework::nMaxRankPopBubbleCount(int value) { _nMaxRankPopBubbleCount = value; }

void BubbleTapFramework::Awake() {
  TideletBaseFramework::Awake();
  _bubbleSpawnController = gameObject()->GetComponentInChildren<BubbleSpawnController>(true);
  // Falls back to a scene object named "BubbleSpawn" when the controller is not among this
  // object's children.
  if (!_bubbleSpawnController)
    if (engine::GameObject* spawn = FindInScene("BubbleSpawn"))
      _bubbleSpawnController = spawn->GetComponent<BubbleSpawnController>();
  // Only a warning: CorGameLogic checks for a missing controller, still runs its time and then has
  // no bubbles to wait for.
  if (!_bubbleSpawnController) engine::Log::Warning("[Exception] bubble tap: no spawn controller, no bubbles");
}

void BubbleTapFramework::Start() {
  // The button must be bound before the base start, because that leads to InitGame, which hides
  // the button through btnReplay.
  if (engine::GameObject* replay = FindInScene("btn_replay")) {
    btnReplay = replay->GetComponent<engine::ui::Button>();
    if (btnReplay) {
      // The listener holds a Ref and tests it, so a press after this object is destroyed does
      // nothing.
      engine::Ref<BubbleTapFramework> self(this);
      btnReplay->onClick.AddListener([self] {
        if (self) self->GameReplay();
      });
    }
  }
  TideletBaseFramework::Start();
}

void BubbleTapFramework::ShowReplayButton(bool show) {
  if (engine::ui::Button* button = btnReplay.get()) button->gameObject()->SetActive(show);
}

void BubbleTapFramework::InitGame() {
  // Removes the score object of an earlier call, so that running InitGame again does not leave two
  // of them.
  if (engine::GameObject* old = scoreObj.get()) engine::Destroy(old);
  scoreObj.reset();
  bigBubbleScore.reset();
  scoreBubble.reset();

  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  if (auto score = QBResourceLoader::Load<engine::Template>(folder + "score_root")) {
    scoreObj = engine::Instantiate(score, transform());
    if (engine::GameObject* created = scoreObj.get()) {
      // Stays hidden through the game; CorGameEnding turns it on.
      created->SetActive(false);
      bigBubbleScore = FindUnder(created->transform(), "score_bubble");
      scoreBubble = FindUnder(created->transform(), "bubbles_score");
    }
  }

  ShowEnding(false);
  UIBubbleTap::ActiveScore(true);
  ShowReplayButton(false);
  // Going through the setter also resets the number on screen.
  nPopBubbleCount(0);
  nMaxRankPopBubbleCount(engine::PlayerPrefs::GetInt(kRankKey, 0));
  TideletBaseFramework::InitGame();
}

engine::Routine BubbleTapFramework::CorGameLogic() {
  float timer = 0;
  BubbleSpawnController* spawn = _bubbleSpawnController.get();
  if (spawn) spawn->Init();
  while (timer <= fRunTimeSeconds) {
    timer += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  // Despite its name, IsEmptySpawnObj is true while bubbles are still alive, so the loop below
  // holds the result back until the last one has gone. Pops made during that wait still count.
  if ((spawn = _bubbleSpawnController.get())) spawn->StopSpawn();
  while ((spawn = _bubbleSpawnController.get()) && spawn->IsEmptySpawnObj()) co_await engine::NextFrame();

  engine::Log::Info("bubble tap: " + std::to_string(nPopBubbleCount()) + " pops");
  // An equal count is not stored: with a best of 5, 5 pops change nothing and 6 are saved.
  if (nPopBubbleCount() > nMaxRankPopBubbleCount()) {
    nMaxRankPopBubbleCount(nPopBubbleCount());
    engine::PlayerPrefs::SetInt(kRankKey, nMaxRankPopBubbleCount());
    engine::PlayerPrefs::Save();
  }
}

engine::Routine BubbleTapFramework::CorGameEnding() {
  UIBubbleTap::ActiveScore(false);
  if (engine::GameObject* big = bigBubbleScore.get())
    if (engine::GameObject* holder = FindUnder(big->transform(), "game_bubble_ending_ani_score_bubble_"))
      if (engine::GameObject* number = FindUnder(holder->transform(), "number")) {
        const std::string text = UIBubbleTap::ScoreText(nPopBubbleCount());
        if (auto* world = number->GetComponent<engine::TextRenderer>()) world->SetText(text);
        if (auto* ui = number->GetComponent<engine::ui::Text>()) ui->SetText(text);
      }

  if (engine::GameObject* score = scoreObj.get()) {
    engine::Transform* t = score->transform();
    const engine::Vector3 at = t->position();
    // Starts 8 units below its place, before it becomes visible, and then rises to y 0 within a
    // second.
    t->SetPosition({at.x, at.y - 8.0f, at.z});
    score->SetActive(true);
    engine::Tween::MoveY(t, 0.0f, 1.0f);
  }
  // Leaves the one-second rise time to finish before the button appears.
  co_await engine::Seconds(2.0f);
  ShowReplayButton(true);
}

void BubbleTapFramework::GameReplay() {
  // corReplay stays set until CorReplay resets it, so further presses in between are ignored.
  if (corReplay) return;
  corReplay = StartRoutine(CorReplay(), "CorReplay");
}

engine::Routine BubbleTapFramework::CorReplay() {
  for (engine::GameObject* part : {scoreBubble.get(), bigBubbleScore.get()})
    if (part)
      if (auto* animator = part->GetComponent<engine::Animator>()) animator->Play("pop");
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceContentsPath("sounds") + "endingpop", 1.0f);

  // Together the two waits give the pop animation and sound 1.3 seconds before the score is hidden
  // and the scene reloads.
  co_await engine::Seconds(1.0f);
  co_await engine::Seconds(0.3f);
  if (engine::GameObject* score = scoreObj.get()) score->SetActive(false);
  if (engine::GameObject* bubbles = scoreBubble.get()) bubbles->SetActive(false);
  QBSceneController::LoadingGameScene(QBListDataManager::contentsName);
  corReplay.reset();
}

void RegisterBubbleTapComponents() {
  BubbleTapFramework::RegisterComponent();
  BubbleSpawnController::RegisterComponent();
  BubbleTapInteractive::RegisterComponent();
  UIBubbleTap::RegisterComponent();
  BubbleSoundPlayer::RegisterComponent();
}

}  // namespace Quorbel::Dev
