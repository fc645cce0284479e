// One card of card flip: a face-down back and a face with its frame under
// "card_surface", which turns about the y axis (a quarter turn edge-on, the
// other side shown, a quarter turn back: 0.5 s in all). The card can be
// tapped only while it lies face down and still.
#pragma once

#include "app/dev/qb_base_interactive.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class CardFlipFramework;

class CardFlipInteractive : public QBBaseInteractive {
 public:
  /// Seconds of each quarter turn.
  static constexpr float kHalfFlipSeconds = 0.25f;

  const char* TypeName() const override { return "CardFlipInteractive"; }
  static void RegisterComponent();

  /// Finds "card_surface", its back (child 0) and front (child 1), and the card's animator.
  void Awake() override;

  /// The pictures (back design and face, each number in two digits), face down and square on.
  void InitCardInfo(int backIndex, int frontIndex);
  void SetUtility(CardFlipFramework* framework) { _cardFlipFramework = framework; }

  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}

  /// Stops a running flip and turns the card face up (true) or face down (false).
  void FlipCard(bool isFrontAway);
  void CorrectAction();
  void WrongAction();

  int nCardIndex() const { return _nCardIndex; }

  bool isAlive = true;
  engine::Ref<engine::GameObject> cardSurface;
  engine::Ref<engine::GameObject> cardBack;
  engine::Ref<engine::GameObject> cardFront;

 private:
  engine::Routine CorReaction(bool isWrong);
  void ShowSide(bool front);

  int _nCardIndex = 0;
  engine::Ref<CardFlipFramework> _cardFlipFramework;
  engine::RoutineHandle corReaction;
};

}  // namespace Quorbel::Dev
