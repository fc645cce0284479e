#include "engine/anim/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/live_list.h"
#include "engine/core/checked_number.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/sprite.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr int kMaxEmitPerStep = 10000;  // a huge rate or a long frame must not stall the frame
// A rate above this fills any emitter in one step anyway; the cap keeps the
// owed count a number that converts to an int.
constexpr float kMaxRate = 1e6f;

LiveList<ParticleEmitter>& Enabled() {
  static LiveList<ParticleEmitter> list;
  return list;
}

// Emitters without a seed of their own take the next of a sequence that
// starts over with the class-wide state, so every run draws the same particles.
// Emitters without a seed of their own get streams "particles 1", "particles
// 2", ... of the run seed, in the order they first emit.
uint32_t NextEmitterNumber() {
  static uint32_t counter = 0;
  static const bool registered = ClassState::Register([] { counter = 0; });
  (void)registered;
  return ++counter;
}

// A soft round dot, shared by every emitter without a sprite while any uses it.
std::shared_ptr<Sprite> DefaultDot() {
  static std::weak_ptr<Sprite> shared;
  if (auto s = shared.lock()) return s;
  constexpr int n = 32;
  Image image(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      float a = Mathf::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
      image.SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  auto s = std::make_shared<Sprite>(std::move(image), Vector2{0.5f, 0.5f}, static_cast<float>(n));
  s->SetName("particle-dot");
  shared = s;
  return s;
}

}  // namespace

void ParticleEmitter::Deserialize(FieldReader& in) {
  Renderer2D::Deserialize(in);
  in.Resource("sprite", sprite);
  in.Read("duration", duration);
  in.Read("loop", loop);
  in.Read("ambient", ambient);
  in.Read("playOnAwake", playOnAwake);
  in.Read("startLifetime", startLifetime);
  in.Read("startSpeed", startSpeed);
  in.Read("startSize", startSize);
  in.Read("startRotation", startRotation);
  in.Read("angularVelocity", angularVelocity);
  in.Read("startColor", startColor);
  in.Read("endColor", endColor);
  in.Read("endSizeScale", endSizeScale);
  in.Read("gravityModifier", gravityModifier);
  in.Read("rateOverTime", rateOverTime);
  if (!(rateOverTime >= 0 && rateOverTime <= kMaxRate)) {
    in.Warn("rateOverTime " + NumberText(rateOverTime) + " is outside 0 to " + NumberText(kMaxRate) + "; clamped");
    rateOverTime = std::isnan(rateOverTime) ? 0 : std::clamp(rateOverTime, 0.0f, kMaxRate);
  }
  in.Read("maxParticles", maxParticles);
  in.Read("direction", direction);
  in.Read("spread", spread);
  in.Read("radius", radius);
  in.Read("simulationSpeed", simulationSpeed);
  in.Read("worldSpace", worldSpace);
  int seed = 0;
  in.Read("randomSeed", seed);
  randomSeed = static_cast<uint32_t>(seed);
  for (FieldReader& b : in.Array("bursts")) {
    ParticleBurst burst;
    b.Read("time", burst.time);
    b.Read("count", burst.count);
    if (burst.count < 0 || burst.count > kMaxEmitPerStep) {
      b.Warn("a burst's count " + std::to_string(burst.count) + " is outside 0 to " + std::to_string(kMaxEmitPerStep) +
             "; clamped");
      burst.count = std::clamp(burst.count, 0, kMaxEmitPerStep);
    }
    bursts.push_back(burst);
  }
}

void ParticleEmitter::OnEnable() {
  Renderer2D::OnEnable();
  Enabled().Add(this);
  if (playOnAwake) {
    Clear();
    Play();
  }
}

void ParticleEmitter::OnDisable() {
  Renderer2D::OnDisable();
  Enabled().Remove(this);
  Clear();
  playing_ = false;
}

void ParticleEmitter::ForEachEnabled(const std::function<void(ParticleEmitter&)>& fn) { Enabled().ForEach(fn); }

void ParticleEmitter::SeedIfNeeded() {
  if (seeded_) return;
  random_ = randomSeed ? RandomStream(randomSeed, "particles")
                       : RandomStream(Random::RunSeed(), "particles " + std::to_string(NextEmitterNumber()));
  seeded_ = true;
}

float ParticleEmitter::Range(Vector2 r) {
  const float u = random_.Value();
  return r.x + (r.y - r.x) * u;
}

void ParticleEmitter::Play() {
  if (playing_) return;
  playing_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  cycleStart_ = true;
}

