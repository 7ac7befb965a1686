/*
 * Generates triangle meshes from 2D outlines and a few sizes: surfaces of revolution, bevelled
 * prisms, double pyramids, plain and rounded boxes, and stacks of rings. The outline-based
 * builders first drop repeated points and use the sign of the polygon area to bring the outline
 * into counter-clockwise order, because the winding and normals of what follows depend on it.
 * Vertices and indices are then appended to one growing mesh, and flat ends are filled by ear
 * clipping. Faceted shapes are built with shared vertices and placeholder normals, then split into
 * separate triangles as a late step. Bounds are recalculated once the positions are final.
 */
#include "engine/models/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace engine::geometry {
namespace {

constexpr float Pi = 3.14159265358979323846f;

// Positive when b points counter-clockwise from a: (1,0) and (0,1) give 1, swapped they give -1.
// The products are taken in double, which holds the product of two floats exactly, so the sign
// stays reliable for nearly parallel vectors.
double Cross2(const Vector2& a, const Vector2& b) {
  return double(a.x) * b.y - double(a.y) * b.x;
}

// Outward normal of the edge a -> b of a counter-clockwise outline.
Vector2 EdgeNormal(const Vector2& a, const Vector2& b) {
  // Turning the edge by -90 degrees puts the normal on its right: the bottom edge (1,0) of a
  // counter-clockwise outline gets (0,-1). A zero-length edge yields a zero vector instead of
  // dividing by zero.
  Vector2 d = b - a;
  float len = glm::length(d);
  return len > 0 ? Vector2(d.y, -d.x) / len : Vector2(0);
}

// Both vectors must have unit length. Rounding can push their dot product slightly past 1, where
// acos would return NaN, hence the clamp.
float AngleBetween(const Vector2& a, const Vector2& b) {
  return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}

// Two segments cross when the ends of each lie on different sides of the other. An end that merely
// touches the other segment counts too, as do collinear segments that overlap.
bool SegmentsTouch(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
  auto orient = [](const Vector2& p, const Vector2& q, const Vector2& r) {
    double v = Cross2(q - p, r - p);
    return v > 1e-12 ? 1 : (v < -1e-12 ? -1 : 0);
  };
  // This is a bounding-box test with a small margin, so it proves r lies on the segment only after
  // orient has returned 0 for the same three points.
  auto onSegment = [](const Vector2& p, const Vector2& q, const Vector2& r) {
    return std::min(p.x, q.x) - 1e-7f <= r.x && r.x <= std::max(p.x, q.x) + 1e-7f &&
           std::min(p.y, q.y) - 1e-7f <= r.y && r.y <= std::max(p.y, q.y) + 1e-7f;
  };
  int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
         (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

bool InsideTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  // Counter-clockwise triangle; points on an edge count as inside so that no ear is cut
  // across a vertex that touches it.
  return Cross2(b - a, p - a) >= -1e-12 && Cross2(c - b, p - b) >= -1e-12 &&
         Cross2(a - c, p - c) >= -1e-12;
}

// One point of a lathe profile with the 2D normal it carries.
struct ProfilePoint {
  // Radius in x and height in y; N lies in the same plane and is later turned around the axis
  // together with P.
  Vector2 P;
  Vector2 N;
};

// Per-point normals of a counter-clockwise profile: corners sharper than the crease angle
// become two points with one normal each. Open profiles end on the axis, where a normal
// close to the axis is snapped onto it so that the pole shades smoothly.
std::vector<ProfilePoint> ProfileNormals(const std::vector<Vector2>& p, bool closed, float crease) {
  const size_t n = p.size();
  // Segment i runs from point i to point i + 1. A closed profile has one more, leading from the
  // last point back to the first.
  const size_t segments = closed ? n : n - 1;
  std::vector<Vector2> sn(segments);
  for (size_t i = 0; i < segments; ++i) sn[i] = EdgeNormal(p[i], p[(i + 1) % n]);
  std::vector<ProfilePoint> out;
  for (size_t i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0;
    bool hasNext = closed || i + 1 < n;
    if (!hasPrev || !hasNext) {
      // An end of an open profile touches a single segment, so it takes that segment's normal: the
      // first point the one leaving it, the last point the one arriving.
      Vector2 normal = hasNext ? sn[i] : sn[i - 1];
      Vector2 axial(0, normal.y >= 0 ? 1.0f : -1.0f);
      if (AngleBetween(normal, axial) < crease) normal = axial;
      out.push_back({p[i], normal});
      continue;
    }
    // Here a belongs to the segment arriving at the point and b to the one leaving it. The
    // wrap-around matters for point 0 of a closed profile, whose arriving segment is the last one.
    Vector2 a = sn[(i + segments - 1) % segments], b = sn[i % segments];
    if (AngleBetween(a, b) <= crease) {
      out.push_back({p[i], glm::normalize(a + b)});
    } else {
      // The arriving normal must come first, so that each copy sits next to the segment it shades.
      // A closed square profile with a 30 degree crease turns by 90 degrees at each corner and so
      // becomes 8 points.
      out.push_back({p[i], a});
      out.push_back({p[i], b});
    }
  }
  return out;
}

// Returns the index of the new vertex for use in triangles. Such indices hold until MakeFlat
// replaces the vertex list.
uint32_t AddVertex(Mesh& mesh, const Vector3& position, const Vector3& normal) {
  MeshVertex v;
  v.Position = position;
  v.Normal = normal;
  mesh.Vertices.push_back(v);
  return static_cast<uint32_t>(mesh.Vertices.size() - 1);
}

void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  mesh.Indices.insert(mesh.Indices.end(), {a, b, c});
}

// A flat cap over a 2D polygon placed in 3D by `place`, facing `normal`.
template <class Place>
void AddCap(Mesh& mesh, std::span<const Vector2> polygon, Place place, const Vector3& normal) {
  // The result is empty for an outline that crosses or touches itself; the cap then adds its
  // vertices but no triangles.
  std::vector<uint32_t> tris = Triangulate(polygon);
  std::vector<uint32_t> ids;
  ids.reserve(polygon.size());
  // The cap gets its own vertices rather than sharing those of the side walls, which keeps the
  // edge between them hard.
  for (const Vector2& q : polygon) ids.push_back(AddVertex(mesh, place(q), normal));
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    uint32_t a = ids[tris[t]], b = ids[tris[t + 1]], c = ids[tris[t + 2]];
    Vector3 face = glm::cross(mesh.Vertices[b].Position - mesh.Vertices[a].Position,
                              mesh.Vertices[c].Position - mesh.Vertices[a].Position);
    // `place` may show the polygon from behind, as for the two ends of an extrusion, which use the
    // same outline. Comparing the real 3D face with the wanted normal settles the winding for
    // either case.
    if (glm::dot(face, normal) < 0) std::swap(b, c);
    AddTriangle(mesh, a, b, c);
  }
}

