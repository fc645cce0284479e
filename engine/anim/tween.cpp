/*
 * Creates tweens, keeps them in one process-wide list and advances them once per StepAll call. A
 * factory fills a Core and appends it to the list; the returned Tween handle shares that Core, so
 * setters and Kill act on the same state the step reads. Each step checks the target's life, uses
 * up the delay, captures the start value, and turns elapsed time into a pass's progress, which
 * Apply eases and writes. Ended tweens are first marked inactive and leave the list later, because
 * callbacks may make or kill tweens while the list is being walked.
 */
#include "engine/anim/tween.h"

#include <cmath>
#include <vector>

#include "engine/anim/animatable.h"
#include "engine/anim/animation_system.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

// State of one tween, owned jointly by the list and the handles to it, so a handle can still be
// asked about a tween that has left the list.
struct Tween::Core {
  enum class Kind { Position, LocalPosition, Scale, Rotation, LocalRotation, Value, Color, PunchScale, PunchPosition };
  Kind kind = Kind::Value;
  uint8_t axes = 0b111;  // components of a vector tween it writes
  // Raw pointer: follow it only after TargetGone has returned false.
  Transform* transform = nullptr;
  ColorChannel color;
  const Object* target = nullptr;       // for Kill(target); compared, never followed
  const GameObject* owner = nullptr;    // the target's object, for Kill(object)
  // Held jointly, so that its alive flag can still be read after the target is destroyed.
  std::shared_ptr<Life> targetLife;
  const Object* link = nullptr;
  std::shared_ptr<Life> linkLife;

  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};  // the end value; for a punch, the punch itself
  float duration = 0;
  double delayLeft = 0;
  // Passes to play; -1 repeats without end.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Linear;
  int vibrato = 10;
  float elasticity = 1;
  bool unscaled = false;
  bool ambient = false;
  bool paused = false;
  bool started = false;
  bool active = true;
  double elapsed = 0;  // after the delay
  long long createdFrame = 0;

  std::function<void(float)> onValue;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

