/*
 * Turns one card, passes its taps to the framework and plays its reaction to the verdict. A tap
 * reports the card first and then flips it; the verdict comes back as CorrectAction or
 * WrongAction, and the wrong one ends in a flip to the back. isAlive is the card's own gate for
 * taps: FlipCard clears it at once and sets it when a turn to the back is complete.
 */
#include "app/dev/cardflip/card_flip_interactive.h"

#include <cstdio>
#include <string>

#include "app/dev/cardflip/card_flip_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/render/scene/sprite_renderer.h"

namespace Quorbel::Dev {

namespace {

// Number 2 with "card_back_" gives "card_back_02".
std::shared_ptr<engine::Sprite> CardSprite(const char* prefix, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", prefix, number);
  return Util::QBResourceLoader::Load<engine::Sprite>(Util::QBListDataManager::GetResourceContentsPath("images") +
                                                     name);
}

void SetSprite(engine::GameObject* object, std::shared_ptr<engine::Sprite> sprite) {
  if (!object) return;
  if (auto* renderer = object->GetComponent<engine::SpriteRenderer>()) renderer->sprite = std::move(sprite);
}

}  // namespace

void CardFlipInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<CardFlipInteractive>("CardFlipInteractive");
}

// A missing part leaves its reference empty, and the methods below check for that.
void CardFlipInteractive::Awake() {
  if (engine::Transform* surface = transform()->Find("card_surface")) {
    cardSurface = surface->gameObject();
    if (surface->childCount() > 0) cardBack = surface->GetChild(0)->gameObject();
    if (surface->childCount() > 1) cardFront = surface->GetChild(1)->gameObject();
  }
  anim = gameObject()->GetComponent<engine::Animator>();
}

void CardFlipInteractive::ShowSide(bool front) {
  if (cardBack) cardBack->SetActive(!front);
  if (cardFront) cardFront->SetActive(front);
}

void CardFlipInteractive::InitCardInfo(int backIndex, int frontIndex) {
  // isAlive is left alone: a card matched in the last deal becomes tappable when the preview has
  // turned it down.
  _nCardIndex = frontIndex;
  if (cardSurface) {
    // A turn still running would go on rotating the surface after the reset.
    engine::Tween::Kill(cardSurface->transform());
    cardSurface->transform()->SetLocalEulerAngles({0, 0, 0});
  }
  ShowSide(false);
  SetSprite(cardBack.get(), CardSprite("card_back_", backIndex));
  SetSprite(cardFront.get(), CardSprite("card_", frontIndex));
  if (cardFront)
    if (engine::Transform* frame = cardFront->transform()->Find("frame"))
      SetSprite(frame->gameObject(), CardSprite("card_frame_", backIndex));
}

void CardFlipInteractive::TouchBeginEvent() {
  if (!isAlive) return;
  isAlive = false;
  if (CardFlipFramework* framework = _cardFlipFramework.get()) framework->ReceiveSignalCardFlip(this);
  FlipCard(true);
}

void CardFlipInteractive::FlipCard(bool isFrontAway) {
  isAlive = false;
  engine::GameObject* surface = cardSurface.get();
  // With nothing to turn, the flip counts as finished at once.
  if (!surface) {
    isAlive = !isFrontAway;
    return;
  }
  engine::Transform* turning = surface->transform();
  engine::Tween::Kill(turning);
  // The callbacks run after the call has returned, so they check through this reference that the
  // card still exists.
  engine::Ref<CardFlipInteractive> self(this);
  // The sides swap at 90 degrees, where the card is edge-on and the change is not seen. Turning
  // back to 0 instead of on to 180 keeps the new side unmirrored.
  engine::Tween::LocalRotate(turning, {0, 90, 0}, kHalfFlipSeconds).OnComplete([self, isFrontAway] {
    if (!self || !self->cardSurface) return;
    self->ShowSide(isFrontAway);
    engine::Tween::LocalRotate(self->cardSurface->transform(), {0, 0, 0}, kHalfFlipSeconds)
        .OnComplete([self, isFrontAway] {
          if (self) self->isAlive = !isFrontAway;
        });
  });
}

void CardFlipInteractive::CorrectAction() {
  // Set before the routine starts, because CorReaction reads it.
  animName = "correct";
  StopRoutine(corReaction);
  corReaction = StartRoutine(CorReaction(false), "CorReaction");
}

void CardFlipInteractive::WrongAction() {
  animName = "wrong";
  StopRoutine(corReaction);
  corReaction = StartRoutine(CorReaction(true), "CorReaction");
}

engine::Routine CardFlipInteractive::CorReaction(bool isWrong) {
  // Without an animator the wait is skipped, and a wrong card turns back immediately.
  engine::Animator* animator = anim.get();
  if (animator) {
    animator->Rebind();
    animator->Play(animName);
  }
  while (animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.9f) co_await engine::NextFrame();
  if (isWrong) FlipCard(false);
}

}  // namespace Quorbel::Dev