// Quads between two closed rings of 3D points; ring B sits on the outward-facing side of
// the edge a[j] -> a[j+1] so that (a[j], a[j+1], b[j]) winds outward. Normals average the
// two neighbouring quads except at crease columns.
void AddBand(Mesh& mesh, const std::vector<Vector3>& a, const std::vector<Vector3>& b,
             const std::vector<bool>& crease) {
  const size_t n = a.size();
  std::vector<Vector3> quadNormal(n);
  for (size_t j = 0; j < n; ++j) {
    size_t k = (j + 1) % n;
    // The cross products of the quad's two triangles are added, which weights them by area. A bent
    // quad gets an average direction, and one with a collapsed triangle still gets the direction
    // of the other.
    Vector3 nrm = glm::cross(a[k] - a[j], b[j] - a[j]) + glm::cross(b[k] - a[k], b[j] - a[k]);
    float len = glm::length(nrm);
    quadNormal[j] = len > 0 ? nrm / len : Vector3(0, 1, 0);
  }
  // For column j: the vertex ids used by the quad on its left (j-1) and right (j).
  std::vector<uint32_t> aLeft(n), aRight(n), bLeft(n), bRight(n);
  for (size_t j = 0; j < n; ++j) {
    const Vector3& left = quadNormal[(j + n - 1) % n];
    const Vector3& right = quadNormal[j];
    // A crease column needs separate vertices for the quads on either side, four in all, while a
    // smooth column shares two. A band around a square with four creased corners thus has 16
    // vertices, a fully smooth one 8.
    if (crease[j]) {
      aLeft[j] = AddVertex(mesh, a[j], left);
      bLeft[j] = AddVertex(mesh, b[j], left);
      aRight[j] = AddVertex(mesh, a[j], right);
      bRight[j] = AddVertex(mesh, b[j], right);
    } else {
      Vector3 sum = left + right;
      // Opposite normals cancel out and normalizing their sum would divide by almost zero, so the
      // right-hand quad's normal is used instead.
      Vector3 avg = glm::length(sum) > 1e-6f ? glm::normalize(sum) : right;
      aLeft[j] = aRight[j] = AddVertex(mesh, a[j], avg);
      bLeft[j] = bRight[j] = AddVertex(mesh, b[j], avg);
    }
  }
  for (size_t j = 0; j < n; ++j) {
    size_t k = (j + 1) % n;
    // Quad j lies to the right of column j and to the left of column k, so it takes the right ids
    // of the first and the left ids of the second. Mixing them up would put the neighbour's normal
    // on a creased edge.
    AddTriangle(mesh, aRight[j], aLeft[k], bRight[j]);
    AddTriangle(mesh, aLeft[k], bLeft[k], bRight[j]);
  }
}