void ParticleEmitter::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
  SeedIfNeeded();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleEmitter::EmitOne() {
  Particle p;
  float angle = (direction + (Range({0, 1}) - 0.5f) * spread) * Mathf::Deg2Rad;
  float speed = Range(startSpeed);
  Vector3 dir{std::cos(angle), std::sin(angle), 0};
  Vector3 offset{};
  if (radius > 0) {
    float a = Range({0, 2 * Mathf::PI});
    float r = radius * std::sqrt(Range({0, 1}));
    offset = {std::cos(a) * r, std::sin(a) * r, 0};
  }
  if (worldSpace) {
    // Directions are in the emitter's frame; in the world they turn with it.
    const Matrix4& m = transform()->localToWorldMatrix();
    p.position = m.MultiplyPoint(offset);
    p.velocity = m.MultiplyVector(dir).normalized() * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  p.lifetime = std::max(1e-3f, startLifetime);
  p.size = Range(startSize);
  p.rotation = Range(startRotation);
  particles_.push_back(p);
}

void ParticleEmitter::Step(float seconds) {
  SeedIfNeeded();
  const float dt = std::max(0.0f, seconds * simulationSpeed);
  // Age the living first, so that particles born this step start at age 0.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= gravityModifier * kGravity * dt;
    p.position += p.velocity * dt;
    p.rotation += angularVelocity * dt;
    ++i;
  }
  if (!playing_) return;

  // Wide and capped: many bursts (or fields set in code) must not overflow it.
  int64_t owed = 0;
  auto burstsIn = [&](double from, double to, bool includeFrom) {
    for (const ParticleBurst& b : bursts)
      if ((includeFrom ? b.time >= from : b.time > from) && b.time <= to)
        owed = std::min<int64_t>(owed + std::max(b.count, 0), kMaxEmitPerStep);
  };
  const double cycle = std::max(1e-3f, duration);
  double from = cycleTime_;
  double to = cycleTime_ + dt;
  bool includeFrom = cycleStart_;
  cycleStart_ = false;
  while (true) {
    double end = std::min(to, cycle);
    burstsIn(from, end, includeFrom);
    emitDebt_ += rateOverTime * (end - from);
    if (to < cycle) {
      cycleTime_ = to;
      break;
    }
    if (!loop) {
      cycleTime_ = cycle;
      playing_ = false;
      break;
    }
    // Into the next cycle, whose bursts at time 0 are due.
    from = 0;
    to -= cycle;
    includeFrom = true;
    if (owed > kMaxEmitPerStep) {
      cycleTime_ = to;
      break;
    }
  }
  // The debt is capped before it becomes an int, whatever the rate was set to.
  if (!(emitDebt_ >= 0 && emitDebt_ < 1e18)) emitDebt_ = 0;
  const double whole = std::floor(emitDebt_);
  emitDebt_ -= whole;
  const int fromRate = static_cast<int>(std::min<double>(whole, kMaxEmitPerStep));
  Emit(static_cast<int>(std::min<int64_t>(owed + fromRate, kMaxEmitPerStep)));
}

void ParticleEmitter::Draw(RenderContext& context, const Camera& camera) {
  if (particles_.empty()) return;
  std::shared_ptr<Sprite> picture = sprite;
  if (!picture || picture->width() == 0) {
    if (!dot_) dot_ = DefaultDot();
    picture = dot_;
  }
  const float aspect = picture->width() > 0 ? static_cast<float>(picture->height()) / picture->width() : 1.0f;
  const Matrix4& frame = transform()->localToWorldMatrix();
  for (const Particle& p : particles_) {
    float life = p.age / p.lifetime;
    float size = p.size * (1 + (endSizeScale - 1) * life);
    if (size <= 0) continue;
    Matrix4 local = Matrix4::TRS(p.position, {0, 0, p.rotation}, Vector3::one());
    Matrix4 world = worldSpace ? local : frame * local;
    context.DrawSprite(*picture, world, camera, Color::Lerp(startColor, endColor, life), false, false,
                       {size, size * aspect});
  }
}

Rect ParticleEmitter::bounds() const {
  Vector3 origin = transform()->position();
  if (particles_.empty()) return {origin.x, origin.y, 0, 0};
  const Matrix4& frame = transform()->localToWorldMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Particle& p : particles_) {
    Vector3 w = worldSpace ? p.position : frame.MultiplyPoint(p.position);
    float h = p.size / 2;
    x0 = std::min(x0, w.x - h);
    y0 = std::min(y0, w.y - h);
    x1 = std::max(x1, w.x + h);
    y1 = std::max(y1, w.y + h);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
