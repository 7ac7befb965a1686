#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Mesh.h"

// Building blocks of the shape generators. Everything here works in the shape's own space
// and produces closed, outward-wound meshes with unit normals.
namespace engine::geometry {

// Twice the signed area of a 2D polygon: positive when counter-clockwise.
double SignedArea2(std::span<const Vector2> polygon);
// True when no two non-adjacent edges of the closed polygon touch.
bool IsSimplePolygon(std::span<const Vector2> polygon);
// Triangles (index triples into `polygon`) covering a simple polygon of either winding;
// each triangle winds the same way as the polygon. Empty when the polygon is not simple.
std::vector<uint32_t> Triangulate(std::span<const Vector2> polygon);
// Drops points that repeat their predecessor (and the closing repeat of a closed outline).
std::vector<Vector2> WithoutRepeats(std::span<const Vector2> points, bool closed);
// Replaces each corner the filter accepts by a circular arc of `radius` (shrunk where the
// neighbouring edges are short) with `arcSegments` segments.
std::vector<Vector2> Fillet(std::span<const Vector2> points, float radius, int arcSegments,
                            bool closed, bool (*accept)(const Vector2& corner));

// Surface of revolution about Y. `profile` holds (radius, height) points: an open profile
// whose first and last points lie on the axis, or a closed loop away from it (a torus).
// Either winding is accepted. Corners sharper than `creaseDegrees` keep hard edges. A sweep
// below 360 degrees closes both cut faces with flat caps.
Mesh Lathe(std::span<const Vector2> profile, bool closedLoop, int segments, float sweepDegrees,
           float creaseDegrees);

// A flat outline in the XY plane extruded along Z by `depth`, centred on z = 0; `bevel`
// chamfers both rims by about that distance. Outline corners sharper than `creaseDegrees`
// keep hard edges.
Mesh Extrude(std::span<const Vector2> outline, float depth, float bevel, float creaseDegrees);

// Faceted star double pyramid: the outline at z = 0, apexes at z = ±depth / 2.
Mesh DoublePyramid(std::span<const Vector2> outline, float depth);

Mesh Box(const Vector3& size);
Mesh RoundedBox(const Vector3& size, float radius, int segments);

// Stacked rings of equal point count (bottom first), joined by quads, closed by an apex
// or a flat cap at either end. Flat-shaded: meant for faceted solids such as gem cuts.
struct Ring {
  std::vector<Vector3> Points;
};
Mesh FacetedStack(const std::vector<Ring>& rings, const Vector3* bottomApex,
                  const Vector3* topApex);

// Gives every triangle its own vertices with the face normal.
void MakeFlat(Mesh& mesh);
// Reverses every triangle when the enclosed volume comes out negative.
void OrientOutward(Mesh& mesh);

}  // namespace engine::geometry
