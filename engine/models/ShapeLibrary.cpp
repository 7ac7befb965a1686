/*
 * Holds the table of named shapes that a model can be built from, together with the code that
 * turns each one's parameter values into a mesh. A table entry ties a name to its parameter specs,
 * an optional cross-parameter check and a generator. Values start from Defaults(), have to satisfy
 * the entry's check, and are then read by name inside the generator. Generators compute a 2D
 * profile, an outline or a stack of rings, and leave the triangles to the geometry helpers. Checks
 * run first because several generators rely on what they rule out, such as an arcsine outside its
 * domain. The table is built once, on first use, and is constant afterwards.
 */
#include "engine/models/ShapeLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/models/Geometry.h"

namespace engine {
namespace {

constexpr float Pi = 3.14159265358979323846f;

ShapeParamSpec Num(std::string name, double def, double min, double max) {
  ShapeParamSpec s;
  s.Name = std::move(name);
  s.Kind = ShapeParamKind::Number;
  s.Default = def;
  s.Min = min;
  s.Max = max;
  return s;
}

// Limits and default are stored as doubles, as for Num, and only the kind differs.
// ShapeParams::Integer rounds the stored value back.
ShapeParamSpec Int(std::string name, int def, int min, int max) {
  ShapeParamSpec s = Num(std::move(name), def, min, max);
  s.Kind = ShapeParamKind::Integer;
  return s;
}

// The list must not be empty, because Defaults() takes its first entry.
ShapeParamSpec Pick(std::string name, std::vector<std::string> choices) {
  ShapeParamSpec s;
  s.Name = std::move(name);
  s.Kind = ShapeParamKind::Choice;
  s.Choices = std::move(choices);
  return s;
}

ShapeParamSpec Vec(std::string name, Vector3 def, double min, double max) {
  ShapeParamSpec s;
  s.Name = std::move(name);
  s.Kind = ShapeParamKind::Vector;
  s.DefaultVector = def;
  s.Min = min;
  s.Max = max;
  return s;
}

// Min and Max limit how many points there are, not their coordinates, so rules about coordinates
// have to sit in the shape's Check function.
ShapeParamSpec Pts(std::string name, std::vector<Vector2> def, int minCount, int maxCount) {
  ShapeParamSpec s;
  s.Name = std::move(name);
  s.Kind = ShapeParamKind::Points;
  s.DefaultPoints = std::move(def);
  s.Min = minCount;
  s.Max = maxCount;
  return s;
}

// Rounds the corners of a lathe profile that lie off the axis; the axis ends stay put.
bool OffAxis(const Vector2& corner) {
  return corner.x > 1e-4f;
}

// A radius of zero hands the profile back untouched. Otherwise the corners are rounded on an open
// path, and OffAxis keeps the two axis ends out of it so that the revolved surface still closes
// there.
std::vector<Vector2> RoundProfile(const std::vector<Vector2>& profile, float radius) {
  if (radius <= 0) return profile;
  return geometry::Fillet(profile, radius, 4, false, &OffAxis);
}

// --- revolved shapes -------------------------------------------------------------------

Mesh Sphere(const ShapeParams& p) {
  // The profile is a half circle from the bottom pole to the top one. With 4 rings the angles are
  // -90, -45, 0, 45 and 90 degrees, so there is one more point than there are rings.
  const float r = p.Number("radius");
  const int rings = p.Count("rings", 4);
  std::vector<Vector2> profile;
  for (int i = 0; i <= rings; ++i) {
    float t = -Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(rings);
    // Pole radii are written as an exact zero, since the cosine of a float quarter turn comes out
    // as a tiny non-zero number and would leave the profile just off the axis.
    profile.emplace_back(i == 0 || i == rings ? 0.0f : r * std::cos(t), r * std::sin(t));
  }
  return geometry::Lathe(profile, false, p.Count("segments", 8), 360, 89);
}

Mesh Capsule(const ShapeParams& p) {
  const float r = p.Number("radius");
  // Half the length of the straight wall, which is also how far each hemisphere's centre lies from
  // the origin. Radius 0.25 and height 1 give 0.5 - 0.25 = 0.25, so the top is at 0.25 + 0.25 =
  // 0.5.
  const float straight = std::max(0.0f, p.Number("height") * 0.5f - r);
  const int rings = p.Count("rings", 2);
  std::vector<Vector2> profile;
  for (int i = 0; i <= rings; ++i) {
    float t = -Pi / 2 + (Pi / 2) * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(i == 0 ? 0.0f : r * std::cos(t), r * std::sin(t) - straight);
  }
  // The upper hemisphere starts at its own equator point. The line from the lower hemisphere's
  // last point to this one is the straight wall.
  for (int i = 0; i <= rings; ++i) {
    float t = (Pi / 2) * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(i == rings ? 0.0f : r * std::cos(t), r * std::sin(t) + straight);
  }
  return geometry::Lathe(profile, false, p.Count("segments", 8), 360, 89);
}

// Equality passes: with radius 0.25 and height 0.5 the wall has no length and the two hemispheres
// form a sphere.
std::string CheckCapsule(const ShapeParams& p) {
  if (p.Number("height") < 2 * p.Number("radius"))
    return "parameter 'height' must be at least twice 'radius'";
  return {};
}

// Shared by cylinder and cone, with the radii passed in because a cylinder declares no 'top'
// parameter and reading one would trip the assert in Number().
Mesh Cone(const ShapeParams& p, float bottom, float top) {
  const float h = p.Number("height") * 0.5f;
  std::vector<Vector2> profile = {{0, -h}, {bottom, -h}, {top, h}, {0, h}};
  // With a top radius of 0 the last two points coincide, so the default cone drops from four
  // points to three. This comes before rounding, which would otherwise meet an edge of zero
  // length.
  profile = geometry::WithoutRepeats(profile, false);
  profile = RoundProfile(profile, p.Number("bevel"));
  return geometry::Lathe(profile, false, p.Count("segments", 8), 360, 40);
}

Mesh Cylinder(const ShapeParams& p) {
  return Cone(p, p.Number("radius"), p.Number("radius"));
}

Mesh ConeShape(const ShapeParams& p) {
  return Cone(p, p.Number("radius"), p.Number("top"));
}

// Equal radii are refused, while a top of 0, the pointed cone, passes. Radius 0.5 accepts a top of
// 0.4 but not 0.5.
std::string CheckCone(const ShapeParams& p) {
  if (p.Number("top") >= p.Number("radius") && p.Number("top") > 0)
    return "parameter 'top' must be below 'radius' (use a cylinder for equal radii)";
  return {};
}

Mesh Torus(const ShapeParams& p) {
  const float major = p.Number("radius");
  const float tube = p.Number("tube");
  const int sides = p.Count("sides", 6);
  std::vector<Vector2> loop;
  // The loop stops before a full turn because the profile is passed to Lathe as closed; one more
  // point would repeat the first.
  for (int i = 0; i < sides; ++i) {
    float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(sides);
    loop.emplace_back(major + tube * std::cos(t), tube * std::sin(t));
  }
  return geometry::Lathe(loop, true, p.Count("segments", 10), p.Number("sweep"), 89);
}

// The tube's inner side lies at radius minus tube, by default 0.4 - 0.15 = 0.25. Keeping that
// above zero stops the profile from reaching or crossing the axis.
std::string CheckTorus(const ShapeParams& p) {
  if (p.Number("tube") >= p.Number("radius")) return "parameter 'tube' must be below 'radius'";
  return {};
}

// A round bottom that narrows to a point on top: a water drop, a pear, a strawberry upside
// down.
Mesh Drop(const ShapeParams& p) {
  const float r = p.Number("radius");
  // Height of the tip above the centre of the round part, which sits at the origin until the final
  // shift.
  const float apex = p.Number("height") - r;
  // Latitude at which a straight line from the tip just touches the circle. Ending the arc there
  // lets the side run into the cone without a kink. Radius 0.4 and height 1.1 give a tip at 0.7
  // and asin(0.4 / 0.7), about 35 degrees.
  const float tangent = std::asin(r / apex);
  const int rings = p.Count("rings", 4);
  std::vector<Vector2> profile;
  for (int i = 0; i <= rings; ++i) {
    float t = -Pi / 2 + (tangent + Pi / 2) * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(i == 0 ? 0.0f : r * std::cos(t), r * std::sin(t));
  }
  profile.emplace_back(0.0f, apex);
  Mesh mesh = geometry::Lathe(profile, false, p.Count("segments", 8), 360, 60);
  // Centre the shape on its height.
  const float shift = (apex - r) * 0.5f;
  // With the default values the shape spans -0.4 to 0.7, so it moves down by 0.15 to span -0.55 to
  // 0.55. Normals are unaffected by a move, but the bounds have to be computed again.
  for (MeshVertex& v : mesh.Vertices) v.Position.y -= shift;
  mesh.RecalculateBounds();
  return mesh;
}

// Below twice the radius the tip would lie inside the circle and the arcsine in Drop would have no
// result. The factor 2.05 keeps some distance from that limit: radius 0.4 needs a height above
// 0.82.
std::string CheckDrop(const ShapeParams& p) {
  if (p.Number("height") <= 2.05 * p.Number("radius"))
    return "parameter 'height' must be more than twice 'radius'";
  return {};
}

std::string CheckLatheProfile(const ShapeParams& p) {
  const auto& profile = p.PointList("profile");
  for (const Vector2& q : profile)
    if (q.x < 0) return "parameter 'profile' has a point with negative radius (x)";
  // Reading the first and last point needs a non-empty list; the spec's minimum count is three.
  // Ends within 0.001 of the axis are accepted here and set to exactly zero by LatheShape.
  if (std::fabs(profile.front().x) > 1e-3f || std::fabs(profile.back().x) > 1e-3f)
    return "parameter 'profile' must start and end on the axis (x = 0)";
  // Repeated points are dropped before counting, so three entries with two alike do not pass as a
  // profile.
  std::vector<Vector2> clean = geometry::WithoutRepeats(profile, false);
  if (clean.size() < 3) return "parameter 'profile' needs at least three distinct points";
  if (!geometry::IsSimplePolygon(clean)) return "parameter 'profile' crosses itself";
  // The absolute value lets a profile be written in either direction, upwards or downwards.
  if (std::fabs(geometry::SignedArea2(clean)) < 1e-6) return "parameter 'profile' encloses no area";
  return {};
}

Mesh LatheShape(const ShapeParams& p) {
  std::vector<Vector2> profile = p.PointList("profile");
  // Snapping the ends must precede rounding. An end at 0.0005 passes the check but is beyond
  // OffAxis's limit of 0.0001, so it would be rounded like an ordinary corner.
  profile.front().x = 0;
  profile.back().x = 0;
  profile = RoundProfile(geometry::WithoutRepeats(profile, false), p.Number("round"));
  return geometry::Lathe(profile, false, p.Count("segments", 8), 360, p.Number("crease"));
}

// --- extruded shapes -------------------------------------------------------------------

std::vector<Vector2> StarOutline(const ShapeParams& p) {
  const int n = p.Integer("points");
  const float outer = p.Number("outer"), inner = p.Number("inner");
  std::vector<Vector2> out;
  for (int i = 0; i < 2 * n; ++i) {
    // The first tip points up.
    float t = Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(n);
    // Even corners are tips and odd ones notches. Five points make ten corners 36 degrees apart,
    // with a tip at 90 degrees and the next notch at 126.
    float r = i % 2 == 0 ? outer : inner;
    out.emplace_back(r * std::cos(t), r * std::sin(t));
  }
  return out;
}

Mesh Star(const ShapeParams& p) {
  std::vector<Vector2> outline = StarOutline(p);
  // The faceted style uses only the sharp outline and the depth; 'round' and 'bevel' have no
  // effect on it.
  if (p.Choice("style") == "faceted") return geometry::DoublePyramid(outline, p.Number("depth"));
  if (p.Number("round") > 0)
    outline = geometry::Fillet(outline, p.Number("round"), 3, true, nullptr);
  return geometry::Extrude(outline, p.Number("depth"), p.Number("bevel"), 35);
}

// The bevel counts twice against the depth so that some straight side remains: the defaults use
// 0.08 of 0.25. This holds for both styles.
std::string CheckStar(const ShapeParams& p) {
  if (p.Number("inner") >= p.Number("outer")) return "parameter 'inner' must be below 'outer'";
  if (p.Number("bevel") * 2 >= p.Number("depth"))
    return "parameter 'bevel' must be below half of 'depth'";
  return {};
}

Mesh Heart(const ShapeParams& p) {
  // The classic heart curve, 34 units wide before scaling; the dip on top stays a corner.
  const float scale = p.Number("width") / 34.0f;
  std::vector<Vector2> outline;
  // Even, so the bottom point is on the outline.
  const int n =
      2 * std::max(12, static_cast<int>(std::lround(32 * std::clamp(p.Detail, 0.0f, 1.0f))));
  // The point count follows Detail: 64 at 1, 32 at 0.5, and no fewer than 24, which is reached at
  // 0.375.
  for (int i = 0; i < n; ++i) {
    float t = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
    float s = std::sin(t);
    float x = 16 * s * s * s;
    float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    // The raw curve runs from -17 at the bottom point to about 12 at the lobes, so adding 2.5
    // centres it vertically near the origin.
    outline.emplace_back(x * scale, (y + 2.5f) * scale);
  }
  return geometry::Extrude(outline, p.Number("depth"), p.Number("bevel"), 50);
}

// Equality is refused too: a depth of 0.3 needs a bevel below 0.15. CheckExtrudeOutline ends with
// this same test.
std::string CheckBevel(const ShapeParams& p) {
  if (p.Number("bevel") * 2 >= p.Number("depth"))
    return "parameter 'bevel' must be below half of 'depth'";
  return {};
}

// A pointed leaf in the XY plane, its stem end at the origin and its tip at +Y.
Mesh Leaf(const ShapeParams& p) {
  const float length = p.Number("length"), width = p.Number("width");
  std::vector<Vector2> outline;
  // Number of steps along one side: 12 at full Detail, 6 at half, and 6 for anything lower.
  const int half =
      std::max(6, static_cast<int>(std::lround(12 * std::clamp(p.Detail, 0.0f, 1.0f))));
  for (int i = 0; i <= half; ++i) {
    float t = static_cast<float>(i) / half;
    // The sine at the tip can come out slightly negative in float, and a negative base with a
    // fractional exponent gives NaN, hence the absolute value. The leaf reaches its full width
    // halfway up.
    outline.emplace_back(0.5f * width * std::pow(std::fabs(std::sin(Pi * t)), 0.8f), length * t);
  }
  // Goes back down the left side, leaving out both ends because the first loop already placed tip
  // and stem. With 12 steps that makes 13 + 11 = 24 points.
  for (int i = half - 1; i > 0; --i) {
    float t = static_cast<float>(i) / half;
    outline.emplace_back(-0.5f * width * std::pow(std::fabs(std::sin(Pi * t)), 0.8f), length * t);
  }
  return geometry::Extrude(outline, p.Number("depth"), 0, 50);
}

// The outline is treated as closed, so ending it with a copy of its first point is harmless: the
// copy is dropped before the points are counted.
std::string CheckExtrudeOutline(const ShapeParams& p) {
  std::vector<Vector2> clean = geometry::WithoutRepeats(p.PointList("outline"), true);
  if (clean.size() < 3) return "parameter 'outline' needs at least three distinct points";
  if (!geometry::IsSimplePolygon(clean)) return "parameter 'outline' crosses itself";
  if (std::fabs(geometry::SignedArea2(clean)) < 1e-6) return "parameter 'outline' encloses no area";
  return CheckBevel(p);
}

Mesh ExtrudeShape(const ShapeParams& p) {
  // Cleans the list in the same way as CheckExtrudeOutline, so the outline built is the one that
  // was checked.
  std::vector<Vector2> outline = geometry::WithoutRepeats(p.PointList("outline"), true);
  if (p.Number("round") > 0) {
    std::vector<Vector2> rounded = geometry::Fillet(outline, p.Number("round"), 3, true, nullptr);
    // Rounding a tight outline can fold it; the sharp outline is the safe fallback.
    if (geometry::IsSimplePolygon(rounded)) outline = std::move(rounded);
  }
  return geometry::Extrude(outline, p.Number("depth"), p.Number("bevel"), 35);
}

// --- boxes -----------------------------------------------------------------------------

Mesh BoxShape(const ShapeParams& p) {
  return geometry::Box(p.Vector("size"));
}

Mesh RoundedBoxShape(const ShapeParams& p) {
  return geometry::RoundedBox(p.Vector("size"), p.Number("radius"), p.Count("segments", 1));
}

// --- gem cuts --------------------------------------------------------------------------

// The girdle outline of a cut, about one unit across (radius 1 along X), counter-clockwise.
std::vector<Vector2> GirdleOutline(const std::string& cut) {
  std::vector<Vector2> out;
  auto ellipse = [&](int n, float rx, float ry) {
    for (int i = 0; i < n; ++i) {
      // The half step puts points on either side of the X axis instead of on it. With 16 points
      // the first is at 11.25 degrees.
      float t = 2 * Pi * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      out.emplace_back(rx * std::cos(t), ry * std::sin(t));
    }
  };
  if (cut == "brilliant") {
    ellipse(16, 1, 1);
  } else if (cut == "oval") {
    ellipse(16, 1, 0.72f);
  } else if (cut == "emerald") {
    // An oblong with its corners cut off.
    const float w = 1, h = 0.7f, c = 0.22f;
    out = {{w, -h + c}, {w, h - c},   {w - c, h},   {-w + c, h},
           {-w, h - c}, {-w, -h + c}, {-w + c, -h}, {w - c, -h}};
  } else if (cut == "princess") {
    // Side midpoints are listed as well as corners, giving eight points. The corners lie about
    // 1.13 from the centre, beyond the nominal radius of 1.
    const float s = 0.8f;
    out = {{s, -s}, {s, 0}, {s, s}, {0, s}, {-s, s}, {-s, 0}, {-s, -s}, {0, -s}};
  } else if (cut == "cushion") {
    // A rounded square (superellipse).
    for (int i = 0; i < 16; ++i) {
      float t = 2 * Pi * (static_cast<float>(i) + 0.5f) / 16.0f;
      float c = std::cos(t), s = std::sin(t);
      // The root needs a non-negative base, so the sign is taken off first and put back by
      // copysign. An exponent of 0.5 pushes the points out towards the corners of a square.
      out.emplace_back(0.85f * std::copysign(std::pow(std::fabs(c), 0.5f), c),
                       0.85f * std::copysign(std::pow(std::fabs(s), 0.5f), s));
    }
  } else if (cut == "marquise") {
    // A boat: two circular arcs meeting in points at ±X.
    for (int i = 0; i < 16; ++i) {
      // The first eight points run from +X over the top, and the other eight are the same points
      // mirrored through the origin. Each half leaves out its far end, which is the other half's
      // first point, so neither tip is doubled.
      float t = static_cast<float>(i % 8) / 8.0f;
      float x = 1 - 2 * t;
      float y = 0.45f * std::sin(Pi * t);
      out.emplace_back(i < 8 ? x : -x, i < 8 ? y : -y);
    }
  } else {  // trillion
    // Tips sit at 90, 210 and 330 degrees. This branch also takes any name not matched above, so a
    // new cut needs its own branch as well as an entry in the gem's choices.
    for (int i = 0; i < 3; ++i) {
      float t = Pi / 2 + 2 * Pi * static_cast<float>(i) / 3.0f;
      // Direction of the middle of the side after this tip. A straight side would pass at 0.5 from
      // the centre, so 0.62 bows it outwards.
      float t2 = t + Pi / 3;
      out.emplace_back(std::cos(t), std::sin(t));
      // Slightly bowed sides.
      out.emplace_back(0.62f * std::cos(t2), 0.62f * std::sin(t2));
    }
  }
  return out;
}

Mesh Gem(const ShapeParams& p) {
  const std::string& cut = p.Choice("cut");
  const float r = p.Number("radius");
  const float crown = p.Number("crown"), pavilion = p.Number("pavilion");
  const float table = p.Number("table");
  std::vector<Vector2> girdle = GirdleOutline(cut);
  const bool stepCut = cut == "emerald" || cut == "princess";
  // Lays the girdle outline flat at height y, with the outline's second coordinate becoming Z.
  // Every ring made here has as many points as the girdle, in the same order, so neighbouring
  // rings correspond point by point.
  auto ring = [&](float scale, float y, float twist) {
    geometry::Ring out;
    float c = std::cos(twist), s = std::sin(twist);
    for (const Vector2& q : girdle) {
      Vector2 t(q.x * c - q.y * s, q.x * s + q.y * c);
      out.Points.emplace_back(t.x * scale * r, y, t.y * scale * r);
    }
    return out;
  };
  // Brilliant-style cuts twist the inner rings by half a facet, which splits each band into
  // kite and star facets; step cuts stack parallel rings.
  const float twist = stepCut ? 0.0f : Pi / static_cast<float>(girdle.size());
  // Two full-size rings this far below and above zero form a thin upright band around the widest
  // part; a radius of 0.5 puts them at -0.015 and 0.015.
  const float girdleHalf = 0.03f * r;
  std::vector<geometry::Ring> rings;
  Vector3 culet(0, -pavilion * r, 0);
  // Step cuts end in a small flat ring at 80 percent of the pavilion depth. The other cuts have
  // one twisted ring and then run down to the culet point.
  if (stepCut) {
    rings.push_back(ring(0.3f, -pavilion * r * 0.8f, 0));
    rings.push_back(ring(0.7f, -pavilion * r * 0.4f, 0));
  } else {
    rings.push_back(ring(0.55f, -pavilion * r * 0.45f, twist));
  }
  rings.push_back(ring(1, -girdleHalf, 0));
  rings.push_back(ring(1, girdleHalf, 0));
  // Halfway in size between girdle and table: a table of 0.55 gives 0.775. With radius 0.5 and
  // crown 0.35 it sits at about 0.096, below the table at 0.175.
  rings.push_back(ring((1 + table) * 0.5f, crown * r * 0.55f, stepCut ? 0 : twist));
  rings.push_back(ring(table, crown * r, 0));
  // Only cuts without steps pass the culet; for step cuts the first ring is the bottom of the
  // stack.
  return geometry::FacetedStack(rings, stepCut ? nullptr : &culet, nullptr);
}

// Entries are filled by position, in the order ShapeType declares its fields, so reordering those
// fields means changing each entry. The parameter names must match the strings that the checks and
// generators read, or the accessors assert.
std::vector<ShapeType> MakeLibrary() {
  std::vector<ShapeType> all;
  auto add = [&](ShapeType t) { all.push_back(std::move(t)); };
  // The default profile starts and ends at x = 0, as CheckLatheProfile requires of any profile.
  const Vector2 defaultProfile[] = {{0, -0.5f}, {0.4f, -0.45f}, {0.5f, 0}, {0.3f, 0.5f}, {0, 0.5f}};
  const Vector2 defaultOutline[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};

  add({"box", {Vec("size", Vector3(1), 0.01, 10)}, true, nullptr, &BoxShape, {}});
  add({"rounded_box",
       {Vec("size", Vector3(1), 0.01, 10), Num("radius", 0.1, 0, 5), Int("segments", 3, 1, 8)},
       false,
       nullptr,
       &RoundedBoxShape,
       {}});
  add({"sphere",
       {Num("radius", 0.5, 0.01, 10), Int("segments", 24, 6, 64), Int("rings", 12, 3, 32)},
       false,
       nullptr,
       &Sphere,
       {}});
  add({"capsule",
       {Num("radius", 0.25, 0.01, 10), Num("height", 1, 0.02, 20), Int("segments", 24, 6, 64),
        Int("rings", 6, 2, 16)},
       false,
       &CheckCapsule,
       &Capsule,
       {}});
  // 'segments' belongs to the identity because low counts change the shape: 3 gives a triangular
  // prism and 6 a hexagonal one, while 24 reads as round.
  add({"cylinder",
       {Num("radius", 0.5, 0.01, 10), Num("height", 1, 0.01, 20), Int("segments", 24, 3, 64),
        Num("bevel", 0, 0, 5)},
       false,
       nullptr,
       &Cylinder,
       {"segments"}});
  add({"cone",
       {Num("radius", 0.5, 0.01, 10), Num("top", 0, 0, 10), Num("height", 1, 0.01, 20),
        Int("segments", 24, 3, 64), Num("bevel", 0, 0, 5)},
       false,
       &CheckCone,
       &ConeShape,
       {"segments"}});
  add({"torus",
       {Num("radius", 0.4, 0.01, 10), Num("tube", 0.15, 0.005, 10), Int("segments", 32, 6, 96),
        Int("sides", 16, 4, 48), Num("sweep", 360, 30, 360)},
       false,
       &CheckTorus,
       &Torus,
       {}});
  add({"drop",
       {Num("radius", 0.4, 0.01, 10), Num("height", 1.1, 0.03, 30), Int("segments", 24, 6, 64),
        Int("rings", 10, 3, 32)},
       false,
       &CheckDrop,
       &Drop,
       {}});
  add({"lathe",
       {Pts("profile", {std::begin(defaultProfile), std::end(defaultProfile)}, 3, 64),
        Int("segments", 24, 3, 64), Num("round", 0, 0, 5), Num("crease", 40, 1, 180)},
       false,
       &CheckLatheProfile,
       &LatheShape,
       {"profile"}});
  add({"star",
       {Int("points", 5, 3, 12), Num("outer", 0.5, 0.02, 10), Num("inner", 0.22, 0.01, 10),
        Num("depth", 0.25, 0.01, 10), Num("bevel", 0.04, 0, 2), Num("round", 0, 0, 2),
        Pick("style", {"extruded", "faceted"})},
       false,
       &CheckStar,
       &Star,
       {"points", "style"}});
  add({"heart",
       {Num("width", 1, 0.05, 10), Num("depth", 0.3, 0.01, 10), Num("bevel", 0.05, 0, 2)},
       false,
       &CheckBevel,
       &Heart,
       {}});
  add({"leaf",
       {Num("length", 0.5, 0.02, 10), Num("width", 0.25, 0.01, 10), Num("depth", 0.04, 0.005, 2)},
       false,
       nullptr,
       &Leaf,
       {}});
  add({"extrude",
       {Pts("outline", {std::begin(defaultOutline), std::end(defaultOutline)}, 3, 64),
        Num("depth", 0.2, 0.01, 10), Num("bevel", 0, 0, 2), Num("round", 0, 0, 2)},
       false,
       &CheckExtrudeOutline,
       &ExtrudeShape,
       {"outline"}});
  // The ranges do the work of a check here. A table of at most 0.9 keeps the middle crown ring at
  // 0.95 or less, inside the girdle.
  add({"gem",
       {Pick("cut",
             {"brilliant", "oval", "emerald", "princess", "cushion", "marquise", "trillion"}),
        Num("radius", 0.5, 0.02, 10), Num("crown", 0.35, 0.05, 2), Num("pavilion", 0.85, 0.1, 3),
        Num("table", 0.55, 0.2, 0.9)},
       true,
       nullptr,
       &Gem,
       {"cut"}});
  return all;
}

}  // namespace

float ShapeParams::Number(const std::string& name) const {
  auto it = Numbers.find(name);
  VELMOTH_ASSERT(it != Numbers.end(), "shape reads a number parameter it does not declare");
  return static_cast<float>(it->second);
}

// Integers share the Numbers map with plain numbers and are rounded to the nearest whole on
// reading, not cut off.
int ShapeParams::Integer(const std::string& name) const {
  auto it = Numbers.find(name);
  VELMOTH_ASSERT(it != Numbers.end(), "shape reads an integer parameter it does not declare");
  return static_cast<int>(std::lround(it->second));
}

// With 24 written and a floor of 8, a Detail of 0.5 gives 12, and 0.25 gives 6, which is raised to
// 8. A written 6 stays 6, since the floor cannot lift it.
int ShapeParams::Count(const std::string& name, int floor) const {
  const int written = Integer(name);
  // Written as a negation so that a NaN Detail also returns the written count.
  if (!(Detail < 1.0f)) return written;
  const int scaled =
      static_cast<int>(std::lround(static_cast<float>(written) * std::max(Detail, 0.0f)));
  // Taking the smaller of floor and written keeps the lower limit from exceeding the upper one,
  // for which std::clamp has undefined behaviour.
  return std::clamp(scaled, std::min(floor, written), written);
}

const std::string& ShapeParams::Choice(const std::string& name) const {
  auto it = Choices.find(name);
  VELMOTH_ASSERT(it != Choices.end(), "shape reads a choice parameter it does not declare");
  return it->second;
}

Vector3 ShapeParams::Vector(const std::string& name) const {
  auto it = Vectors.find(name);
  VELMOTH_ASSERT(it != Vectors.end(), "shape reads a vector parameter it does not declare");
  return it->second;
}

// The reference points into this object's map, so it must not outlive the object. LatheShape makes
// a copy because it changes the points.
const std::vector<Vector2>& ShapeParams::PointList(const std::string& name) const {
  auto it = Points.find(name);
  VELMOTH_ASSERT(it != Points.end(), "shape reads a point-list parameter it does not declare");
  return it->second;
}

// Returns null for an unknown name. The pointer refers to an element of Params and is valid only
// while that vector is left unchanged.
const ShapeParamSpec* ShapeType::FindParam(std::string_view name) const {
  for (const ShapeParamSpec& spec : Params)
    if (spec.Name == name) return &spec;
  return nullptr;
}

// Fills one entry for each declared parameter, which is what lets the accessors assert on a
// missing name. Detail keeps its initial 1, full tessellation.
ShapeParams ShapeType::Defaults() const {
  ShapeParams p;
  for (const ShapeParamSpec& spec : Params) {
    switch (spec.Kind) {
      case ShapeParamKind::Number:
      case ShapeParamKind::Integer:
        p.Numbers[spec.Name] = spec.Default;
        break;
      case ShapeParamKind::Choice:
        p.Choices[spec.Name] = spec.Choices.front();
        break;
      case ShapeParamKind::Vector:
        p.Vectors[spec.Name] = spec.DefaultVector;
        break;
      case ShapeParamKind::Points:
        p.Points[spec.Name] = spec.DefaultPoints;
        break;
    }
  }
  return p;
}

// The static local is initialised once, even when several threads make the first call together.
// Being const, the vector does not move its elements, so pointers to them, such as
// ModelPart::Shape, stay valid.
const std::vector<ShapeType>& ShapeLibrary::All() {
  static const std::vector<ShapeType> library = MakeLibrary();
  return library;
}

// Names must match exactly, including case, and an unknown name gives null, which the caller has
// to handle.
const ShapeType* ShapeLibrary::Find(std::string_view name) {
  for (const ShapeType& t : All())
    if (t.Name == name) return &t;
  return nullptr;
}

}  // namespace engine
