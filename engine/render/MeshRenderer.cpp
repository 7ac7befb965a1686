/*
 * Names the look, shadow and outline settings for a field visitor, joins and leaves the Renderer's
 * list with enabling, and works out world bounds on demand.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Aabb MeshRenderer::WorldBounds() const {
  Aabb out;
  if (!_mesh || _mesh->Bounds.IsEmpty()) return out;
  Matrix4 m = GetTransform().LocalToWorldMatrix();
  const Aabb& b = _mesh->Bounds;
  // Bits 0, 1 and 2 of i pick Max or Min on x, y and z, so i = 5 is Max.x, Min.y, Max.z. Rotation
  // can make any corner the extreme one, so all eight are carried over.
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                   (i & 4) ? b.Max.z : b.Min.z};
    out.Encapsulate(Vector3(m * Vector4(corner, 1.0f)));
  }
  return out;
}

void MeshRenderer::Fields(FieldVisitor& v) {
  v.Field("color", SurfaceMaterial.BaseColor);
  v.Field("hasSecondColor", SurfaceMaterial.HasSecondColor);
  v.Field("secondColor", SurfaceMaterial.SecondColor);
  v.Field("gloss", SurfaceMaterial.Gloss);
  v.Field("castShadows", CastShadows);
  v.Field("receiveShadows", ReceiveShadows);
  v.Field("outlined", Outlined);
  v.Field("outlineColor", OutlineColor);
  v.Field("outlineWidth", OutlineWidth);
}

void MeshRenderer::OnEnable() {
  GetWorld().System<Renderer>().Add(this);
}

void MeshRenderer::OnDisable() {
  GetWorld().System<Renderer>().Remove(this);
}

}  // namespace engine
