// A small particle effect (sparkles, stars, bubbles): sprites emitted at a
// rate over time and in bursts, each living for a while, flying off at a
// random speed within a spread of directions, pulled by gravity, growing or
// shrinking and fading from a start to an end colour. Drawn in the world like
// any sprite (sorting layer and order), stepped in the animation phase.
// Without a sprite it draws soft round dots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/scene/renderer_2d.h"

namespace engine {

class Sprite;

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
};

class ParticleEmitter : public Renderer2D {
 public:
  const char* TypeName() const override { return "ParticleEmitter"; }
  /// Fields: the public members below by their names; "bursts" is a list of
  /// {"time", "count"}; "startSpeed", "startSize", "startRotation" are [min, max].
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;
  void Draw(RenderContext& context, const Camera& camera) override;
  Rect bounds() const override;

  std::shared_ptr<Sprite> sprite;
  float duration = 5;          // seconds of one emission cycle
  bool loop = true;            // cycles again after `duration`
  bool playOnAwake = true;     // starts (afresh) whenever enabled
  float startLifetime = 1;     // seconds each particle lives
  Vector2 startSpeed{1, 2};    // world units per second, [min, max]
  Vector2 startSize{0.2f, 0.3f};  // world units, [min, max]
  Vector2 startRotation{0, 0};    // degrees, [min, max]
  float angularVelocity = 0;   // degrees per second
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};  // reached at the end of each particle's life
  float endSizeScale = 1;      // size at the end of life over the start size
  float gravityModifier = 0;   // times 9.81 world units per second², downwards
  float rateOverTime = 10;     // particles per second
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  float direction = 90;        // degrees, 0 = right, 90 = up (in the emitter's frame)
  float spread = 360;          // degrees around `direction`
  float radius = 0;            // particles start within this distance of the emitter
  float simulationSpeed = 1;   // multiplies the time
  bool worldSpace = false;     // particles stay where emitted when the emitter moves
  uint32_t randomSeed = 0;     // 0: a sequence of its own from the run seed
  bool ambient = false;        // decoration: winds down on a screen left alone (IdleClock)

  void Play();
  /// Stops emitting; with `clear`, also removes the particles alive.
  void Stop(bool clear = false);
  void Clear();
  /// Emits `count` particles at once (also while stopped).
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return static_cast<float>(cycleTime_); }

  /// Advances by `seconds` (times simulationSpeed); the animation system calls it.
  void Step(float seconds);
  static void ForEachEnabled(const std::function<void(ParticleEmitter&)>& fn);

  struct Particle {
    Vector3 position;  // in the world, or in the emitter's frame
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void EmitOne();
  void SeedIfNeeded();
  float Range(Vector2 r);

  std::vector<Particle> particles_;
  std::shared_ptr<Sprite> dot_;
  RandomStream random_;
  bool seeded_ = false;
  bool playing_ = false;
  double cycleTime_ = 0;
  double emitDebt_ = 0;   // fractional particles owed by the rate
  bool cycleStart_ = true;  // bursts at time 0 are still due
};

}  // namespace engine
