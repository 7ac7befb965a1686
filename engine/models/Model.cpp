#include "engine/models/Model.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/models/Geometry.h"
#include "engine/models/ModelRecipe.h"

namespace engine {
namespace {

Vector4 ToVector(const Color& c) {
  return Vector4(c.r, c.g, c.b, c.a);
}

// The part's own mesh, coloured, then placed with scale, rotation and offset. A mirrored or
// otherwise negative scale turns the triangles inside out, so their winding is reversed.
Mesh PlacePart(const ModelPart& part, Vector3 scale, Vector3 offset, Vector3 rotation) {
  Mesh mesh = part.Shape->Generate(part.Params);
  if (part.Flat) geometry::MakeFlat(mesh);
  mesh.RecalculateBounds();
  const float bottom = mesh.Bounds.Min.y, height = std::max(mesh.Bounds.Size().y, 1e-6f);
  const Quaternion q = math::Euler(rotation);
  const Vector3 inverseScale = 1.0f / scale;
  for (MeshVertex& v : mesh.Vertices) {
    float t = std::clamp((v.Position.y - bottom) / height, 0.0f, 1.0f);
    v.Color = part.Color2 ? glm::mix(ToVector(part.Color), ToVector(*part.Color2), t)
                          : ToVector(part.Color);
    v.Gloss = part.Gloss;
    v.Position = q * (v.Position * scale) + offset;
    // Normals take the inverse scale so they stay perpendicular under a squash.
    v.Normal = glm::normalize(q * (v.Normal * inverseScale));
  }
  if (scale.x * scale.y * scale.z < 0)
    for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3)
      std::swap(mesh.Indices[t + 1], mesh.Indices[t + 2]);
  return mesh;
}

}  // namespace

Model BuildModel(const ModelRecipe& recipe, size_t maxHullPoints) {
  VELMOTH_ASSERT(!recipe.Parts.empty(), "building a recipe without parts");
  Model model;
  Mesh& mesh = model.Mesh;
  for (const ModelPart& part : recipe.Parts) {
    VELMOTH_ASSERT(part.Shape != nullptr, "building an unchecked recipe part");
    Model::PartRange range;
    range.FirstIndex = static_cast<uint32_t>(mesh.Indices.size());
    mesh.Append(PlacePart(part, part.Scale, part.Offset, part.Rotation));
    if (part.MirrorAxis >= 0) {
      // The twin across the axis plane: flip that axis of position and scale, and turn
      // the rotation the other way about the two remaining axes.
      Vector3 scale = part.Scale, offset = part.Offset, rotation = part.Rotation;
      scale[part.MirrorAxis] = -scale[part.MirrorAxis];
      offset[part.MirrorAxis] = -offset[part.MirrorAxis];
      for (int a = 0; a < 3; ++a)
        if (a != part.MirrorAxis) rotation[a] = -rotation[a];
      mesh.Append(PlacePart(part, scale, offset, rotation));
    }
    range.IndexCount = static_cast<uint32_t>(mesh.Indices.size()) - range.FirstIndex;
    model.Parts.push_back(range);
  }
  mesh.RecalculateBounds();
  const Vector3 centre = mesh.Bounds.Center();
  const float factor = recipe.Size / std::max(mesh.Bounds.LargestSide(), 1e-6f);
  for (MeshVertex& v : mesh.Vertices) v.Position = (v.Position - centre) * factor;
  mesh.RecalculateBounds();
  model.Bounds = mesh.Bounds;

  std::vector<Vector3> points;
  points.reserve(mesh.Vertices.size());
  for (const MeshVertex& v : mesh.Vertices) points.push_back(v.Position);
  model.Hull = ConvexHull::FromPoints(points, maxHullPoints);
  return model;
}

}  // namespace engine
