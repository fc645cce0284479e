// Tweens: a value moved from a start to an end over a duration, along an
// easing curve (linear unless told otherwise), advanced in the engine's
// animation phase.
//
//   Tween::LocalMove(card->transform(), {0, 1, 0}, 0.25f)
//       .SetEase(Ease::OutQuad)
//       .OnComplete([card = Ref<Card>(card)] { if (card) card->isAlive = true; });
//   co_await Tween::Scale(t, Vector3::one(), 0.5f).WaitForCompletion();
//
// Timing: a tween made during a frame first advances in the next frame's
// animation phase and completes in the first one at or past its start plus
// its delay and duration (so it agrees with a routine's Seconds wait), with
// the end value written exactly. The start value of a transform tween is
// read when it starts (after its delay).
//
// Life: a tween on a transform or component (or linked to an object with
// SetLink) is killed, without its completion callback, once that object is
// destroyed. Handles are cheap to copy and safe to keep after the tween ended.
#pragma once

#include <functional>
#include <memory>

#include "engine/anim/ease.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
class GameObject;
class Object;
class Transform;

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  struct Core;

  Tween() = default;
  explicit Tween(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  // ---- making tweens ------------------------------------------------------
  /// World position.
  static Tween Move(Transform* target, Vector3 to, float duration);
  static Tween MoveX(Transform* target, float to, float duration);
  static Tween MoveY(Transform* target, float to, float duration);
  static Tween LocalMove(Transform* target, Vector3 to, float duration);
  static Tween LocalMoveX(Transform* target, float to, float duration);
  static Tween LocalMoveY(Transform* target, float to, float duration);
  /// Local scale.
  static Tween Scale(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, float to, float duration) { return Scale(target, {to, to, to}, duration); }
  /// World rotation as Euler angles in degrees (each angle moves straight to
  /// its end value, no shortest way round).
  static Tween Rotate(Transform* target, Vector3 to, float duration);
  static Tween LocalRotate(Transform* target, Vector3 to, float duration);
  /// From `from` to `to`, handing each value to onUpdate. Link it to the
  /// object whose state onUpdate writes (SetLink), so that it ends with it.
  static Tween Value(float from, float to, float duration, std::function<void(float)> onUpdate);
  /// The tint of a component with a colour (a SpriteRenderer, or anything
  /// implementing IAnimatableColor); an empty handle (logged) for one without.
  static Tween Color(Component* target, engine::Color to, float duration);
  static Tween Fade(Component* target, float alpha, float duration);
  /// Scale swings by `punch` about its start and settles back exactly on it.
  static Tween PunchScale(Transform* target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchPosition(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                             float elasticity = 1);

  /// Kills every tween of `target` (a transform, a component, or an object:
  /// then also those of its transform and components); returns how many.
  static int Kill(const Object* target, bool complete = false);
  static void KillAll(bool complete = false);
  static int ActiveCount();

  // ---- setting a tween up (each returns the handle, to chain) -------------
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  /// Plays `loops` passes (-1: forever); Yoyo passes go back and forth.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  /// Advances on unscaled time (plays on while the time scale is 0).
  Tween& SetUpdate(bool unscaled);
  /// Ends the tween when `object` is destroyed (as for its own target).
  Tween& SetLink(const Object* object);
  /// Decoration that loops while a screen waits: it winds down once nobody has touched the app
  /// for a while and plays on at the next touch (IdleClock). Never for a tween logic waits on.
  Tween& SetAmbient(bool ambient = true);

  // ---- controlling it -----------------------------------------------------
  /// Ends the tween; with `complete`, first writes its end value and calls OnComplete.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  /// Neither completed nor killed.
  bool IsActive() const;
  /// Active and not paused.
  bool IsPlaying() const;
  /// Seconds played, delay not counted, across loops.
  float Elapsed() const;

  /// For routines: `co_await tween.WaitForCompletion();` resumes on the first
  /// frame after the tween is no longer active (at once when it already is not).
  struct CompletionWait : Until {
    using Until::Until;
    bool await_ready() const noexcept { return condition(); }
  };
  CompletionWait WaitForCompletion() const;

  explicit operator bool() const { return static_cast<bool>(core_); }

  /// Advances every tween; called by the animation system once a frame. Ambient tweens move
  /// by their time times `ambientSpeed` (0: they stay as they are).
  static void StepAll(double scaledDelta, double unscaledDelta, long long frame, float ambientSpeed = 1);

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace engine