// Flags the corners where the outline turns by more than `crease` radians. With a 35 degree limit,
// a regular 12-gon (30 degrees per corner) stays smooth and a square is creased at all four
// corners.
std::vector<bool> OutlineCreases(const std::vector<Vector2>& outline, float crease) {
  const size_t n = outline.size();
  std::vector<bool> out(n);
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = EdgeNormal(outline[(i + n - 1) % n], outline[i]);
    Vector2 b = EdgeNormal(outline[i], outline[(i + 1) % n]);
    out[i] = AngleBetween(a, b) > crease;
  }
  return out;
}

// `area` gathers twice the signed area, so the usual division by six times the area becomes 3 *
// area. For the unit square from the origin, area is 2 and c is (3,3), giving (0.5,0.5). The sign
// cancels, so either winding works; an outline with almost no area returns the origin.
Vector2 PolygonCentroid(const std::vector<Vector2>& p) {
  double area = 0;
  glm::dvec2 c(0);
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2& a = p[i];
    const Vector2& b = p[(i + 1) % p.size()];
    double w = Cross2(a, b);
    area += w;
    c += (glm::dvec2(a) + glm::dvec2(b)) * w;
  }
  if (std::fabs(area) < 1e-12) return Vector2(0);
  return Vector2(c / (3.0 * area));
}

}  // namespace

// Twice the enclosed area, positive for counter-clockwise order: the unit square gives 2, or -2
// when reversed. An empty span gives 0.
double SignedArea2(std::span<const Vector2> p) {
  double sum = 0;
  for (size_t i = 0; i < p.size(); ++i) sum += Cross2(p[i], p[(i + 1) % p.size()]);
  return sum;
}

// Compares each pair of edges that are not neighbours, so the cost grows with the square of the
// point count. For four points just the pairs (0,2) and (1,3) remain. Edges that only touch also
// make the polygon non-simple.
bool IsSimplePolygon(std::span<const Vector2> p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // Neighbouring edges share a point by construction.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (SegmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return true;
}