namespace {
using Core = Tween::Core;
using Kind = Core::Kind;

// Slack in seconds for rounding: ten double steps of 0.1 add up to slightly less than 1 and would
// otherwise miss the end of a one-second tween.
constexpr double kTimeEpsilon = 1e-6;

struct TweenList {
  std::vector<std::shared_ptr<Core>> items;
  bool stepping = false;
};

// A callback may capture a handle to its own tween, which makes a reference cycle; emptying the
// callbacks breaks it and frees the Core.
void DropCallbacks(Core& c) {
  c.onValue = nullptr;
  c.onUpdate = nullptr;
  c.onComplete = nullptr;
}

TweenList& List() {
  static TweenList list;
  static const bool registered = ClassState::Register([] {
    for (auto& c : List().items) {
      // Handles kept elsewhere outlive the list, so they must see their tween as ended.
      c->active = false;
      DropCallbacks(*c);
    }
    List().items.clear();
  });
  (void)registered;
  return list;
}

// Returns the ends themselves, since a + (b - a) can miss b in floats: from 1e8 to 1 it gives 0.
float LerpExact(float a, float b, float t) {
  if (t == 0) return a;
  if (t == 1) return b;
  return a + (b - a) * t;
}

float& At(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float& At(engine::Color& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }

bool IsTransformKind(Kind k) { return k != Kind::Value && k != Kind::Color; }

Vector3 ReadTransform(const Core& c) {
  const Transform& t = *c.transform;
  switch (c.kind) {
    case Kind::Position:
      return t.position();
    case Kind::LocalPosition:
    case Kind::PunchPosition:
      return t.localPosition();
    case Kind::Scale:
    case Kind::PunchScale:
      return t.localScale();
    // Angles are interpolated per component, not along the shortest turn: from 350 to 10 passes
    // through 180.
    case Kind::Rotation:
      return t.eulerAngles();
    case Kind::LocalRotation:
      return t.localEulerAngles();
    default:
      return {};
  }
}

void WriteTransform(const Core& c, Vector3 v) {
  Transform& t = *c.transform;
  switch (c.kind) {
    case Kind::Position:
      t.SetPosition(v);
      break;
    case Kind::LocalPosition:
    case Kind::PunchPosition:
      t.SetLocalPosition(v);
      break;
    case Kind::Scale:
    case Kind::PunchScale:
      t.SetLocalScale(v);
      break;
    case Kind::Rotation:
      t.SetEulerAngles(v);
      break;
    case Kind::LocalRotation:
      t.SetLocalEulerAngles(v);
      break;
    default:
      break;
  }
}

// Runs when the tween first advances past its delay, not when it is made, so it starts from
// wherever the target is by then. Value tweens got their start from the caller.
void CaptureStart(Core& c) {
  c.started = true;
  if (IsTransformKind(c.kind)) {
    Vector3 v = ReadTransform(c);
    for (int i = 0; i < 3; ++i) c.from[i] = At(v, i);
  } else if (c.kind == Kind::Color) {
    engine::Color col = c.color.Get();
    for (int i = 0; i < 4; ++i) c.from[i] = At(col, i);
  }
}

// Writes the value at share `e` of the way (for punches: `t`, the pass's progress).
void Apply(Core& c, float progress) {
  const bool punch = c.kind == Kind::PunchScale || c.kind == Kind::PunchPosition;
  if (punch) {
    float wave = PunchWave(Evaluate(c.ease, progress), c.vibrato, c.elasticity);
    // The current vector is read again on each write, so axes outside the mask keep whatever other
    // code or tweens gave them.
    Vector3 v = ReadTransform(c);
    // A scale of 1 punched by 0.2 with vibrato 10 and linear ease is 1 + 0.2 * 0.95 = 1.19 at
    // progress 0.05. The end restores the captured start exactly, without the residue of the sine.
    for (int i = 0; i < 3; ++i)
      if (c.axes & (1u << i)) At(v, i) = progress >= 1 ? c.from[i] : c.from[i] + c.to[i] * wave;
    WriteTransform(c, v);
    return;
  }
  const float e = c.ease == Ease::Linear ? Mathf::Clamp01(progress) : Evaluate(c.ease, progress);
  switch (c.kind) {
    case Kind::Value:
      if (c.onValue) c.onValue(LerpExact(c.from[0], c.to[0], e));
      break;
    case Kind::Color: {
      // Read afresh so that a fade, which writes just alpha, leaves the other channels as they
      // are.
      engine::Color col = c.color.Get();
      for (int i = 0; i < 4; ++i)
        if (c.axes & (1u << i)) At(col, i) = LerpExact(c.from[i], c.to[i], e);
      c.color.Set(col);
      break;
    }
    default: {
      Vector3 v = ReadTransform(c);
      for (int i = 0; i < 3; ++i)
        if (c.axes & (1u << i)) At(v, i) = LerpExact(c.from[i], c.to[i], e);
      WriteTransform(c, v);
      break;
    }
  }
}

// The progress at which the last pass ends: a yoyo with an even number of passes ends where it began.
float EndProgress(const Core& c) {
  // Two yoyo passes end at 0, three at 1. An endless tween has no last pass; completing it through
  // Kill lands on 1.
  if (c.loopType == LoopType::Yoyo && c.loops > 0 && c.loops % 2 == 0) return 0;
  return 1;
}

bool TargetGone(const Core& c) {
  // A null life counts as present, so a value tween without a link is not ended here.
  return (c.targetLife && !c.targetLife->alive) || (c.linkLife && !c.linkLife->alive);
}

// The other callbacks stay until the list is next compacted (at the end of the
// next step): one of them may be running right now (a value callback that
// kills its own tween).
void Finish(Core& c, bool callComplete) {
  // Cleared before the callback runs, so a Kill from inside it returns early. Moving the callback
  // out first keeps it from running twice.
  c.active = false;
  std::function<void()> done = std::move(c.onComplete);
  c.onComplete = nullptr;
  if (callComplete && done) done();
}

std::shared_ptr<Core> Make(Kind kind, float duration) {
  static bool warned = false;
  if (!AnimationSystem::Current() && !warned) {
    warned = true;
    Log::Warning("tween made while no animation system is installed: it will not advance");
  }
  auto c = std::make_shared<Core>();
  c->kind = kind;
  c->duration = std::max(0.0f, duration);
  // StepAll skips a tween during the frame it was made in, so its first advance comes with a later
  // frame.
  c->createdFrame = Time::frameCount();
  List().items.push_back(c);
  return c;
}

Tween OnTransform(Transform* target, Kind kind, Vector3 to, float duration, uint8_t axes = 0b111) {
  if (!target) {
    Log::Warning("tween on no transform ignored");
    // An empty handle: the setters test core_ and do nothing on it, so chained calls still work.
    return {};
  }
  auto c = Make(kind, duration);
  c->transform = target;
  c->target = target;
  c->owner = target->gameObject();
  c->targetLife = target->life();
  c->axes = axes;
  for (int i = 0; i < 3; ++i) c->to[i] = At(to, i);
  return Tween(c);
}

}  // namespace

Tween Tween::Move(Transform* t, Vector3 to, float d) { return OnTransform(t, Kind::Position, to, d); }
// The zeros for the other axes are placeholders; the mask keeps them from being written.
Tween Tween::MoveX(Transform* t, float x, float d) { return OnTransform(t, Kind::Position, {x, 0, 0}, d, 0b001); }
Tween Tween::MoveY(Transform* t, float y, float d) { return OnTransform(t, Kind::Position, {0, y, 0}, d, 0b010); }
Tween Tween::LocalMove(Transform* t, Vector3 to, float d) { return OnTransform(t, Kind::LocalPosition, to, d); }
Tween Tween::LocalMoveX(Transform* t, float x, float d) {
  return OnTransform(t, Kind::LocalPosition, {x, 0, 0}, d, 0b001);
}
Tween Tween::LocalMoveY(Transform* t, float y, float d) {
  return OnTransform(t, Kind::LocalPosition, {0, y, 0}, d, 0b010);
}
Tween Tween::Scale(Transform* t, Vector3 to, float d) { return OnTransform(t, Kind::Scale, to, d); }
Tween Tween::Rotate(Transform* t, Vector3 to, float d) { return OnTransform(t, Kind::Rotation, to, d); }
Tween Tween::LocalRotate(Transform* t, Vector3 to, float d) { return OnTransform(t, Kind::LocalRotation, to, d); }

Tween Tween::PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
  Tween tw = OnTransform(t, Kind::PunchScale, punch, d);
  // The handle is empty when the transform was null.
  if (tw) {
    tw.core_->vibrato = std::max(1, vibrato);
    tw.core_->elasticity = Mathf::Clamp01(elasticity);
  }
  return tw;
}

