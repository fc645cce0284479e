// How animation clips and tweens reach the colour and the picture of a
// component without knowing its type. A component either implements one of
// the small interfaces below, or its type is registered by name with a getter
// and a setter (for types that cannot depend on engine/anim, such as the
// render layer's SpriteRenderer, registered by RegisterAnimComponents()).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Sprite;

/// A component whose tint animation clips and colour tweens may change.
class IAnimatableColor {
 public:
  virtual ~IAnimatableColor() = default;
  virtual Color GetAnimatedColor() const = 0;
  virtual void SetAnimatedColor(Color color) = 0;
};

/// A component whose picture sprite keys may swap.
class IAnimatableSprite {
 public:
  virtual ~IAnimatableSprite() = default;
  virtual std::shared_ptr<Sprite> GetAnimatedSprite() const = 0;
  virtual void SetAnimatedSprite(std::shared_ptr<Sprite> sprite) = 0;
};

/// The colour of one component, found once and used many times.
class ColorChannel {
 public:
  struct Access;  // a registered type's getter and setter
  ColorChannel() = default;
  explicit operator bool() const { return component_ != nullptr; }
  Component* component() const { return component_; }
  Color Get() const;
  void Set(Color c) const;

 private:
  friend class Animatable;
  Component* component_ = nullptr;
  IAnimatableColor* direct_ = nullptr;
  const Access* access_ = nullptr;
};

/// The picture of one component.
class SpriteChannel {
 public:
  struct Access;  // a registered type's getter and setter
  SpriteChannel() = default;
  explicit operator bool() const { return component_ != nullptr; }
  Component* component() const { return component_; }
  std::shared_ptr<Sprite> Get() const;
  void Set(std::shared_ptr<Sprite> s) const;

 private:
  friend class Animatable;
  Component* component_ = nullptr;
  IAnimatableSprite* direct_ = nullptr;
  const Access* access_ = nullptr;
};

class Animatable {
 public:
  using ColorGetter = std::function<Color(Component&)>;
  using ColorSetter = std::function<void(Component&, Color)>;
  using SpriteGetter = std::function<std::shared_ptr<Sprite>(Component&)>;
  using SpriteSetter = std::function<void(Component&, std::shared_ptr<Sprite>)>;

  /// Registers the colour of a component type known by its TypeName().
  static void RegisterColor(std::string typeName, ColorGetter get, ColorSetter set);
  static void RegisterSprite(std::string typeName, SpriteGetter get, SpriteSetter set);
  /// Typed shorthands: RegisterColor<SpriteRenderer>("SpriteRenderer", &SpriteRenderer::color).
  template <class T>
  static void RegisterColor(std::string typeName, Color T::*member) {
    RegisterColor(
        std::move(typeName), [member](Component& c) { return static_cast<T&>(c).*member; },
        [member](Component& c, Color v) { static_cast<T&>(c).*member = v; });
  }
  template <class T>
  static void RegisterSprite(std::string typeName, std::shared_ptr<Sprite> T::*member) {
    RegisterSprite(
        std::move(typeName), [member](Component& c) { return static_cast<T&>(c).*member; },
        [member](Component& c, std::shared_ptr<Sprite> v) { static_cast<T&>(c).*member = std::move(v); });
  }

  /// The colour of `component`; empty when it has none.
  static ColorChannel ColorOf(Component* component);
  /// The first component of `object` with a colour (of the named type when
  /// `typeName` is not empty); empty when there is none.
  static ColorChannel FindColor(const GameObject* object, std::string_view typeName = {});
  static SpriteChannel SpriteOf(Component* component);
  static SpriteChannel FindSprite(const GameObject* object, std::string_view typeName = {});
};

}  // namespace engine
