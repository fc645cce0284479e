/*
 * Moves one runner along its lane and turns taps into speed. InitObj and then SetGameCharacter
 * prepare it; after that TouchBeginEvent raises nTouchCount, DecreaseSpeed clears it, and
 * UpdateMove turns the count into speed, distance and position. CorTouchDelay runs beside them and
 * lifts the pause that a counted tap sets through isTouchDelay. isAlive is true from InitObj to
 * the finish, and outside that span taps and steps do nothing.
 */
#include "app/dev/running/running_interactive.h"

#include "app/dev/running/running_framework.h"
#include "app/dev/running/ui_running.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"

namespace Quorbel::Dev {

RunningInteractive::RunningInteractive() : fMaxMoveDistance(RunningFramework::fMaxMoveDistance) {}

void RunningInteractive::Deserialize(engine::FieldReader& in) {
  QBBaseInteractive::Deserialize(in);
  in.Read("isPlayer", isPlayer);
}

void RunningInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<RunningInteractive>("RunningInteractive");
}

void RunningInteractive::PlayContentSound(const char* name) const {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceContentsPath("sounds") + name, 1.0f);
}

void RunningInteractive::InitObj(RunningGameCharacterType type) {
  // UpdateMove places the runner at this point plus the whole distance run, so it has to be read
  // before the first step.
  firstPos = transform()->localPosition();
  // With the opponents' rate of 0.5, a start of 2 to 5 taps gives 4.5 to 6.0 units a second.
  nTouchCount = isPlayer ? 0 : engine::Random::Stream("running").Range(2, 5);
  isTouchDelay = false;
  isAlive = true;
  if (engine::GameObject* old = chObj.get()) engine::Destroy(old);
  chObj.reset();

  const RunningCharacterInfo info = RunningCharacter(type);
  fTouchDelay = info.fTouchDelay;
  fSpeedRate = isPlayer ? info.fSpeedRate : kOpponentSpeedRate;

  uIRunning = RunningFramework::FindInSceneOfType<UIRunning>();
  if (!uIRunning) engine::Log::Warning("[Exception] running: no UIRunning, finishes are not ranked");
  // The earlier routine is stopped first; two of them would both clear isTouchDelay and could cut
  // a delay short.
  StopRoutine(corTouchDelay);
  corTouchDelay = StartRoutine(CorTouchDelay(), "CorTouchDelay");
}

void RunningInteractive::SetGameCharacter(const std::shared_ptr<engine::Template>& templ) {
  if (!templ) return;
  engine::GameObject* character = engine::Instantiate(templ, transform());
  if (!character) return;
  chObj = character;
  engine::Transform* root = character->transform();
  anim = root->childCount() > 0 ? root->GetChild(0)->gameObject()->GetComponent<engine::Animator>() : nullptr;
  if (!anim) engine::Log::Warning("[Exception] running: " + character->name() + " has no animator on its first child");
  engine::GameObject* bubble = FindUnder(root, "run_bubble");
  bubbleParticle = bubble ? bubble->GetComponent<engine::ParticleEmitter>() : nullptr;
  // Hidden until the first UpdateMove shows the bubbles; the confetti below waits for ShowEnding.
  if (bubble) bubble->SetActive(false);
  engine::GameObject* confetti = FindUnder(root, "fx_confetti");
  fxEnding = confetti;
  if (confetti) confetti->SetActive(false);
}

// One check per fixed step, so a delay runs out on a fixed step: a tap counted
// just after one waits the delay from the next.
engine::Routine RunningInteractive::CorTouchDelay() {
  while (true) {
    if (isTouchDelay) {
      co_await engine::Seconds(fTouchDelay);
      isTouchDelay = false;
      co_await engine::NextFixedStep();
    } else {
      // Both branches await, or the loop would never give control back.
      co_await engine::NextFixedStep();
    }
  }
}

void RunningInteractive::SetBubblePace(float startLifetime, float simulationSpeed) {
  if (engine::ParticleEmitter* bubbles = bubbleParticle.get()) {
    bubbles->startLifetime = startLifetime;
    bubbles->simulationSpeed = simulationSpeed;
  }
}

void RunningInteractive::TouchBeginEvent() {
  if (isTouchDelay || !isAlive) return;
  isTouchDelay = true;
  ++nTouchCount;
  engine::Animator* animator = anim.get();
  // An opponent that started with 5 turns fast on its fifth counted tap. The stage test keeps
  // later taps from starting "run_fast" again.
  if (nTouchCount > kFastTouchCount && nFastStage == 0) {
    nFastStage = 1;
    if (animator) {
      animator->SetBool("isFast", true);
      animator->Play("run_fast");
    }
    SetBubblePace(2, 4);
  }
  if (isPlayer) PlayContentSound("move");
  if (animator) animator->Play("touch");
}

void RunningInteractive::UpdateMove(float fDeltaTime) {
  if (!isAlive) return;
  if (engine::ParticleEmitter* bubbles = bubbleParticle.get()) bubbles->gameObject()->SetActive(true);
  // For the child's whale after 5 counted taps this is 3.5 + 0.4 * 5 = 5.5.
  fMoveSpeed = fMoveSpeedBase + fSpeedRate * static_cast<float>(nTouchCount);
  fMoveDistance += fMoveSpeed * fDeltaTime;
  fTotalMoveTime += fDeltaTime;
  transform()->SetLocalPosition(firstPos + engine::Vector3{fMoveDistance, 0, 0});
  if (fMoveDistance < fMaxMoveDistance) return;

  // Cleared before the finish is reported, so later steps return at the top and the overlay hears
  // of this finish once.
  isAlive = false;
  if (engine::Animator* animator = anim.get()) {
    animator->Rebind();
    animator->Play("run");
  }
  if (UIRunning* ui = uIRunning.get()) ui->ReciveRankSignal(gameObject()->name(), fTotalMoveTime);
  fMoveSpeed = 0;
  if (engine::ParticleEmitter* bubbles = bubbleParticle.get()) bubbles->Stop();
  ShowEnding();
}

void RunningInteractive::DecreaseSpeed() {
  if (nTouchCount <= 0 || !isAlive) return;
  nTouchCount = 0;
  // Below the fast stage only the count has to go; the speed follows on the next UpdateMove.
  if (nFastStage == 0) return;
  nFastStage = 0;
  if (engine::Animator* animator = anim.get()) {
    animator->SetBool("isFast", false);
    animator->Play("run");
  }
  SetBubblePace(1, 2);
}

void RunningInteractive::ShowEnding() {
  if (isPlayer) PlayContentSound("goalline");
  if (engine::Animator* animator = anim.get()) animator->Play("idle");
  if (engine::GameObject* confetti = fxEnding.get()) confetti->SetActive(true);
}

}  // namespace Quorbel::Dev
