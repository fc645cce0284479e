/*
 * Runs a controller's state machine and writes the current clip's values to the objects below the
 * animator. Bind resolves each curve to a slot, a shared record of one property and its value at
 * binding time, so curves address slots by index afterwards. Step then drives the frame: it
 * advances time, fires the events crossed, takes at most one transition and applies the pose. Each
 * state change goes through SwitchTo, which bumps a generation counter. Event handlers may switch
 * states or destroy the animator, so code that has called them checks that counter and the life
 * flag before going on.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/live_list.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"

namespace engine {

// One animated property of one object, shared by every curve of every clip
// that animates it.
struct Animator::Slot {
  // Property, transform and holder component together identify a slot; SlotFor reuses a slot when
  // all that apply match.
  AnimProperty property = AnimProperty::LocalPosition;
  Ref<Transform> transform;
  Ref<Component> component;  // the colour or picture holder
  ColorChannel color;
  SpriteChannel sprite;
  // Values noted at binding: x, y, z for vectors, r, g, b, a for colours, and 1 or 0 in the first
  // entry for the active flag.
  float defaults[4] = {0, 0, 0, 0};
  std::shared_ptr<Sprite> defaultSprite;
  // Union of the masks of all curves bound to this slot. Only these components are ever put back,
  // so the others stay under the control of other code.
  uint8_t mask = 0;  // components some clip animates
};

namespace {

constexpr int kMaxPassesPerStep = 8;  // events of at most this many passes fire in one step
// Tolerance in seconds for comparing event times, so that rounding in the accumulated time neither
// drops an event on a step boundary nor fires it twice.
constexpr double kEventEpsilon = 1e-6;

// Built on first use, and shared by all animators.
LiveList<Animator>& Enabled() {
  static LiveList<Animator> list;
  return list;
}

float& At(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float& At(Color& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }

// Callers pass only the three vector properties, so the default case stands for the Euler angles
// here and in WriteVector.
Vector3 ReadVector(const Transform& t, AnimProperty p) {
  switch (p) {
    case AnimProperty::LocalPosition:
      return t.localPosition();
    case AnimProperty::LocalScale:
      return t.localScale();
    default:
      return t.localEulerAngles();
  }
}

void WriteVector(Transform& t, AnimProperty p, Vector3 v) {
  switch (p) {
    case AnimProperty::LocalPosition:
      t.SetLocalPosition(v);
      break;
    case AnimProperty::LocalScale:
      t.SetLocalScale(v);
      break;
    default:
      t.SetLocalEulerAngles(v);
      break;
  }
}

// One bit per component, lowest first. A curve with first 1 and count 2 gives ((1 << 2) - 1) << 1
// = 6, which is y and z.
uint8_t MaskOf(const AnimationCurve& c) { return static_cast<uint8_t>(((1u << c.count) - 1u) << c.first); }

}  // namespace

// Tries the full name, then the part after the last dot. "Base Layer.idle" matches "idle", but
// "Base Layer.a.b" does not match a state called "a.b", because only "b" is compared. An info that
// describes no state matches nothing.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
  if (name.empty()) return false;
  if (stateName == name) return true;
  auto dot = stateName.rfind('.');
  return dot != std::string_view::npos && stateName.substr(dot + 1) == name;
}

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Deserialize(FieldReader& in) {
  std::shared_ptr<AnimatorController> c;
  in.Resource("controller", c);
  // A missing controller leaves the present one in place.
  if (c) SetController(std::move(c));
  in.Read("speed", speed);
  in.Read("unscaledTime", unscaledTime);
  in.Read("ambient", ambient);
}

void Animator::Awake() {
  // Until this is set, SetController only stores the controller, since the objects its clips name
  // may not be there yet.
  awoken_ = true;
  EnsureBound();
}

void Animator::OnEnable() {
  // The restart also resets the parameters, so values set while disabled are lost unless Play was
  // called, which clears this flag.
  if (restartOnEnable_) {
    restartOnEnable_ = false;
    Rebind();
  }
  Enabled().Add(this);
}

void Animator::OnDisable() {
  Enabled().Remove(this);
  // An animator that never bound has nothing to start over; EnsureBound will start it when it can.
  restartOnEnable_ = bound_;
}

void Animator::ForEachEnabled(const std::function<void(Animator&)>& fn) { Enabled().ForEach(fn); }

size_t Animator::EnabledCount() { return Enabled().Count(); }

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  // Must run while the old slots still exist, because they hold the values to put back.
  if (bound_) Unbind(true);
  controller_ = std::move(controller);
  current_ = -1;
  ResetParameters();
  if (awoken_) EnsureBound();
}

// Does nothing once bound, so Awake, SetController and each Step can call it freely. If the
// controller had no states earlier, the binding happens on the first Step after it gains some.
void Animator::EnsureBound() {
  if (bound_ || !Ready() || !gameObject()) return;
  Bind();
  current_ = -1;
  SwitchTo(controller_->defaultState, 0);
}

// Builds the slots and, for each state, a list parallel to its clip's curves. A curve whose target
// or component is not found keeps slot -1 and is skipped later, while the rest of the clip still
// plays. Current values are noted as defaults, so an earlier binding must be undone first or
// animated values would be taken for the originals.
void Animator::Bind() {
  slots_.clear();
  stateBindings_.assign(controller_->states.size(), {});
  for (size_t s = 0; s < controller_->states.size(); ++s) {
    const auto& clip = controller_->states[s].clip;
    if (!clip) continue;
    auto& bindings = stateBindings_[s];
    bindings.resize(clip->curves.size());
    for (size_t c = 0; c < clip->curves.size(); ++c) {
      const AnimationCurve& curve = clip->curves[c];
      Transform* target = curve.path.empty() ? transform() : transform()->Find(curve.path);
      if (!target) {
        WarnOnce("path:" + curve.path, "animator on " + gameObject()->HierarchyPath() + ": clip " + clip->name +
                                           " animates '" + curve.path + "', which is not below it");
        continue;
      }
      int slot = SlotFor(curve, target);
      if (slot < 0) continue;
      bindings[c] = {slot, MaskOf(curve)};
      // Curves from several clips can share a slot: one animating x (1) and one animating y (2)
      // leave the mask at 3.
      slots_[slot].mask |= MaskOf(curve);
    }
  }
  // Sized here so that SwitchTo can reuse it without allocating.
  scratchMask_.assign(slots_.size(), 0);
  bound_ = true;
}

// Finds or creates the slot for a curve and returns its index, or -1 when no component can hold
// the colour or picture. An index is returned because adding slots can move the vector's contents.
int Animator::SlotFor(const AnimationCurve& curve, Transform* target) {
  Component* holder = nullptr;
  ColorChannel color;
  SpriteChannel sprite;
  if (curve.property == AnimProperty::Color) {
    color = Animatable::FindColor(target->gameObject(), curve.component);
    holder = color.component();
  } else if (curve.property == AnimProperty::Sprite) {
    sprite = Animatable::FindSprite(target->gameObject(), curve.component);
    holder = sprite.component();
  }
  bool needsHolder = curve.property == AnimProperty::Color || curve.property == AnimProperty::Sprite;
  if (needsHolder && !holder) {
    WarnOnce("holder:" + curve.path, "animator on " + gameObject()->HierarchyPath() + ": '" + curve.path +
                                         "' has no component with a " +
                                         (curve.property == AnimProperty::Color ? "colour" : "picture"));
    return -1;
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    // Sharing one slot keeps a single noted value per property, whichever clips animate it.
    if (s.property == curve.property && s.transform.get() == target && (!needsHolder || s.component.get() == holder))
      return static_cast<int>(i);
  }
  Slot& s = slots_.emplace_back();
  s.property = curve.property;
  s.transform = target;
  s.component = holder;
  s.color = color;
  s.sprite = sprite;
  switch (curve.property) {
    case AnimProperty::LocalPosition:
    case AnimProperty::LocalScale:
    case AnimProperty::LocalEulerAngles: {
      Vector3 v = ReadVector(*target, curve.property);
      for (int i = 0; i < 3; ++i) s.defaults[i] = At(v, i);
      break;
    }
    case AnimProperty::Color: {
      Color c = color.Get();
      for (int i = 0; i < 4; ++i) s.defaults[i] = At(c, i);
      break;
    }
    case AnimProperty::Sprite:
      s.defaultSprite = sprite.Get();
      break;
    case AnimProperty::Active:
      s.defaults[0] = target->gameObject()->activeSelf() ? 1.0f : 0.0f;
      break;
  }
  return static_cast<int>(slots_.size() - 1);
}

// Reads the present value, replaces only the masked components and writes it back, so components
// outside the mask survive. Objects or components that are gone are skipped.
void Animator::WriteDefaults(const Slot& s, uint8_t mask) {
  if (!mask) return;
  Transform* t = s.transform.get();
  if (!t) return;
  switch (s.property) {
    case AnimProperty::LocalPosition:
    case AnimProperty::LocalScale:
    case AnimProperty::LocalEulerAngles: {
      Vector3 v = ReadVector(*t, s.property);
      for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) At(v, i) = s.defaults[i];
      WriteVector(*t, s.property, v);
      break;
    }
    case AnimProperty::Color: {
      if (!s.component) return;
      Color c = s.color.Get();
      for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) At(c, i) = s.defaults[i];
      s.color.Set(c);
      break;
    }
    case AnimProperty::Sprite:
      if (s.component) s.sprite.Set(s.defaultSprite);
      break;
    case AnimProperty::Active:
      t->gameObject()->SetActive(s.defaults[0] >= 0.5f);
      break;
  }
}

void Animator::Unbind(bool restoreValues) {
  // Each slot goes back by its full mask, covering what any clip could have changed and not just
  // the current one.
  if (restoreValues)
    for (const Slot& s : slots_) WriteDefaults(s, s.mask);
  slots_.clear();
  stateBindings_.clear();
  scratchMask_.clear();
  bound_ = false;
}

// Rebuilds the values in the controller's parameter order; the rest of the class relies on equal
// indices in both lists. Triggers start cleared whatever their default says.
void Animator::ResetParameters() {
  params_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) {
    ParamValue v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.type == AnimatorParameterType::Trigger ? false : p.defaultBool;
    params_.push_back(v);
  }
}

void Animator::Rebind() {
  restartOnEnable_ = false;
  if (!Ready()) return;
  // Back to the noted values first, so that binding again notes the same ones.
  if (bound_) Unbind(true);
  ResetParameters();
  Bind();
  current_ = -1;
  SwitchTo(controller_->defaultState, 0);
}

// The one place where the current state changes. The state must be a valid index, as it is used
// unchecked to look up the length. Time 0.5 on a 2 s state starts at 1 s, and negative times
// become 0.
void Animator::SwitchTo(int state, float normalizedTime) {
  // Properties the new state leaves alone go back to their noted values.
  if (bound_ && state >= 0 && state < static_cast<int>(stateBindings_.size())) {
    std::fill(scratchMask_.begin(), scratchMask_.end(), 0);
    for (const CurveBinding& b : stateBindings_[state])
      if (b.slot >= 0) scratchMask_[b.slot] |= b.mask;
    // A slot with mask 7 whose x alone is animated by the new state gets 7 & ~1 = 6, so y and z
    // return to their noted values and x is left for the pose.
    for (size_t i = 0; i < slots_.size(); ++i) WriteDefaults(slots_[i], slots_[i].mask & ~scratchMask_[i]);
  }
  current_ = state;
  time_ = static_cast<double>(std::max(0.0f, normalizedTime)) * controller_->states[state].length();
  // Makes the next Step show this exact time and fire the events lying on it, instead of
  // advancing.
  fresh_ = true;
  // Lets FireEvents and Step notice a switch even when the same state was played again.
  ++generation_;
}

// Takes effect at once, but the pose is written by the next Step. Playing the current state
// restarts it. A bad layer, controller or name is reported once and leaves everything as it was.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (layer > 0) {
    WarnOnce("layer", "animator on " + gameObject()->HierarchyPath() + ": only layer 0 exists");
    return;
  }
  if (!Ready()) {
    WarnOnce("nocontroller", "animator on " + gameObject()->HierarchyPath() + " has no controller to play '" +
                                 std::string(stateName) + "'");
    return;
  }
  int state = controller_->StateIndex(stateName);
  if (state < 0) {
    WarnOnce("state:" + std::string(stateName),
             "animator on " + gameObject()->HierarchyPath() + ": no state '" + std::string(stateName) + "'");
    return;
  }
  // The caller chose a state, so enabling the animator later must not replace it with the default
  // one.
  restartOnEnable_ = false;
  if (!bound_) {
    Bind();
  }
  SwitchTo(state, normalizedTime);
}

bool Animator::HasState(std::string_view stateName) const {
  return controller_ && controller_->StateIndex(stateName) >= 0;
}

// Keys are kept for the animator's whole life, across rebinding and controller changes, so a
// problem met every frame is logged once.
void Animator::WarnOnce(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning(message);
}

// Looks up a value by name and type for the setters. The size check matters because parameters
// added to the controller after the last reset have no value here yet.
Animator::ParamValue* Animator::Param(std::string_view name, AnimatorParameterType type, const char* what) {
  int index = controller_ ? controller_->ParameterIndex(name) : -1;
  if (index < 0 || index >= static_cast<int>(params_.size()) || controller_->parameters[index].type != type) {
    std::string where = gameObject() ? gameObject()->HierarchyPath() : "?";
    WarnOnce(std::string("param:") + std::string(name),
             "animator on " + where + ": no " + what + " parameter '" + std::string(name) + "'");
    return nullptr;
  }
  return &params_[index];
}

// The getters' lookup stays silent; they answer false or 0 when the name or type does not match.
const Animator::ParamValue* Animator::Param(std::string_view name, AnimatorParameterType type) const {
  int index = controller_ ? controller_->ParameterIndex(name) : -1;
  if (index < 0 || index >= static_cast<int>(params_.size()) || controller_->parameters[index].type != type)
    return nullptr;
  return &params_[index];
}

void Animator::SetTrigger(std::string_view name) {
  if (auto* p = Param(name, AnimatorParameterType::Trigger, "trigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = Param(name, AnimatorParameterType::Trigger, "trigger")) p->b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const auto* p = Param(name, AnimatorParameterType::Trigger);
  return p && p->b;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = Param(name, AnimatorParameterType::Bool, "bool")) p->b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const auto* p = Param(name, AnimatorParameterType::Bool);
  return p && p->b;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (auto* p = Param(name, AnimatorParameterType::Int, "int")) p->i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const auto* p = Param(name, AnimatorParameterType::Int);
  return p ? p->i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = Param(name, AnimatorParameterType::Float, "float")) p->f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const auto* p = Param(name, AnimatorParameterType::Float);
  return p ? p->f : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!Ready() || current_ < 0 || layer > 0) return info;
  const AnimatorState& s = controller_->states[current_];
  info.name = s.name;
  info.length = s.length();
  // Not wrapped: 3 s into a 2 s state gives 1.5, looping or not.
  info.normalizedTime = static_cast<float>(time_ / s.length());
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

// Ids count up from 1 and are not reused after removal.
int Animator::AddEventHandler(std::string name, EventHandler handler) {
  handlers_.push_back({nextHandler_, std::move(name), std::move(handler)});
  return nextHandler_++;
}

void Animator::RemoveEventHandler(int id) {
  std::erase_if(handlers_, [id](const NamedHandler& h) { return h.id == id; });
}

// All conditions must hold, so a transition without any passes straight away. An index without a
// value counts as not holding.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    if (c.parameter < 0 || c.parameter >= static_cast<int>(params_.size())) return false;
    const ParamValue& v = params_[c.parameter];
    AnimatorParameterType type = controller_->parameters[c.parameter].type;
    float number = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If:
        holds = v.b;
        break;
      case ConditionMode::IfNot:
        holds = !v.b;
        break;
      case ConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case ConditionMode::Less:
        holds = number < c.threshold;
        break;
      case ConditionMode::Equals:
        // An exact comparison, also for floats.
        holds = number == c.threshold;
        break;
      case ConditionMode::NotEqual:
        holds = number != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Takes the first transition that qualifies, in the controller's order, so that order sets
// priority. Transitions into the current state are skipped for the any-state kind unless they
// allow it.
bool Animator::TakeTransition() {
  const auto& transitions = controller_->transitions;
  if (transitions.empty()) return false;
  float normalized = static_cast<float>(time_ / controller_->states[current_].length());
  // Transitions from any state are looked at before those of the current one.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : transitions) {
      bool fromAny = t.from == AnimatorTransition::kAnyState;
      if (pass == 0 ? !fromAny : t.from != current_) continue;
      if (fromAny && !t.canTransitionToSelf && t.to == current_) continue;
      // Compared with the growing time, not the position within a pass. With an exit time of 0.9,
      // a looping state can leave at any moment from 0.9 on, including 1.2.
      if (t.hasExitTime && normalized < t.exitTime) continue;
      if (!ConditionsHold(t)) continue;
      // Only the triggers of the transition taken are used up; others stay set for a later one.
      // ConditionsHold has already checked these indices.
      for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter].b = false;
      SwitchTo(t.to, 0);
      return true;
    }
  }
  return false;
}

// Calls the named handlers first, then the event targets among the object's components. Any of
// them may destroy this animator, so after each call the life flag is read before touching a
// member.
void Animator::Dispatch(const AnimationEventSpec& spec) {
  AnimationEvent e;
  e.functionName = spec.functionName;
  e.stringParameter = spec.stringParameter;
  e.intParameter = spec.intParameter;
  e.floatParameter = spec.floatParameter;
  e.time = spec.time;
  e.animator = this;
  // A shared copy, so the flag can still be read after the animator itself is gone.
  std::shared_ptr<Life> life = this->life();
  bool handled = false;
  // Copies: a handler may add or remove handlers while it runs.
  std::vector<EventHandler> own;
  for (const NamedHandler& h : handlers_)
    if (h.name == spec.functionName && h.handler) own.push_back(h.handler);
  for (const EventHandler& h : own) {
    h(e);
    handled = true;
    if (!life->alive) return;
  }
  GameObject* object = gameObject();
  // By index: a handler may add components to the object.
  for (size_t i = 0; i < object->components().size(); ++i) {
    Component* c = object->components()[i].get();
    auto* target = dynamic_cast<AnimationEventTarget*>(c);
    if (!target || !c->IsAlive()) continue;
    // The call stands on the left of the || so that it runs even when an earlier receiver has
    // handled the event.
    handled = target->HandleAnimationEvent(e) || handled;
    if (!life->alive) return;
  }
  if (!handled)
    WarnOnce("event:" + spec.functionName, "animator on " + object->HierarchyPath() + ": event '" +
                                               spec.functionName + "' has no receiver");
}

// Has two modes: events lying on the start time, for a state just played, or events after from up
// to and including to. The open start keeps an event on the boundary from firing again in the next
// step.
void Animator::FireEvents(double from, double to, bool exactlyAtFrom) {
  const AnimatorState& state = controller_->states[current_];
  const auto& clip = state.clip;
  if (!clip || clip->events.empty()) return;
  const double length = clip->length;
  const uint32_t generation = generation_;
  std::shared_ptr<Life> life = this->life();
  auto fire = [&](const AnimationEventSpec& e) {
    Dispatch(e);
    // Stop when the event ended this animator or played another state.
    return life->alive && generation_ == generation;
  };
  if (exactlyAtFrom) {
    long pass = state.loop ? static_cast<long>(std::floor(from / length)) : 0;
    // Looping with length 2 and from 2.5 gives pass 1 and local time 0.5, so a state played from
    // the middle of a later pass still meets its event.
    double local = from - pass * length;
    for (const AnimationEventSpec& e : clip->events)
      if (std::fabs(e.time - local) <= kEventEpsilon && !fire(e)) return;
    return;
  }
  if (to <= from) return;
  long firstPass = 0, lastPass = 0;
  if (state.loop) {
    firstPass = static_cast<long>(std::floor(from / length));
    lastPass = static_cast<long>(std::floor(to / length));
    // Keeps only the latest passes after a very long step: with lastPass 20 the loop starts at 13
    // at the earliest, which makes eight.
    firstPass = std::max(firstPass, lastPass - kMaxPassesPerStep + 1);
  }
  for (long pass = firstPass; pass <= lastPass; ++pass) {
    for (const AnimationEventSpec& e : clip->events) {
      // With length 2, from 1.5 and to 4.5, an event at 0.5 has candidates 0.5, 2.5 and 4.5, and
      // the last two fire.
      double at = pass * length + e.time;
      if (at > from + kEventEpsilon && at <= to + kEventEpsilon && !fire(e)) return;
    }
  }
}

// Maps the growing time to clip time: 5 s into a 2 s state is 1 s when looping and 2 s otherwise,
// which holds the final pose.
float Animator::LocalTime() const {
  const AnimatorState& state = controller_->states[current_];
  double length = state.length();
  if (state.loop) return static_cast<float>(std::fmod(time_, length));
  return static_cast<float>(std::min(time_, length));
}

// Samples each bound curve and writes its components over the present value, so a curve for y
// alone leaves x and z as they are. Where two curves write the same component, the later one wins.
void Animator::ApplyPose() {
  const AnimatorState& state = controller_->states[current_];
  if (!state.clip || !bound_) return;
  const float t = LocalTime();
  const auto& bindings = stateBindings_[current_];
  const auto& curves = state.clip->curves;
  float v[4];
  for (size_t i = 0; i < curves.size() && i < bindings.size(); ++i) {
    if (bindings[i].slot < 0) continue;
    const Slot& s = slots_[bindings[i].slot];
    Transform* target = s.transform.get();
    if (!target) continue;
    const AnimationCurve& c = curves[i];
    c.Sample(t, v);
    switch (c.property) {
      case AnimProperty::LocalPosition:
      case AnimProperty::LocalScale:
      case AnimProperty::LocalEulerAngles: {
        Vector3 value = ReadVector(*target, c.property);
        // With first 1 and count 2, v[0] goes to y and v[1] to z.
        for (int k = 0; k < c.count; ++k) At(value, c.first + k) = v[k];
        WriteVector(*target, c.property, value);
        break;
      }
      case AnimProperty::Color: {
        if (!s.component) break;
        Color value = s.color.Get();
        for (int k = 0; k < c.count; ++k) At(value, c.first + k) = v[k];
        s.color.Set(value);
        break;
      }
      case AnimProperty::Sprite: {
        if (!s.component) break;
        // The sampled number is an index into the curve's pictures; one out of range leaves the
        // shown picture alone.
        int index = static_cast<int>(v[0]);
        if (index >= 0 && index < static_cast<int>(c.sprites.size())) s.sprite.Set(c.sprites[index]);
        break;
      }
      case AnimProperty::Active:
        target->gameObject()->SetActive(v[0] >= 0.5f);
        break;
    }
  }
}

// Events and transitions come before the pose, so the values written belong to the state the step
// ends in.
void Animator::Step(float seconds) {
  if (!Ready()) return;
  EnsureBound();
  if (current_ < 0) return;
  std::shared_ptr<Life> life = this->life();
  double advance = static_cast<double>(seconds) * speed;
  bool transitioned = false;
  // A few rounds at most: an event or a transition can start another state,
  // whose own start events then fire in the same step.
  for (int round = 0; round < 4; ++round) {
    const uint32_t generation = generation_;
    if (fresh_) {
      fresh_ = false;
      // A state just played is shown at its start time, so this step's time is not spent on it.
      FireEvents(time_, time_, true);
    } else if (advance > 0) {
      double from = time_;
      time_ += advance * controller_->states[current_].speed;
      // The frame's time is spent once; a later round must not add it again.
      advance = 0;
      FireEvents(from, time_, false);
    }
    // The life flag comes first, since no member may be read once the animator is gone. A handler
    // may also have removed the controller.
    if (!life->alive || !Ready()) return;
    if (generation != generation_) continue;
    // One transition per step, so states with unconditional transitions to each other cannot cycle
    // within a frame.
    if (!transitioned && TakeTransition()) {
      transitioned = true;
      continue;
    }
    break;
  }
  ApplyPose();
}

}  // namespace engine