Tween Tween::PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
  Tween tw = OnTransform(t, Kind::PunchPosition, punch, d);
  if (tw) {
    tw.core_->vibrato = std::max(1, vibrato);
    tw.core_->elasticity = Mathf::Clamp01(elasticity);
  }
  return tw;
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  auto c = Make(Kind::Value, duration);
  c->from[0] = from;
  c->to[0] = to;
  c->onValue = std::move(onUpdate);
  c->started = true;  // nothing to read at the start
  return Tween(c);
}

Tween Tween::Color(Component* target, engine::Color to, float duration) {
  ColorChannel channel = Animatable::ColorOf(target);
  // The code after this test follows target, so it relies on the channel being empty for a null
  // target.
  if (!channel) {
    Log::Warning(std::string("colour tween on a component without a colour (") +
                 (target ? target->TypeName() : "none") + ") ignored");
    return {};
  }
  auto c = Make(Kind::Color, duration);
  c->color = channel;
  c->target = target;
  c->owner = target->gameObject();
  c->targetLife = target->life();
  c->axes = 0b1111;
  for (int i = 0; i < 4; ++i) c->to[i] = At(to, i);
  return Tween(c);
}

Tween Tween::Fade(Component* target, float alpha, float duration) {
  Tween t = Color(target, engine::Color(0, 0, 0, alpha), duration);
  // Bit 3 is alpha. Narrowing the mask before the first step keeps the black passed above from
  // reaching the target.
  if (t) t.core_->axes = 0b1000;
  return t;
}

// Matches a tween by its target, its link or, when given a GameObject, the owner, which also
// catches tweens on that object's components. Returns how many it ended itself.
int Tween::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  int killed = 0;
  const auto* object = dynamic_cast<const GameObject*>(target);
  // A copy: completion callbacks may make or kill tweens.
  std::vector<std::shared_ptr<Core>> items = List().items;
  for (auto& c : items) {
    // An earlier completion callback in this loop may already have ended this one.
    if (!c->active) continue;
    bool match = c->target == target || c->link == target || (object && c->owner == object);
    if (!match) continue;
    Tween(c).Kill(complete);
    ++killed;
  }
  return killed;
}

void Tween::KillAll(bool complete) {
  std::vector<std::shared_ptr<Core>> items = List().items;
  for (auto& c : items)
    if (c->active) Tween(c).Kill(complete);
  // During a step the caller may be one of these callbacks, and destroying a function while it
  // runs is undefined behaviour. StepAll drops them when its walk is over.
  if (!List().stepping) {
    for (auto& c : List().items) DropCallbacks(*c);
    List().items.clear();
  }
}

int Tween::ActiveCount() {
  int n = 0;
  // Ended tweens stay in the list until it is compacted, so its size would count too many.
  for (const auto& c : List().items) n += c->active ? 1 : 0;
  return n;
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (core_ && !core_->started) core_->delayLeft = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_) {
    // Any negative count means endless, and 0 becomes a single pass.
    core_->loops = loops < 0 ? -1 : std::max(1, loops);
    core_->loopType = type;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  // Refused once the tween has ended, as nothing would call the function any more.
  if (core_ && core_->active) core_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_ && core_->active) core_->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
  if (core_) core_->unscaled = unscaled;
  return *this;
}
// The tween also ends when the linked object dies. A tween with no owner, such as a value tween,
// takes a linked GameObject as owner; an owner already set stays. Null removes the link.
Tween& Tween::SetLink(const Object* object) {
  if (core_) {
    core_->link = object;
    core_->linkLife = object ? object->life() : nullptr;
    if (!core_->owner) core_->owner = dynamic_cast<const GameObject*>(object);
  }
  return *this;
}