// Returned indices refer to `polygon` as passed in, and the triangles keep its winding. The result
// is empty for fewer than three points, for a polygon that is not simple, or when no ear can be
// found.
std::vector<uint32_t> Triangulate(std::span<const Vector2> polygon) {
  const size_t n = polygon.size();
  if (n < 3 || !IsSimplePolygon(polygon)) return {};
  const bool ccw = SignedArea2(polygon) > 0;
  // Ear clipping on a counter-clockwise copy of the index order.
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = ccw ? i : static_cast<uint32_t>(n - 1 - i);
  std::vector<uint32_t> out;
  // Each pass removes one point or returns, so at most n - 3 passes run, well within this limit.
  size_t guard = n * n + 8;
  while (order.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0; i < order.size(); ++i) {
      size_t m = order.size();
      uint32_t ia = order[(i + m - 1) % m], ib = order[i], ic = order[(i + 1) % m];
      const Vector2 &a = polygon[ia], &b = polygon[ib], &c = polygon[ic];
      double turn = Cross2(b - a, c - b);
      if (std::fabs(turn) <= 1e-14) {
        // A straight run: the middle point adds nothing.
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
      // A right turn in counter-clockwise order is a reflex corner, whose triangle would lie
      // outside the polygon.
      if (turn < 0) continue;
      bool blocked = false;
      for (uint32_t other : order) {
        if (other == ia || other == ib || other == ic) continue;
        // A point at the same position as a corner would pass the inclusive inside test and block
        // the ear, although it does not obstruct it.
        if (polygon[other] == a || polygon[other] == b || polygon[other] == c) continue;
        if (InsideTriangle(polygon[other], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      // For clockwise input the order was reversed, so swapping two corners here restores the
      // caller's winding.
      if (ccw)
        out.insert(out.end(), {ia, ib, ic});
      else
        out.insert(out.end(), {ia, ic, ib});
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A partly filled polygon is discarded, so callers get either a finished triangulation or
    // nothing.
    if (!clipped) return {};
  }
  if (order.size() == 3) {
    const Vector2 &a = polygon[order[0]], &b = polygon[order[1]], &c = polygon[order[2]];
    if (std::fabs(Cross2(b - a, c - a)) > 1e-14) {
      if (ccw)
        out.insert(out.end(), {order[0], order[1], order[2]});
      else
        out.insert(out.end(), {order[0], order[2], order[1]});
    }
  }
  return out;
}

// Each point is compared with the last one kept, not with its direct predecessor, so a run of tiny
// steps collapses until it has moved more than 1e-6. For a closed outline the repeats at the end
// go and the first point stays.
std::vector<Vector2> WithoutRepeats(std::span<const Vector2> points, bool closed) {
  std::vector<Vector2> out;
  for (const Vector2& p : points)
    if (out.empty() || glm::distance(out.back(), p) > 1e-6f) out.push_back(p);
  if (closed)
    while (out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-6f) out.pop_back();
  return out;
}

// Replaces each corner with an arc of arcSegments + 1 points. The ends of an open line stay as
// they are, and so do corners that `accept` turns down; a null `accept` rounds them all.
std::vector<Vector2> Fillet(std::span<const Vector2> p, float radius, int arcSegments, bool closed,
                            bool (*accept)(const Vector2&)) {
  const size_t n = p.size();
  if (radius <= 0 || n < 3) return {p.begin(), p.end()};
  std::vector<Vector2> out;
  for (size_t i = 0; i < n; ++i) {
    bool interior = closed || (i > 0 && i + 1 < n);
    if (!interior || (accept && !accept(p[i]))) {
      out.push_back(p[i]);
      continue;
    }
    const Vector2& a = p[(i + n - 1) % n];
    const Vector2& c = p[(i + 1) % n];
    Vector2 u = p[i] - a, v = c - p[i];
    float lu = glm::length(u), lv = glm::length(v);
    if (lu <= 0 || lv <= 0) {
      out.push_back(p[i]);
      continue;
    }
    u /= lu;
    v /= lv;
    float turn = AngleBetween(u, v);
    // `turn` is the change of direction, 0 for a straight run. Almost straight corners gain
    // nothing from an arc, and near a full reversal the tangent of the half angle grows without
    // bound.
    if (turn < 5 * math::Deg2Rad || turn > 175 * math::Deg2Rad) {
      out.push_back(p[i]);
      continue;
    }
    float tanHalf = std::tan(turn * 0.5f);
    // t is the distance from the corner to where the arc begins. Limiting it to 0.45 of the
    // shorter edge keeps arcs at both ends of an edge apart. A right angle with radius 1 and edges
    // of length 1 has tanHalf 1, so t and the actual radius r both become 0.45.
    float t = std::min(radius * tanHalf, 0.45f * std::min(lu, lv));
    float r = t / tanHalf;
    float side = Cross2(u, v) > 0 ? 1.0f : -1.0f;
    Vector2 t1 = p[i] - u * t;
    // The centre lies at right angles to the incoming edge, on the side the corner turns to: left
    // for a left turn, right for a right turn.
    Vector2 centre = t1 + Vector2(-u.y, u.x) * (side * r);
    float start = std::atan2(t1.y - centre.y, t1.x - centre.x);
    for (int s = 0; s <= arcSegments; ++s) {
      // The arc spans exactly the turning angle, so it starts at t1 and ends on the outgoing edge,
      // tangent to both.
      float ang = start + side * turn * static_cast<float>(s) / static_cast<float>(arcSegments);
      out.push_back(centre + r * Vector2(std::cos(ang), std::sin(ang)));
    }
  }
  return out;
}

// Spins a (radius, height) profile around the y axis. Each profile point becomes a ring of
// vertices, and neighbouring rings are joined by a band of triangles; a partial sweep is closed
// with a cap at either end.
Mesh Lathe(std::span<const Vector2> profileIn, bool closedLoop, int segments, float sweepDegrees,
           float creaseDegrees) {
  std::vector<Vector2> profile = WithoutRepeats(profileIn, closedLoop);
  VELMOTH_ASSERT(profile.size() >= (closedLoop ? 3u : 2u), "lathe profile too short");
  // A negative radius would carry the surface through the axis and turn it inside out.
  for (Vector2& q : profile) q.x = std::max(q.x, 0.0f);
  // Counter-clockwise in the (radius, height) plane, the open kind closed along the axis.
  if (SignedArea2(profile) < 0) std::reverse(profile.begin(), profile.end());

  const bool full = sweepDegrees >= 359.999f;
  const float sweep = std::min(sweepDegrees, 360.0f) * math::Deg2Rad;
  // A full turn reuses column 0 as its end, while a partial sweep needs a separate last column: 8
  // segments give 8 columns or 9.
  const int columns = full ? segments : segments + 1;
  auto angle = [&](float j) { return sweep * j / static_cast<float>(segments); };
  std::vector<ProfilePoint> points =
      ProfileNormals(profile, closedLoop, creaseDegrees * math::Deg2Rad);
  const size_t rings = points.size();

  Mesh mesh;
  // ids[ring][column]; a pole ring holds one vertex per segment, normal at mid-segment.
  std::vector<std::vector<uint32_t>> ids(rings);
  std::vector<bool> pole(rings, false);
  for (size_t k = 0; k < rings; ++k) {
    const ProfilePoint& pp = points[k];
    pole[k] = !closedLoop && pp.P.x <= 1e-6f;
    for (int j = 0; j < columns; ++j) {
      // All vertices of a pole share one position, but each serves a single triangle. Its normal
      // therefore points to the middle of that segment rather than along one side.
      float phi = pole[k] ? angle(static_cast<float>(j) + 0.5f) : angle(static_cast<float>(j));
      float c = std::cos(phi), s = std::sin(phi);
      Vector3 pos(pp.P.x * c, pp.P.y, pp.P.x * s);
      Vector3 nrm = glm::normalize(Vector3(pp.N.x * c, pp.N.y, pp.N.x * s));
      ids[k].push_back(AddVertex(mesh, pos, nrm));
    }
  }
  const size_t bands = closedLoop ? rings : rings - 1;
  for (size_t k = 0; k < bands; ++k) {
    size_t k1 = (k + 1) % rings;
    if (glm::distance(points[k].P, points[k1].P) <= 1e-7f) continue;  // crease twin
    // A stretch lying on the axis sweeps out no surface.
    if (pole[k] && pole[k1]) continue;
    for (int j = 0; j < segments; ++j) {
      int j1 = (j + 1) % columns;
      // At a pole one edge of the quad shrinks to a point, so one of its two triangles would have
      // no area and just the other is added.
      if (pole[k]) {
        AddTriangle(mesh, ids[k1][j], ids[k1][j1], ids[k][j]);
      } else if (pole[k1]) {
        AddTriangle(mesh, ids[k][j], ids[k1][j], ids[k][j1]);
      } else {
        AddTriangle(mesh, ids[k][j], ids[k1][j], ids[k][j1]);
        AddTriangle(mesh, ids[k1][j], ids[k1][j1], ids[k][j1]);
      }
    }
  }
  if (!full) {
    for (float phi : {0.0f, sweep}) {
      float c = std::cos(phi), s = std::sin(phi);
      // The body extends from angle 0 towards +z, so the start cap faces -z. The end cap faces the
      // direction of increasing angle, for example (-1,0,0) after 90 degrees.
      Vector3 facing = phi == 0.0f ? Vector3(0, 0, -1) : Vector3(-s, 0, c);
      AddCap(
          mesh, profile, [&](const Vector2& q) { return Vector3(q.x * c, q.y, q.x * s); }, facing);
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

Mesh Extrude(std::span<const Vector2> outlineIn, float depth, float bevel, float creaseDegrees) {
  std::vector<Vector2> outline = WithoutRepeats(outlineIn, true);
  VELMOTH_ASSERT(outline.size() >= 3, "extrude outline too short");
  if (SignedArea2(outline) < 0) std::reverse(outline.begin(), outline.end());
  const float half = depth * 0.5f;
  std::vector<bool> crease = OutlineCreases(outline, creaseDegrees * math::Deg2Rad);

  auto ring = [](const std::vector<Vector2>& o, float z) {
    std::vector<Vector3> r;
    r.reserve(o.size());
    for (const Vector2& q : o) r.emplace_back(q.x, q.y, z);
    return r;
  };
  // The chamfer shrinks the outline towards its centroid, which keeps it simple for the
  // star-like outlines (stars, hearts, fruit slices) this is used for.
  std::vector<Vector2> inner = outline;
  if (bevel > 0) {
    Vector2 c = PolygonCentroid(outline);
    double mean = 0;
    for (const Vector2& q : outline) mean += glm::distance(q, c);
    mean /= static_cast<double>(outline.size());
    // The scale is chosen so that a point at the mean distance from the centroid moves inward by
    // `bevel`: a mean of 2 and a bevel of 0.5 give 0.75. Farther points move more, nearer ones
    // less. The lower limit stops a large bevel from collapsing the cap.
    float k = std::clamp(1.0f - bevel / static_cast<float>(mean), 0.3f, 1.0f);
    for (Vector2& q : inner) q = c + (q - c) * k;
  }

  Mesh mesh;
  std::vector<bool> allCrease(outline.size(), false);
  for (size_t i = 0; i < outline.size(); ++i) allCrease[i] = crease[i];
  if (bevel > 0) {
    // Bands go from low to high z, which makes a counter-clockwise outline wind outward in
    // AddBand. Separate calls share no vertices, so the edges between chamfer and wall stay hard.
    AddBand(mesh, ring(inner, -half), ring(outline, -half + bevel), allCrease);
    AddBand(mesh, ring(outline, -half + bevel), ring(outline, half - bevel), allCrease);
    AddBand(mesh, ring(outline, half - bevel), ring(inner, half), allCrease);
  } else {
    AddBand(mesh, ring(outline, -half), ring(outline, half), allCrease);
  }
  AddCap(
      mesh, inner, [&](const Vector2& q) { return Vector3(q.x, q.y, half); }, Vector3(0, 0, 1));
  AddCap(
      mesh, inner, [&](const Vector2& q) { return Vector3(q.x, q.y, -half); }, Vector3(0, 0, -1));
  mesh.RecalculateBounds();
  return mesh;
}

// Joins the outline at z = 0 to one tip in front of its centroid and one behind. The normals given
// here are placeholders that MakeFlat replaces; a hexagon yields 12 triangles and so 36 vertices.
Mesh DoublePyramid(std::span<const Vector2> outlineIn, float depth) {
  std::vector<Vector2> outline = WithoutRepeats(outlineIn, true);
  if (SignedArea2(outline) < 0) std::reverse(outline.begin(), outline.end());
  Vector2 c = PolygonCentroid(outline);
  Mesh mesh;
  const size_t n = outline.size();
  std::vector<uint32_t> rim;
  for (const Vector2& q : outline) rim.push_back(AddVertex(mesh, Vector3(q, 0), Vector3(0, 0, 1)));
  uint32_t front = AddVertex(mesh, Vector3(c, depth * 0.5f), Vector3(0, 0, 1));
  uint32_t back = AddVertex(mesh, Vector3(c, -depth * 0.5f), Vector3(0, 0, -1));
  for (size_t i = 0; i < n; ++i) {
    AddTriangle(mesh, front, rim[i], rim[(i + 1) % n]);
    // The rim is walked backwards here because the back half is seen from -z.
    AddTriangle(mesh, back, rim[(i + 1) % n], rim[i]);
  }
  MakeFlat(mesh);
  mesh.RecalculateBounds();
  return mesh;
}

// Each face has its own four vertices, 24 in total, so that normals are not shared across edges.
Mesh Box(const Vector3& size) {
  Mesh mesh;
  Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 n(0);
      n[axis] = sign;
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      uint32_t ids[4];
      const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c) {
        Vector3 p(0);
        p[axis] = sign * h[axis];
        p[u] = corner[c][0] * h[u];
        p[v] = corner[c][1] * h[v];
        ids[c] = AddVertex(mesh, p, n);
      }
      // (u, v, axis) is right-handed, so counter-clockwise in (u, v) faces +axis.
      if (sign > 0) {
        AddTriangle(mesh, ids[0], ids[1], ids[2]);
        AddTriangle(mesh, ids[0], ids[2], ids[3]);
      } else {
        AddTriangle(mesh, ids[0], ids[2], ids[1]);
        AddTriangle(mesh, ids[0], ids[3], ids[2]);
      }
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

Mesh RoundedBox(const Vector3& size, float radius, int segments) {
  Vector3 h = size * 0.5f;
  // The radius cannot exceed the smallest half side. When it equals all three, as for a cube of
  // side 2 with radius 1, the core shrinks to a point and the result is a sphere.
  float r = std::min({radius, h.x, h.y, h.z});
  if (r <= 1e-6f) return Box(size);
  Vector3 core = h - Vector3(r);
  // Grid coordinates along one axis: the rounded rims at both ends, spaced evenly in angle
  // once projected; the flat middle needs no extra lines.
  auto coords = [&](int axis) {
    std::vector<float> c;
    for (int i = 0; i <= segments; ++i) {
      float theta = (Pi / 4) * (1.0f - static_cast<float>(i) / static_cast<float>(segments));
      c.push_back(-core[axis] - r * std::tan(theta));
    }
    for (int i = 0; i <= segments; ++i) {
      float theta = (Pi / 4) * static_cast<float>(i) / static_cast<float>(segments);
      float value = core[axis] + r * std::tan(theta);
      // Without a flat middle both rims meet at the same coordinate, and the repeat is skipped to
      // avoid empty quads. With half side 1, radius 0.25 and 2 segments, the lines are about -1,
      // -0.854, -0.75, 0.75, 0.854 and 1.
      if (value - c.back() > 1e-6f) c.push_back(value);
    }
    return c;
  };
  Mesh mesh;
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    std::vector<float> cu = coords(u), cv = coords(v);
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 faceNormal(0);
      faceNormal[axis] = sign;
      const uint32_t base = static_cast<uint32_t>(mesh.Vertices.size());
      for (float b : cv) {
        for (float a : cu) {
          Vector3 onBox(0);
          onBox[axis] = sign * h[axis];
          onBox[u] = a;
          onBox[v] = b;
          // `inner` is the nearest point of the core box, and the vertex is placed r away from it
          // towards the grid point. Since the face lies r beyond the core, the difference is never
          // zero. Flat areas stay on the face; rims and corners become round.
          Vector3 inner = glm::clamp(onBox, -core, core);
          Vector3 n = glm::normalize(onBox - inner);
          AddVertex(mesh, inner + n * r, n);
        }
      }
      const auto w = static_cast<uint32_t>(cu.size());
      for (uint32_t y = 0; y + 1 < cv.size(); ++y) {
        for (uint32_t x = 0; x + 1 < w; ++x) {
          uint32_t i00 = base + y * w + x, i10 = i00 + 1, i01 = i00 + w, i11 = i01 + 1;
          if (sign > 0) {
            AddTriangle(mesh, i00, i10, i11);
            AddTriangle(mesh, i00, i11, i01);
          } else {
            AddTriangle(mesh, i00, i11, i10);
            AddTriangle(mesh, i00, i01, i11);
          }
        }
      }
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

// Every ring needs the same number of points, since point j of one ring is joined to point j of
// the next. A null apex closes that end with a fan around the ring's average point.
Mesh FacetedStack(const std::vector<Ring>& rings, const Vector3* bottomApex,
                  const Vector3* topApex) {
  VELMOTH_ASSERT(!rings.empty(), "faceted stack needs a ring");
  const size_t n = rings.front().Points.size();
  Mesh mesh;
  std::vector<std::vector<uint32_t>> ids;
  for (const Ring& ring : rings) {
    VELMOTH_ASSERT(ring.Points.size() == n, "faceted stack rings differ in size");
    ids.emplace_back();
    for (const Vector3& p : ring.Points) ids.back().push_back(AddVertex(mesh, p, Vector3(0, 1, 0)));
  }
  for (size_t k = 0; k + 1 < rings.size(); ++k)
    for (size_t j = 0; j < n; ++j) {
      size_t j1 = (j + 1) % n;
      AddTriangle(mesh, ids[k][j], ids[k + 1][j], ids[k][j1]);
      AddTriangle(mesh, ids[k + 1][j], ids[k + 1][j1], ids[k][j1]);
    }
  auto close = [&](const std::vector<uint32_t>& ring, const Vector3* apex, bool top) {
    Vector3 centre(0);
    for (uint32_t i : ring) centre += mesh.Vertices[i].Position;
    centre /= static_cast<float>(ring.size());
    uint32_t tip = AddVertex(mesh, apex ? *apex : centre, Vector3(0, top ? 1.0f : -1.0f, 0));
    for (size_t j = 0; j < n; ++j) {
      // The two fans run in opposite directions so that their winding agrees with the side walls.
      // OrientOutward depends on this, because it can only flip the mesh as a whole.
      if (top)
        AddTriangle(mesh, ring[j], tip, ring[(j + 1) % n]);
      else
        AddTriangle(mesh, ring[j], ring[(j + 1) % n], tip);
    }
  };
  close(ids.front(), bottomApex, false);
  close(ids.back(), topApex, true);
  // The winding is settled first, since MakeFlat derives its normals from it.
  OrientOutward(mesh);
  MakeFlat(mesh);
  mesh.RecalculateBounds();
  return mesh;
}

// Gives each triangle three vertices of its own carrying the face normal. The other vertex data is
// copied along, and earlier vertex indices no longer apply afterwards.
void MakeFlat(Mesh& mesh) {
  Mesh flat;
  flat.Vertices.reserve(mesh.Indices.size());
  flat.Indices.reserve(mesh.Indices.size());
  for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
    const MeshVertex& a = mesh.Vertices[mesh.Indices[t]];
    const MeshVertex& b = mesh.Vertices[mesh.Indices[t + 1]];
    const MeshVertex& c = mesh.Vertices[mesh.Indices[t + 2]];
    Vector3 n = glm::cross(b.Position - a.Position, c.Position - a.Position);
    float len = glm::length(n);
    if (len <= 1e-12f) continue;  // a sliver adds nothing to a faceted surface
    n /= len;
    for (const MeshVertex* v : {&a, &b, &c}) {
      MeshVertex copy = *v;
      copy.Normal = n;
      flat.Indices.push_back(static_cast<uint32_t>(flat.Vertices.size()));
      flat.Vertices.push_back(copy);
    }
  }
  // Positions are unchanged, so the old bounds carry over as they were; they are not recalculated
  // here.
  flat.Bounds = mesh.Bounds;
  mesh = std::move(flat);
}

// A negative signed volume means the triangles face inward. Swapping two corners of each reverses
// them, and the normals are negated to match. This relies on all triangles already agreeing with
// one another.
void OrientOutward(Mesh& mesh) {
  if (mesh.SignedVolume() >= 0) return;
  for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3)
    std::swap(mesh.Indices[t + 1], mesh.Indices[t + 2]);
  for (MeshVertex& v : mesh.Vertices) v.Normal = -v.Normal;
}

}  // namespace engine::geometry
