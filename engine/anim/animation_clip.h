// A stretch of animation: curves of key frames on objects below the animator
// (by a path of names relative to the animator's object, "" for the object
// itself) and events at points in time. A clip is a resource, read from a
// ".anim.json" file (format in engine/anim/README.md) or built in code, and is
// shared by every animator that plays it: it holds no per-object state.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

enum class AnimProperty : unsigned char {
  LocalPosition,     // x, y, z
  LocalScale,        // x, y, z
  LocalEulerAngles,  // x, y, z in degrees
  Color,             // r, g, b, a of the object's colour target
  Sprite,            // the object's picture (step keys)
  Active,            // the object's active flag (step keys)
};

enum class Interpolation : unsigned char {
  Linear,
  Step,    // holds each key's value until the next key
  Smooth,  // eases in and out of every key (flat tangents)
};

struct Keyframe {
  float time = 0;
  float value[4] = {0, 0, 0, 0};  // the curve's components, from its first one
};

struct AnimationCurve {
  std::string path;          // object below the animator's, "" for itself
  AnimProperty property = AnimProperty::LocalPosition;
  int first = 0;             // first component animated (0 = x / r)
  int count = 1;             // components animated, from `first`
  Interpolation interpolation = Interpolation::Linear;
  std::string component;     // Color / Sprite: the component type, "" for the first that has one
  std::vector<Keyframe> keys;                    // in increasing time
  std::vector<std::shared_ptr<Sprite>> sprites;  // Sprite: value[0] of a key indexes this list

  /// The curve's components at `time` (before the first key: the first key's
  /// value; after the last: the last's) into out[0 .. count-1].
  void Sample(float time, float* out) const;
};

struct AnimationEventSpec {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
};

class AnimationClip {
 public:
  /// Reads a clip file; nullptr (after a log line naming the file) when it is not a valid clip.
  static std::shared_ptr<AnimationClip> FromFile(const std::string& file);
  static std::shared_ptr<AnimationClip> FromJson(const std::string& text, const std::string& sourceName);

  std::string name;
  /// Seconds of one pass. A clip read without one lasts until its last key or event.
  float length = 1;
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEventSpec> events;  // in increasing time

  /// Adds a curve and returns it for its keys; keys must be added in increasing time.
  AnimationCurve& AddCurve(std::string path, AnimProperty property, int first, int count,
                           Interpolation interpolation = Interpolation::Linear);
  void AddEvent(AnimationEventSpec event);
  /// Puts the keys and events in time order and fixes the length if unset (<= 0).
  void Finish();
};

}  // namespace engine
