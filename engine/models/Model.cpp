#include "engine/models/Model.h"

#include <algorithm>
#include <cmath>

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
Mesh PlacePart(const ModelPart& part, float detail, Vector3 scale, Vector3 offset,
               Vector3 rotation) {
  ShapeParams params = part.Params;
  params.Detail = detail;
  Mesh mesh = part.Shape->Generate(params);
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

// The mirrored twin's placement across the part's mirror axis: that axis of position and
// scale flips, and the rotation turns the other way about the two remaining axes.
void MirrorPlacement(const ModelPart& part, Vector3& scale, Vector3& offset, Vector3& rotation) {
  scale = part.Scale;
  offset = part.Offset;
  rotation = part.Rotation;
  scale[part.MirrorAxis] = -scale[part.MirrorAxis];
  offset[part.MirrorAxis] = -offset[part.MirrorAxis];
  for (int a = 0; a < 3; ++a)
    if (a != part.MirrorAxis) rotation[a] = -rotation[a];
}

// Each part's share of its written tessellation. A coarse first build of every part gives
// the parts' sizes before the model is scaled to the recipe's size; the coarse outline
// sits inside the fine one, so sizes come out a little small, never large.
std::vector<float> PartDetails(const ModelRecipe& recipe, const ModelDetail& detail) {
  std::vector<float> details(recipe.Parts.size(), 1.0f);
  if (detail.CircleSegmentsPerUnit <= 0) return details;
  std::vector<Aabb> bounds(recipe.Parts.size());
  Aabb all;
  for (size_t i = 0; i < recipe.Parts.size(); ++i) {
    const ModelPart& part = recipe.Parts[i];
    Mesh coarse = PlacePart(part, 0.0f, part.Scale, part.Offset, part.Rotation);
    if (part.MirrorAxis >= 0) {
      Vector3 scale, offset, rotation;
      MirrorPlacement(part, scale, offset, rotation);
      coarse.Append(PlacePart(part, 0.0f, scale, offset, rotation));
    }
    coarse.RecalculateBounds();
    bounds[i] = coarse.Bounds;
    all.Encapsulate(coarse.Bounds);
  }
  const float factor = recipe.Size / std::max(all.LargestSide(), 1e-6f);
  for (size_t i = 0; i < recipe.Parts.size(); ++i)
    details[i] = detail.For(bounds[i].LargestSide() * factor);
  return details;
}

}  // namespace

float ModelDetail::For(float partSize) const {
  if (CircleSegmentsPerUnit <= 0) return 1.0f;
  float segments = CircleSegmentsPerUnit * std::sqrt(std::max(partSize, 0.0f));
  return std::clamp(segments / WrittenCircleSegments, 0.0f, 1.0f);
}

Model BuildModel(const ModelRecipe& recipe, size_t maxHullPoints, ModelDetail detail) {
  VELMOTH_ASSERT(!recipe.Parts.empty(), "building a recipe without parts");
  for (const ModelPart& part : recipe.Parts)
    VELMOTH_ASSERT(part.Shape != nullptr, "building an unchecked recipe part");
  const std::vector<float> details = PartDetails(recipe, detail);
  Model model;
  Mesh& mesh = model.Mesh;
  for (size_t i = 0; i < recipe.Parts.size(); ++i) {
    const ModelPart& part = recipe.Parts[i];
    Model::PartRange range;
    range.FirstIndex = static_cast<uint32_t>(mesh.Indices.size());
    mesh.Append(PlacePart(part, details[i], part.Scale, part.Offset, part.Rotation));
    if (part.MirrorAxis >= 0) {
      Vector3 scale, offset, rotation;
      MirrorPlacement(part, scale, offset, rotation);
      mesh.Append(PlacePart(part, details[i], scale, offset, rotation));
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
