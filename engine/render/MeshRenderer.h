#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/models/Aabb.h"
#include "engine/models/Mesh.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws a mesh at its object's transform, lit by the scene's directional light. All lit
// renderers are merged into one batch the renderer draws in one call per pass; a coarse
// shadow mesh, when set, is what casts the shadow. An outlined renderer gets a ring of
// OutlineColor, OutlineWidth pixels wide, around its silhouette, drawn above the 3D scene.
// Registers with the world's Renderer while active and enabled; main thread only.
class MeshRenderer : public Component {
  VELMOTH_COMPONENT(MeshRenderer)

 public:
  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
  // A coarse stand-in for the mesh that the shadow map draws instead (same place and
  // size, fewer triangles: a soft shadow does not show the full silhouette); null casts
  // the mesh itself. It should sit inside the mesh, or lit faces may shade themselves.
  const std::shared_ptr<const Mesh>& GetShadowMesh() const { return _shadowMesh; }
  void SetShadowMesh(std::shared_ptr<const Mesh> mesh) { _shadowMesh = std::move(mesh); }

  Material SurfaceMaterial;
  bool CastShadows = true;
  bool ReceiveShadows = true;
  bool Outlined = false;
  Color OutlineColor{1.0f, 0.85f, 0.1f, 1.0f};
  float OutlineWidth = 4;  // screen pixels

  // The mesh's bounds carried into world space (empty without a mesh).
  Aabb WorldBounds() const;

  void Fields(FieldVisitor& v) override;
  // Copies of a live object draw the same mesh.
  void CopyShared(const Component& original) override {
    SetMesh(static_cast<const MeshRenderer&>(original)._mesh);
    SetShadowMesh(static_cast<const MeshRenderer&>(original)._shadowMesh);
  }
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const Mesh> _mesh;
  std::shared_ptr<const Mesh> _shadowMesh;
};

}  // namespace engine
