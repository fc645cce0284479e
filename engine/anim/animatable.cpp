/*
 * Gives animation code one way to read and write a component's colour or picture. Registration
 * fills two process-wide lists of getters and setters keyed by type name, and a lookup turns a
 * component into a channel that refers either to its interface or to a list entry. Get and Set
 * then go straight through that channel without searching again. A channel holds a plain pointer
 * to its component and doesn't keep it alive, so whoever stores one must drop it before the
 * component is destroyed.
 */
#include "engine/anim/animatable.h"

#include <deque>

namespace engine {

struct ColorChannel::Access {
  std::string typeName;
  Animatable::ColorGetter get;
  Animatable::ColorSetter set;
};

struct SpriteChannel::Access {
  std::string typeName;
  Animatable::SpriteGetter get;
  Animatable::SpriteSetter set;
};

namespace {
// Registrations live for the whole process (like the component registry); a
// deque keeps the entries where they are, as channels point at them.
std::deque<ColorChannel::Access>& ColorTypes() {
  static std::deque<ColorChannel::Access> types;
  return types;
}
std::deque<SpriteChannel::Access>& SpriteTypes() {
  static std::deque<SpriteChannel::Access> types;
  return types;
}
template <class Entry>
const Entry* FindType(const std::deque<Entry>& types, std::string_view name) {
  for (const Entry& e : types)
    if (e.typeName == name) return &e;
  return nullptr;
}
// An empty name acts as a wildcard, which is how the Find functions accept a component of any
// type.
bool TypeMatches(const Component* c, std::string_view typeName) { return typeName.empty() || typeName == c->TypeName(); }
}  // namespace

Color ColorChannel::Get() const {
  if (direct_) return direct_->GetAnimatedColor();
  if (access_) return access_->get(*component_);
  // An empty channel reads as white, while Set on it does nothing, so neither needs a check
  // beforehand.
  return Color::white();
}

void ColorChannel::Set(Color c) const {
  if (direct_)
    direct_->SetAnimatedColor(c);
  else if (access_)
    access_->set(*component_, c);
}

std::shared_ptr<Sprite> SpriteChannel::Get() const {
  if (direct_) return direct_->GetAnimatedSprite();
  if (access_) return access_->get(*component_);
  return nullptr;
}

void SpriteChannel::Set(std::shared_ptr<Sprite> s) const {
  if (direct_)
    direct_->SetAnimatedSprite(std::move(s));
  else if (access_)
    access_->set(*component_, std::move(s));
}

void Animatable::RegisterColor(std::string typeName, ColorGetter get, ColorSetter set) {
  auto& types = ColorTypes();
  for (auto& e : types)
    if (e.typeName == typeName) {
      // Overwriting the entry in place keeps its address, so channels already resolved to this
      // type use the new functions from their next call.
      e.get = std::move(get);
      e.set = std::move(set);
      return;
    }
  types.push_back({std::move(typeName), std::move(get), std::move(set)});
}

void Animatable::RegisterSprite(std::string typeName, SpriteGetter get, SpriteSetter set) {
  auto& types = SpriteTypes();
  for (auto& e : types)
    if (e.typeName == typeName) {
      e.get = std::move(get);
      e.set = std::move(set);
      return;
    }
  types.push_back({std::move(typeName), std::move(get), std::move(set)});
}

ColorChannel Animatable::ColorOf(Component* component) {
  ColorChannel ch;
  if (!component) return ch;
  // The interface is tried first, so a component that implements it ignores any registration under
  // its type name. The channel's component is set only once one of the two routes is found, which
  // keeps a true channel usable.
  if (auto* direct = dynamic_cast<IAnimatableColor*>(component)) {
    ch.component_ = component;
    ch.direct_ = direct;
  } else if (const auto* access = FindType(ColorTypes(), component->TypeName())) {
    ch.component_ = component;
    ch.access_ = access;
  }
  return ch;
}

ColorChannel Animatable::FindColor(const GameObject* object, std::string_view typeName) {
  if (!object) return {};
  for (const auto& c : object->components()) {
    if (!c->IsAlive() || !TypeMatches(c.get(), typeName)) continue;
    // A component that passes the name test but has no colour doesn't end the search; the next one
    // in the object's order is tried.
    if (ColorChannel ch = ColorOf(c.get())) return ch;
  }
  return {};
}

SpriteChannel Animatable::SpriteOf(Component* component) {
  SpriteChannel ch;
  if (!component) return ch;
  if (auto* direct = dynamic_cast<IAnimatableSprite*>(component)) {
    ch.component_ = component;
    ch.direct_ = direct;
  } else if (const auto* access = FindType(SpriteTypes(), component->TypeName())) {
    ch.component_ = component;
    ch.access_ = access;
  }
  return ch;
}

SpriteChannel Animatable::FindSprite(const GameObject* object, std::string_view typeName) {
  if (!object) return {};
  for (const auto& c : object->components()) {
    if (!c->IsAlive() || !TypeMatches(c.get(), typeName)) continue;
    // As with colours, the first live match that really has a picture wins.
    if (SpriteChannel ch = SpriteOf(c.get())) return ch;
  }
  return {};
}

}  // namespace engine
