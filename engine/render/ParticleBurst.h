#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// A one-shot spray of round particles from the object's position: Play() emits Count
// particles in random directions at up to Speed units per second; each lives Lifetime
// seconds (scaled game time), falls with Gravity and fades out. Simulated in Update on the
// CPU, drawn as camera-facing discs by the renderer while any particle lives.
class ParticleBurst : public Component {
  VELMOTH_COMPONENT(ParticleBurst)

 public:
  struct Particle {
    Vector3 Position{0};
    Vector3 Velocity{0};
    float Age = 0;
    float Lifetime = 1;
  };

  int Count = 24;
  float Speed = 3;
  float Lifetime = 0.8f;  // seconds
  Color StartColor = Color::White();
  float Size = 0.15f;  // world units, diameter
  float Gravity = -6;  // units per second squared along world Y
  bool PlayOnEnable = false;

  // Emits a new burst (adding to any still flying).
  void Play();
  // Ends the burst at once: every particle still flying is gone, nothing more is drawn.
  // Calling it on a stopped burst does nothing; Play() starts a new one afterwards.
  void Stop() { _particles.clear(); }
  bool IsPlaying() const { return !_particles.empty(); }
  const std::vector<Particle>& Particles() const { return _particles; }
  // Advances the particles by `deltaTime` seconds; Update calls it with the frame time.
  void Simulate(float deltaTime);

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::vector<Particle> _particles;
};

}  // namespace engine
