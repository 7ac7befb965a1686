/*
 * Turns recipe texts into meshes and checks both ends of that path: ModelRecipe::Parse has to
 * refuse bad text with a message that names the place, and good text has to give sound geometry.
 * Some tests call a shape's Generate directly, with Detail set by hand, to look at one shape
 * alone. Others go through BuildModel, which places, scales, centres and colours the parts and
 * adds a hull. MustParse feeds both, and the closed-surface and unit-normal checks are shared with
 * the catalogue tests.
 */
#include "engine/models/ModelRecipe.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/models/Model.h"
#include "tests/engine/models/MeshChecks.h"

namespace {

using engine::BuildModel;
using engine::Model;
using engine::ModelRecipe;
using nlohmann::json;

// A failed parse is recorded as a test failure and yields a recipe without parts, so the test
// carries on. Callers that index Parts[0] need to check for an empty list first.
ModelRecipe MustParse(const std::string& text) {
  auto recipe = ModelRecipe::Parse(text, "test");
  EXPECT_TRUE(recipe.Ok()) << recipe.ErrorMessage();
  return recipe.Ok() ? recipe.Value() : ModelRecipe{};
}

// Every shape of the library, at its defaults and at a few other settings, builds a closed,
// outward-wound mesh with unit normals.
TEST(ShapeLibrary, EveryShapeBuildsAClosedOutwardMesh) {
  // Each row is a label and the JSON text of one part. The defaults come from the library's own
  // list, so a newly added shape is covered without touching this test, provided it builds with
  // just a colour.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const engine::ShapeType& t : engine::ShapeLibrary::All())
    rows.push_back({t.Name + " defaults", R"({"shape":")" + t.Name + R"(","color":"#ff0000"})"});
  const char* variants[][2] = {
      {"flat box", R"({"shape":"box","size":[1,0.2,0.5],"color":"#ff0000"})"},
      {"thin rounded box",
       R"({"shape":"rounded_box","size":[1,0.1,1],"radius":0.3,"color":"#ff0000"})"},
      {"hexagonal prism", R"({"shape":"cylinder","segments":6,"color":"#ff0000","flat":true})"},
      {"bevelled cylinder", R"({"shape":"cylinder","bevel":0.1,"color":"#ff0000"})"},
      {"frustum", R"({"shape":"cone","top":0.2,"bevel":0.05,"color":"#ff0000"})"},
      {"short capsule", R"({"shape":"capsule","radius":0.5,"height":1,"color":"#ff0000"})"},
      {"half torus", R"({"shape":"torus","sweep":180,"color":"#ff0000"})"},
      {"faceted star", R"({"shape":"star","style":"faceted","points":4,"color":"#ff0000"})"},
      {"rounded star", R"({"shape":"star","round":0.05,"points":6,"color":"#ff0000"})"},
      {"rounded lathe",
       R"({"shape":"lathe","profile":[[0,0],[0.5,0],[0.5,1],[0,1]],"round":0.1,"color":"#ff0000"})"},
      {"rounded outline",
       R"({"shape":"extrude","outline":[[0,0],[1,0],[1,1],[0,1]],"round":0.2,"bevel":0.03,"color":"#ff0000"})"},
  };
  for (auto& v : variants) rows.push_back({v[0], v[1]});
  // The cut is the gem's choice parameter and its defaults row covers just one value, so the cuts
  // are listed one by one.
  for (const char* cut :
       {"brilliant", "oval", "emerald", "princess", "cushion", "marquise", "trillion"})
    rows.push_back({std::string("gem ") + cut,
                    std::string(R"({"shape":"gem","color":"#ff0000","cut":")") + cut + "\"}"});
  // The coarsest tessellation a small part gets must be as sound as the full one.
  for (float detail : {1.0f, 0.0f})
    for (const auto& [name, part] : rows) {
      SCOPED_TRACE(name + " at detail " + std::to_string(detail));
      ModelRecipe recipe = MustParse(R"({"parts":[)" + part + "]}");
      if (recipe.Parts.empty()) continue;
      // Works on a copy of the parsed parameters, because Detail is set here by hand and is not
      // part of the recipe text.
      engine::ShapeParams params = recipe.Parts[0].Params;
      params.Detail = detail;
      engine::Mesh mesh = recipe.Parts[0].Shape->Generate(params);
      // ClosedSurfaceProblem derives its weld distance from the mesh's bounds, so they have to be
      // current before it runs. With stale, empty bounds the distance would shrink to its tiny
      // minimum, and seam vertices that differ by rounding would stay apart.
      mesh.RecalculateBounds();
      // The smallest closed surface, a tetrahedron, has four triangles.
      EXPECT_GT(mesh.TriangleCount(), 3u);
      EXPECT_EQ(models_test::ClosedSurfaceProblem(mesh), "");
      EXPECT_GT(mesh.SignedVolume(), 0.0);
      EXPECT_TRUE(models_test::NormalsAreUnit(mesh));
      // Vertex normals point away from the inside: on average along the face normals.
      double agree = 0;
      for (size_t t = 0; t < mesh.Indices.size(); t += 3) {
        const auto &a = mesh.Vertices[mesh.Indices[t]], &b = mesh.Vertices[mesh.Indices[t + 1]],
                   &c = mesh.Vertices[mesh.Indices[t + 2]];
        // The cross product is left unnormalised, so its length is twice the triangle's area.
        // Large faces weigh more in the sum, and slivers with an unreliable direction hardly
        // count.
        engine::Vector3 face = glm::cross(b.Position - a.Position, c.Position - a.Position);
        agree += glm::dot(face, a.Normal + b.Normal + c.Normal);
      }
      // Only the sign of the sum is checked, so a few normals may lean the wrong way at sharp
      // features, but a mesh with its normals flipped as a whole gives a negative sum.
      EXPECT_GT(agree, 0.0);
    }
}

TEST(ModelRecipe, BadRecipesNameThePartAndKey) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;  // fragment of the error
  };
  // Each row breaks one rule in an otherwise usable recipe, and its fragment names the key or part
  // at fault. Parts and vector components are counted from 1 in the messages, so the misspelt key
  // in the second part is reported as "part 2".
  const Row rows[] = {
      {"not json", "{parts", "not valid JSON"},
      {"no parts", R"({"size":0.8})", "'parts'"},
      {"empty parts", R"({"parts":[]})", "'parts'"},
      {"unknown recipe key", R"({"parts":[{"shape":"box","color":"#fff000"}],"colour":1})",
       "unknown key 'colour'"},
      {"size too big", R"({"size":9,"parts":[{"shape":"box","color":"#fff000"}]})", "'size'"},
      {"unknown shape", R"({"parts":[{"shape":"dodecahedron","color":"#fff000"}]})",
       "part 1: unknown shape 'dodecahedron'"},
      {"missing shape", R"({"parts":[{"color":"#fff000"}]})", "'shape'"},
      {"missing colour", R"({"parts":[{"shape":"box"}]})", "'color' is missing"},
      {"bad colour", R"({"parts":[{"shape":"box","color":"red"}]})", "'color' must be a colour"},
      {"unknown parameter",
       R"({"parts":[{"shape":"box","color":"#ffffff"},{"shape":"sphere","radiuss":1,"color":"#ffffff"}]})",
       "part 2 (sphere): unknown parameter 'radiuss'"},
      {"out of range", R"({"parts":[{"shape":"sphere","radius":-1,"color":"#ffffff"}]})",
       "parameter 'radius' = -1 is out of range [0.01, 10]"},
      {"not a number", R"({"parts":[{"shape":"sphere","radius":"big","color":"#ffffff"}]})",
       "parameter 'radius' must be a number"},
      {"fractional integer", R"({"parts":[{"shape":"star","points":5.5,"color":"#ffffff"}]})",
       "parameter 'points' = 5.5 must be a whole number"},
      {"unknown choice", R"({"parts":[{"shape":"gem","cut":"rose","color":"#ffffff"}]})",
       "parameter 'cut' = 'rose' is not one of"},
      {"vector component", R"({"parts":[{"shape":"box","size":[1,0,1],"color":"#ffffff"}]})",
       "parameter 'size' component 1"},
      {"inner above outer",
       R"({"parts":[{"shape":"star","inner":0.6,"outer":0.5,"color":"#ffffff"}]})",
       "'inner' must be below 'outer'"},
      {"tube too thick",
       R"({"parts":[{"shape":"torus","radius":0.2,"tube":0.3,"color":"#ffffff"}]})",
       "'tube' must be below 'radius'"},
      {"crossing outline",
       R"({"parts":[{"shape":"extrude","outline":[[0,0],[1,1],[1,0],[0,1]],"color":"#ffffff"}]})",
       "'outline' crosses itself"},
      {"profile off the axis",
       R"({"parts":[{"shape":"lathe","profile":[[0.2,0],[0.5,0.5],[0,1]],"color":"#ffffff"}]})",
       "start and end on the axis"},
      {"too few points",
       R"({"parts":[{"shape":"extrude","outline":[[0,0],[1,1]],"color":"#ffffff"}]})",
       "has 2 points"},
      {"zero scale", R"({"parts":[{"shape":"box","scale":[1,0,1],"color":"#ffffff"}]})",
       "'scale' component 1"},
      {"bad mirror", R"({"parts":[{"shape":"box","mirror":"w","color":"#ffffff"}]})", "'mirror'"},
      {"gloss above one", R"({"parts":[{"shape":"box","gloss":2,"color":"#ffffff"}]})", "'gloss'"},
      // Finite as a double, infinite as the float that stores it: NaN vertices before.
      {"rotation beyond float",
       R"({"parts":[{"shape":"box","rotation":[0,1e300,0],"color":"#ffffff"}]})",
       "key 'rotation' must be a number or three numbers"},
      {"rotation of many turns",
       R"({"parts":[{"shape":"box","rotation":[0,1e30,0],"color":"#ffffff"}]})",
       "key 'rotation' component 1"},
      {"radius beyond float",
       R"({"parts":[{"shape":"sphere","radius":1e39,"color":"#ffffff"}]})",
       "parameter 'radius' must be a number"},
      {"outline point beyond float",
       R"({"parts":[{"shape":"extrude","outline":[[0,0],[1e39,0],[0,1]],"color":"#ffffff"}]})",
       "must be an array of [x, y] points"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto result = ModelRecipe::Parse(row.text, "catalogue.json [9]001");
    // Fatal because ErrorMessage() is read next; a recipe that parses by mistake ends the test,
    // and later rows are not run.
    ASSERT_FALSE(result.Ok());
    // The label passed to Parse must come back in the message, since it tells a reader which
    // catalogue entry to mend.
    EXPECT_NE(result.ErrorMessage().find("catalogue.json [9]001"), std::string::npos)
        << result.ErrorMessage();
    EXPECT_NE(result.ErrorMessage().find(row.expected), std::string::npos) << result.ErrorMessage();
  }
}

TEST(BuildModel, ScalesCentresColoursAndMirrors) {
  ModelRecipe recipe = MustParse(R"({"size":0.6,"parts":[
      {"shape":"box","size":[2,1,1],"offset":[5,5,5],"color":"#ff0000","color2":"#0000ff"},
      {"shape":"sphere","radius":0.25,"offset":[6.5,5,5],"color":"#00ff00","mirror":"x"}]})");
  Model model = BuildModel(recipe);
  // Box 2 wide plus spheres at x = ±6.5: the mirror reaches across the origin.
  EXPECT_NEAR(model.Bounds.LargestSide(), 0.6f, 1e-5f);
  // The parts are written around (5, 5, 5), so this holds only if BuildModel moves the finished
  // model to the origin.
  EXPECT_NEAR(glm::length(model.Bounds.Center()), 0.0f, 1e-5f);
  EXPECT_NEAR(model.Bounds.Size().x, 0.6f, 1e-5f);
  ASSERT_EQ(model.Parts.size(), 2u);
  // A box has 6 faces of 2 triangles with 3 corners each, hence 36 indices. The first part's
  // indices come first in the mesh, which the colour loop below relies on.
  EXPECT_EQ(model.Parts[0].IndexCount, 36u);
  EXPECT_GT(model.Bounds.Size().y, 0.0f);
  // The gradient runs bottom to top: red below, blue above.
  for (uint32_t i = 0; i < model.Parts[0].IndexCount; ++i) {
    const auto& v = model.Mesh.Vertices[model.Mesh.Indices[i]];
    // Both parts are centred on y = 5, so after centring the box's middle is at y = 0. A box has
    // vertices only at its bottom and top, so each one takes exactly one end of the gradient and
    // no blend appears.
    engine::Vector4 expected =
        v.Position.y < 0 ? engine::Vector4(1, 0, 0, 1) : engine::Vector4(0, 0, 1, 1);
    EXPECT_EQ(v.Color, expected);
  }
  // Mirrored and unmirrored spheres both wind outward.
  EXPECT_GT(model.Mesh.SignedVolume(), 0.0);
  EXPECT_EQ(models_test::ClosedSurfaceProblem(model.Mesh), "");
  // The hull need not touch each vertex: 2% of the size 0.6 allows 0.012.
  for (const auto& v : model.Mesh.Vertices)
    EXPECT_LE(model.Hull.DistanceOutside(v.Position), 0.02f * 0.6f);
}

TEST(BuildModel, SquashedPartsKeepUnitNormalsPerpendicular) {
  ModelRecipe recipe = MustParse(
      R"({"parts":[{"shape":"sphere","radius":1,"scale":[1,0.25,1],"rotation":[0,0,30],"color":"#ffffff"}]})");
  Model model = BuildModel(recipe);
  EXPECT_TRUE(models_test::NormalsAreUnit(model.Mesh));
  // On a squashed sphere, a normal computed through the inverse scale matches the surface:
  // the point at the top of the flattened shape faces straight along the rotated up axis.
  engine::Vector3 up = engine::math::Euler(0, 0, 30) * engine::Vector3(0, 1, 0);
  // The topmost vertex projects to a positive value, so a start of -1 is sure to be replaced.
  float best = -1;
  engine::Vector3 bestNormal(0);
  for (const auto& v : model.Mesh.Vertices) {
    // Looks for the vertex farthest along the rotated axis. Uniform scaling and centring change
    // all projections alike, so they do not change which vertex wins.
    float d = glm::dot(v.Position, up);
    if (d > best) best = d, bestNormal = v.Normal;
  }
  EXPECT_GT(glm::dot(bestNormal, up), 0.99f);
}

TEST(ModelRecipe, SignaturesIgnoreProportionsButNotCutsOrColours) {
  // The first two recipes differ only in radius, 0.5 against 0.3, and must share both signatures.
  ModelRecipe a =
      MustParse(R"({"parts":[{"shape":"gem","cut":"emerald","radius":0.5,"color":"#ff0000"}]})");
  ModelRecipe b =
      MustParse(R"({"parts":[{"shape":"gem","cut":"emerald","radius":0.3,"color":"#ff0000"}]})");
  ModelRecipe c = MustParse(R"({"parts":[{"shape":"gem","cut":"brilliant","color":"#ff0000"}]})");
  // One step in the blue channel is enough to change the colour signature: colours are compared
  // exactly there, not by closeness.
  ModelRecipe d = MustParse(R"({"parts":[{"shape":"gem","cut":"emerald","color":"#ff0001"}]})");
  EXPECT_EQ(a.ShapeSignature(), b.ShapeSignature());
  EXPECT_EQ(a.ColorSignature(), b.ColorSignature());
  EXPECT_NE(a.ShapeSignature(), c.ShapeSignature());
  EXPECT_NE(a.ColorSignature(), d.ColorSignature());
}

}  // namespace

namespace {

// Counts the triangles of one part at a given detail without going through BuildModel, which would
// choose the detail from the part's size. A part that fails to parse gives 0, which the caller's
// lower limit turns into a failure.
size_t TrianglesAt(const std::string& part, float detail) {
  ModelRecipe recipe = MustParse(R"({"parts":[)" + part + "]}");
  if (recipe.Parts.empty()) return 0;
  engine::ShapeParams params = recipe.Parts[0].Params;
  params.Detail = detail;
  return recipe.Parts[0].Shape->Generate(params).TriangleCount();
}

}  // namespace

// Lower detail thins curved shapes out, but a count the recipe wrote low (a hexagonal
// prism, a low-poly ball) is a look, not a level of detail, and stays as written.
TEST(ShapeLibrary, DetailThinsCurvesButKeepsWrittenLowCounts) {
  struct Row {
    const char* name;
    const char* part;
    // True where the count must already drop at half detail; false where even the lowest detail
    // must match the full count.
    bool thins;
  };
  const Row rows[] = {
      {"sphere", R"({"shape":"sphere","color":"#ff0000"})", true},
      {"torus", R"({"shape":"torus","color":"#ff0000"})", true},
      {"capsule", R"({"shape":"capsule","color":"#ff0000"})", true},
      {"drop", R"({"shape":"drop","color":"#ff0000"})", true},
      {"heart", R"({"shape":"heart","color":"#ff0000"})", true},
      {"leaf", R"({"shape":"leaf","color":"#ff0000"})", true},
      {"rounded box", R"({"shape":"rounded_box","color":"#ff0000"})", true},
      {"hexagonal prism", R"({"shape":"cylinder","segments":6,"color":"#ff0000"})", false},
      {"low-poly ball", R"({"shape":"sphere","segments":6,"rings":3,"color":"#ff0000"})", false},
      {"box", R"({"shape":"box","color":"#ff0000"})", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t full = TrianglesAt(row.part, 1.0f), half = TrianglesAt(row.part, 0.5f),
                 least = TrianglesAt(row.part, 0.0f);
    ASSERT_GT(least, 3u);
    EXPECT_LE(least, half);
    if (row.thins) {
      // Together with the check above, this gives least <= half < full, so a shape may reach its
      // minimum by half detail but must have lost triangles by then.
      EXPECT_LT(half, full);
    } else {
      // Half detail is not compared with full here; the ends being equal is what shows that a
      // written low count is kept.
      EXPECT_EQ(least, full);
    }
  }
}

// A part's tessellation follows its size on the finished model, not the units its recipe
// happens to be written in.
TEST(BuildModel, SmallPartsOfAModelAreTessellatedMoreCoarsely) {
  const std::string parts = R"([
      {"shape":"sphere","radius":0.5,"color":"#ff0000"},
      {"shape":"sphere","radius":0.05,"offset":[0,0.55,0],"color":"#00ff00"}])";
  // The two spheres stack to a height of 1.1, from -0.5 to 0.6. At size 0.4 the scale is 0.4 /
  // 1.1, about 0.36, so the radii become 0.18 and 0.018; at size 2 they are five times larger,
  // 0.91 and 0.091.
  ModelRecipe small = MustParse(R"({"size":0.4,"parts":)" + parts + "}");
  ModelRecipe large = MustParse(R"({"size":2,"parts":)" + parts + "}");
  // The same shapes written ten times larger.
  ModelRecipe written = MustParse(R"({"size":0.4,"parts":[
      {"shape":"sphere","radius":5,"color":"#ff0000"},
      {"shape":"sphere","radius":0.5,"offset":[0,5.5,0],"color":"#00ff00"}]})");
  // A fixed detail, fine enough that the larger sphere stays above the shapes' least
  // segment counts whatever the default is.
  const engine::ModelDetail detail{18.0f};
  // The hull limit is passed only because the detail argument comes after it.
  const size_t hull = engine::ConvexHull::DefaultMaxPoints;
  Model a = BuildModel(small, hull, detail), b = BuildModel(large, hull, detail),
        c = BuildModel(written, hull, detail);
  Model full = BuildModel(small, engine::ConvexHull::DefaultMaxPoints, engine::ModelDetail::Full());
  ASSERT_EQ(a.Parts.size(), 2u);
  // The parts differ only in radius, position and colour, so the smaller count of the second comes
  // from its finished size.
  EXPECT_LT(a.Parts[1].IndexCount, a.Parts[0].IndexCount);
  EXPECT_LT(a.Mesh.TriangleCount(), b.Mesh.TriangleCount());
  EXPECT_LT(a.Mesh.TriangleCount(), full.Mesh.TriangleCount());
  // The ten times larger recipe is 11 high and is scaled by 0.4 / 11, which gives the same
  // finished radii and so the same counts.
  EXPECT_EQ(a.Mesh.TriangleCount(), c.Mesh.TriangleCount());
  // Written at the defaults, both spheres are alike at full detail.
  EXPECT_EQ(full.Parts[0].IndexCount, full.Parts[1].IndexCount);
  // The spheres touch at y = 0.5, where the weld may merge a vertex of each. The check still
  // holds, because it compares how often an edge runs each way and not how many faces share a
  // vertex.
  EXPECT_EQ(models_test::ClosedSurfaceProblem(a.Mesh), "");
  EXPECT_GT(a.Mesh.SignedVolume(), 0.0);
}
