// Bread catch's touch area over the play field: a touch that begins on it
// steps the character toward the touch.
#pragma once

#include "app/dev/qb_base_interactive.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class BreadPlayerInteractive;

class BreadInteractive : public QBBaseInteractive {
 public:
  const char* TypeName() const override { return "BreadInteractive"; }
  static void RegisterComponent();

  /// Finds the character.
  void Awake() override;
  /// Steps the character.
  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}

  engine::Ref<BreadPlayerInteractive> player;
};

}  // namespace Quorbel::Dev
