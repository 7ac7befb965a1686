/*
 * Runs a burst on the CPU: Play appends particles at the object's position, and Update ages and
 * moves them through Simulate. They fly in world space, so moving the object later does not drag
 * them along.
 */
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

void ParticleBurst::Play() {
  Vector3 origin = GetTransform().Position();
  int count = std::clamp(Count, 0, 10000);
  float life = std::max(Lifetime, 0.0f);
  if (life <= 0) return;
  for (int i = 0; i < count; ++i) {
    // Uniform directions on the sphere, speeds spread so the burst has depth.
    float z = Random::Range(-1.0f, 1.0f);
    float a = Random::Range(0.0f, 6.2831853f);
    // Radius of the unit sphere's circle at height z, which gives dir unit length: z = 0.6 gives r
    // = 0.8.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vector3 dir{r * std::cos(a), r * std::sin(a), z};
    Particle p;
    p.Position = origin;
    p.Velocity = dir * (Speed * Random::Range(0.5f, 1.0f));
    p.Lifetime = life * Random::Range(0.7f, 1.0f);
    _particles.push_back(p);
  }
}

void ParticleBurst::Simulate(float deltaTime) {
  if (deltaTime <= 0) return;
  for (auto& p : _particles) {
    // Velocity changes before position, so a step already uses the new speed: from rest, Gravity
    // -6 and a 0.1 s step move a particle by -0.06.
    p.Velocity.y += Gravity * deltaTime;
    p.Position += p.Velocity * deltaTime;
    p.Age += deltaTime;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });
}

void ParticleBurst::Fields(FieldVisitor& v) {
  v.Field("count", Count);
  v.Field("speed", Speed);
  v.Field("lifetime", Lifetime);
  v.Field("color", StartColor);
  v.Field("size", Size);
  v.Field("gravity", Gravity);
  v.Field("playOnEnable", PlayOnEnable);
}

void ParticleBurst::OnEnable() {
  GetWorld().System<Renderer>().Add(this);
  if (PlayOnEnable) Play();
}

void ParticleBurst::OnDisable() {
  GetWorld().System<Renderer>().Remove(this);
  // Dropped so that enabling again does not resume a half-finished burst.
  _particles.clear();
}

void ParticleBurst::Update() {
  Simulate(GetWorld().GetTime().DeltaTime);
}

}  // namespace engine
