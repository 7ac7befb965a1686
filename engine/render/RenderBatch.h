#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Mesh.h"

namespace engine {

// Per-instance data of one drawn mesh, laid out as the shaders read it.
struct MeshInstance {
  Matrix4 Model{1.0f};
  Vector4 Color{1.0f};   // lit pass: tint; outline pass: outline colour
  Vector4 Color2{1.0f};  // tint at the top of the mesh when Params.y is 1
  // Lit pass: x gloss, y second-colour blend on/off, z bounds bottom (mesh space),
  // w 1 / bounds height. Outline pass: x width in pixels.
  Vector4 Params{0.0f};
  // xyz: centre of the mesh's bounds (mesh space); w: 1 when it receives shadows.
  Vector4 Center{0.0f, 0.0f, 0.0f, 1.0f};
};

// Every instance of one mesh in one pass: a single instanced draw call.
struct MeshBatch {
  std::shared_ptr<const Mesh> Source;
  std::vector<MeshInstance> Instances;
};

// One corner of a particle billboard.
struct ParticleVertex {
  Vector3 Position;
  Vector4 Color;
  Vector2 Corner;  // -1..1 across the disc
};

// Lighting of the lit pass.
struct LightingParams {
  Vector3 Direction{0, -1, 0};  // the way the light travels, unit length
  Vector3 Color{1.0f};          // colour times intensity
  Vector3 Ambient{0.4f};
  float ShadowStrength = 0.7f;
  bool Shadows = true;
  Matrix4 LightViewProjection{1.0f};
  float ShadowSoftness = 1.5f;  // PCF radius in shadow-map texels
};

}  // namespace engine