Tween& Tween::SetAmbient(bool ambient) {
  if (core_) core_->ambient = ambient;
  return *this;
}

void Tween::Kill(bool complete) {
  if (!core_ || !core_->active) return;
  Core& c = *core_;
  if (complete && !TargetGone(c)) {
    // A tween killed before its first step has no start value yet, and a punch or an even yoyo
    // ends on that value; without the capture it would write zeros.
    if (!c.started) CaptureStart(c);
    Apply(c, EndProgress(c));
    Finish(c, true);
    return;
  }
  // Without completion, or with the target gone, nothing is written and onComplete is discarded
  // uncalled.
  Finish(c, false);
}

void Tween::Pause() {
  if (core_) core_->paused = true;
}
void Tween::Play() {
  if (core_) core_->paused = false;
}
bool Tween::IsActive() const { return core_ && core_->active; }
bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->elapsed) : 0.0f; }

// The wait is over however the tween ends, killed or completed, and at once for an empty handle.
// The lambda shares the Core, so the wait may outlive the handle.
Tween::CompletionWait Tween::WaitForCompletion() const {
  std::shared_ptr<Core> c = core_;
  auto done = [c] { return !c || !c->active; };
  return CompletionWait(done);
}

void Tween::StepAll(double scaledDelta, double unscaledDelta, long long frame, float ambientSpeed) {
  TweenList& list = List();
  list.stepping = true;
  // By index: callbacks may append tweens (which wait for the next frame).
  for (size_t i = 0; i < list.items.size(); ++i) {
    // A callback that appends a tween can reallocate the vector, so the Core is held by a copy of
    // the pointer, not by a reference into the list.
    std::shared_ptr<Core> keep = list.items[i];
    Core& c = *keep;
    if (!c.active || c.createdFrame == frame) continue;
    // Tested before the pause, so a paused tween whose target died is still cleared away.
    if (TargetGone(c)) {
      Finish(c, false);
      continue;
    }
    if (c.paused) continue;
    double dt = c.unscaled ? unscaledDelta : scaledDelta;
    if (c.ambient) {
      if (ambientSpeed <= 0) continue;  // left exactly as it is: nothing to draw anew
      dt *= ambientSpeed;
    }
    if (c.delayLeft > 0) {
      // With 0.05 s of delay left and a frame of 0.08 s, delayLeft becomes -0.03 and the tween
      // advances by 0.03 s in this frame.
      c.delayLeft -= dt;
      if (c.delayLeft > kTimeEpsilon) continue;
      dt = std::max(0.0, -c.delayLeft);  // the part of the frame past the delay counts
      c.delayLeft = 0;
    }
    if (!c.started) CaptureStart(c);
    c.elapsed += dt;
    const double total = static_cast<double>(c.duration) * c.loops;
    // The final value is written from EndProgress rather than from elapsed time, so an overlong
    // frame cannot overshoot it. Endless tweens have a negative or zero total and are kept out by
    // the loops test.
    if (c.loops > 0 && c.elapsed >= total - kTimeEpsilon) {
      Apply(c, EndProgress(c));
      // Apply may run a value callback that kills this tween, and onUpdate may do so too, hence
      // the test of active before each further call.
      if (c.active && c.onUpdate) c.onUpdate();
      if (c.active) Finish(c, true);
      continue;
    }
    // An endless tween of zero duration stays at its end value, which also avoids dividing by
    // zero.
    float progress = 1;
    if (c.duration > 0) {
      // With a duration of 2, an elapsed 3.5 is 1.75 passes: progress 0.75 in pass 1, which a yoyo
      // plays backwards as 0.25.
      double passes = c.elapsed / c.duration;
      double whole = std::floor(passes);
      progress = static_cast<float>(passes - whole);
      if (c.loopType == LoopType::Yoyo && static_cast<long long>(whole) % 2 == 1) progress = 1 - progress;
    }
    Apply(c, progress);
    if (c.active && c.onUpdate) c.onUpdate();
  }
  list.stepping = false;
  // No tween callback is running from this walk any more, so ended tweens can be removed and their
  // callbacks destroyed, including those killed between steps.
  std::erase_if(list.items, [](const std::shared_ptr<Core>& c) {
    if (c->active) return false;
    DropCallbacks(*c);
    return true;
  });
}

}  // namespace engine
