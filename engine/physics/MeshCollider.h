#pragma once

#include <memory>
#include <utility>

#include "engine/models/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

// A collider shaped by a mesh: its convex hull, or its triangles when static.
class MeshCollider : public Collider {
  VELMOTH_COMPONENT(MeshCollider)

 public:
  ColliderKind Kind() const override { return ColliderKind::Mesh; }
  // The mesh, shared with whoever drew or built it; null gives no shape.
  const std::shared_ptr<const Mesh>& SharedMesh() const { return _mesh; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    ShapeChanged();
  }
  // Convex: the convex hull of the vertices (any body may carry it). Not convex: the exact
  // triangles, for static colliders only; a rigid body uses the hull instead.
  bool Convex() const { return _convex; }
  void SetConvex(bool convex) {
    _convex = convex;
    ShapeChanged();
  }
  void Fields(FieldVisitor& v) override;
  void CopyShared(const Component& original) override {
    SetSharedMesh(static_cast<const MeshCollider&>(original)._mesh);
  }

 private:
  std::shared_ptr<const Mesh> _mesh;
  bool _convex = false;
};

}  // namespace engine
