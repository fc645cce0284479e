/*
 * Evaluates key frame curves and assembles clips from them. Curves and events are added first,
 * then Finish sorts them and settles the length; Sample relies on that time order. Sampling only
 * reads the curve, so animators can share one clip.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

void AnimationCurve::Sample(float time, float* out) const {
  if (keys.empty()) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  // Keys are few (a handful per curve): a linear scan beats a search here.
  size_t next = 0;
  while (next < keys.size() && keys[next].time <= time) ++next;
  // Here the time lies before the first key, or at or after the last, so the end value is held.
  if (next == 0 || next == keys.size()) {
    const Keyframe& k = next == 0 ? keys.front() : keys.back();
    for (int i = 0; i < count; ++i) out[i] = k.value[i];
    return;
  }
  const Keyframe& a = keys[next - 1];
  const Keyframe& b = keys[next];
  if (interpolation == Interpolation::Step) {
    for (int i = 0; i < count; ++i) out[i] = a.value[i];
    return;
  }
  float span = b.time - a.time;
  // Keys at 1 and 3 sampled at 1.5 give t = 0.25; Smooth then turns that into 0.15625.
  float t = span > 0 ? (time - a.time) / span : 1.0f;
  if (interpolation == Interpolation::Smooth) t = t * t * (3 - 2 * t);
  for (int i = 0; i < count; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
}

AnimationCurve& AnimationClip::AddCurve(std::string path, AnimProperty property, int first, int count,
                                        Interpolation interpolation) {
  // The returned reference points into the curves vector, so fill in the keys before adding
  // another curve, which may move it.
  AnimationCurve& c = curves.emplace_back();
  c.path = std::move(path);
  c.property = property;
  c.first = std::clamp(first, 0, 3);
  // Keeps first + count within the four values of a key: first 2 with count 4 becomes count 2.
  c.count = std::clamp(count, 1, 4 - c.first);
  // Pictures and the active flag have no values in between.
  c.interpolation = (property == AnimProperty::Sprite || property == AnimProperty::Active) ? Interpolation::Step
                                                                                             : interpolation;
  return c;
}

void AnimationClip::AddEvent(AnimationEventSpec event) { events.push_back(std::move(event)); }

void AnimationClip::Finish() {
  float last = 0;
  for (AnimationCurve& c : curves) {
    // A stable sort keeps keys of equal time in the order they were added, and Sample uses the
    // last of them from that instant on.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEventSpec& a, const AnimationEventSpec& b) { return a.time < b.time; });
  if (!events.empty()) last = std::max(last, events.back().time);
  if (length <= 0) length = last;
  // A clip of one instant still needs a length to measure normalised time by.
  if (length < 1.0f / 60.0f) length = 1.0f / 60.0f;
}

}  // namespace engine
