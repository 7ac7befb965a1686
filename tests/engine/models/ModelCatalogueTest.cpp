/*
 * Checks the object catalogue in two ways: the real JSON file is loaded and its entries are held
 * to limits on numbering, triangle count, size, hull fit and distinct looks, and small inline JSON
 * texts check lookup, identifiers and error reports. Most tests of the real file share one
 * catalogue through Shipped(), so models built for one test are reused by the next. The tests on
 * worker builds and on loading ahead call Load themselves, because they depend on when a catalogue
 * is first used or how often its file is read. Meshes are compared exactly through SameMesh.
 */
#include "engine/models/ModelCatalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/core/Log.h"
#include "tests/engine/models/MeshChecks.h"

namespace {

using engine::ModelCatalogue;

// The function-local static loads the file once, at the first call, so a load failure is reported
// in whichever test runs first. Later callers then get an empty catalogue, over which a loop
// checks nothing; tests that need entries assert on Count().
const ModelCatalogue& Shipped() {
  static const ModelCatalogue catalogue = [] {
    auto loaded =
        ModelCatalogue::Load(std::string(VELMOTH_SOURCE_DIR) + "/assets/Objects/catalogue.json");
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    return loaded.Ok() ? std::move(loaded).Value() : ModelCatalogue{};
  }();
  return catalogue;
}

// Returns the text between the brackets and needs a well-formed identifier. For "[12]1000" the
// closing bracket is at 3, so substr(1, 2) gives "12".
std::string GroupOf(const std::string& id) {
  return id.substr(1, id.find(']') - 1);
}

TEST(ShippedCatalogue, LoadsWithoutProblemsAndHasTheGroupsLevelsNeed) {
  const ModelCatalogue& c = Shipped();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(c.Problems().empty()) << c.Problems().front();
  std::map<std::string, std::vector<int>> numbers;
  for (const auto& e : c.Entries()) {
    SCOPED_TRACE(e.Id);
    EXPECT_TRUE(ModelCatalogue::IsValidId(e.Id));
    EXPECT_FALSE(e.Name.empty());
    // The part after the bracket is read as decimal, so "[1]003" adds 3 to group "1".
    numbers[GroupOf(e.Id)].push_back(std::stoi(e.Id.substr(e.Id.find(']') + 1)));
  }
  EXPECT_GE(numbers.size(), 8u);
  for (const auto& [group, list] : numbers) {
    SCOPED_TRACE("group " + group);
    EXPECT_GE(list.size(), 8u);
    // Numbered 1, 2, 3, ... within the group, in file order.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], static_cast<int>(i) + 1);
  }
  EXPECT_GE(numbers["1"].size(), 30u);
  for (const char* id : {"[1]003", "[1]025", "[1]028"})
    EXPECT_TRUE(c.IndexOf(id).has_value()) << id;
}

// Objects are half a unit to a unit across on a phone screen: a few hundred triangles each
// draw a smooth silhouette, and a board holds two hundred of them.
TEST(ShippedCatalogue, ModelsStayWithinTheTriangleBudget) {
  const ModelCatalogue& c = Shipped();
  // Fatal on purpose: the average below divides by Count().
  ASSERT_GT(c.Count(), 0u);
  size_t total = 0;
  for (size_t i = 0; i < c.Count(); ++i) {
    SCOPED_TRACE(c.At(i).Id + " " + c.At(i).Name);
    const size_t triangles = c.ModelAt(i).Mesh.TriangleCount();
    EXPECT_LE(triangles, 2000u);
    total += triangles;
  }
  EXPECT_LE(total / c.Count(), 700u);
}

// Shadow casters stand in for the drawn mesh in the shadow pass: they must be cheaper, be
// shared by every copy, and cover about the same place, or shadows would float or shrink.
TEST(ShippedCatalogue, ShadowCastersAreCoarseSharedAndInPlace) {
  const ModelCatalogue& c = Shipped();
  for (size_t i = 0; i < c.Count(); ++i) {
    SCOPED_TRACE(c.At(i).Id + " " + c.At(i).Name);
    const auto& caster = c.ShadowMeshAt(i);
    ASSERT_NE(caster, nullptr);
    // Asking twice must give the same object, which is what lets copies share one caster.
    EXPECT_EQ(caster.get(), c.ShadowMeshAt(i).get());
    const engine::Mesh& full = c.ModelAt(i).Mesh;
    EXPECT_GT(caster->TriangleCount(), 0u);
    EXPECT_LE(caster->TriangleCount(), full.TriangleCount());
    const engine::Vector3 size = full.Bounds.Max - full.Bounds.Min;
    // The allowance is 15% of the longest side for all three axes: a model 0.8 long may have its
    // caster's bounds off by 0.12, even along a thin axis.
    const float tolerance = 0.15f * std::max({size.x, size.y, size.z});
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(caster->Bounds.Min[axis], full.Bounds.Min[axis], tolerance);
      EXPECT_NEAR(caster->Bounds.Max[axis], full.Bounds.Max[axis], tolerance);
    }
  }
}

TEST(ShippedCatalogue, EveryModelIsSaneAndEnclosedByItsHull) {
  const ModelCatalogue& c = Shipped();
  for (size_t i = 0; i < c.Count(); ++i) {
    const auto& entry = c.At(i);
    SCOPED_TRACE(entry.Id + " " + entry.Name);
    const engine::Model& m = c.ModelAt(i);
    // A plain box has 12 triangles, so a model must be more than a single box.
    ASSERT_GT(m.Mesh.TriangleCount(), 12u);
    EXPECT_LT(m.Mesh.Vertices.size(), 30000u);
    for (const auto& v : m.Mesh.Vertices) {
      ASSERT_TRUE(std::isfinite(v.Position.x + v.Position.y + v.Position.z));
      ASSERT_TRUE(std::isfinite(v.Normal.x + v.Normal.y + v.Normal.z));
    }
    EXPECT_TRUE(models_test::NormalsAreUnit(m.Mesh));
    const float size = entry.Recipe.Size;
    // Recipe.Size is the length of the longest side of the finished model, whatever units its
    // parts are written in.
    EXPECT_NEAR(m.Bounds.LargestSide(), size, 1e-4f);
    EXPECT_GT(m.Bounds.Size().x, 0.08f * size);
    EXPECT_GT(m.Bounds.Size().y, 0.08f * size);
    EXPECT_GT(m.Bounds.Size().z, 0.08f * size);
    EXPECT_LT(glm::length(m.Bounds.Center()), 1e-4f);
    EXPECT_GT(m.Mesh.SignedVolume(), 0.0) << "faces wind inward";

    ASSERT_TRUE(m.Hull.IsSolid());
    EXPECT_LE(m.Hull.Points.size(), engine::ConvexHull::DefaultMaxPoints);
    EXPECT_GT(m.Hull.Volume(), 0.02 * size * size * size);
    float worst = 0;
    for (const auto& v : m.Mesh.Vertices)
      worst = std::max(worst, m.Hull.DistanceOutside(v.Position));
    // The hull has a limited number of points, so it may cut corners off the mesh, by less than 4%
    // of the size: 0.032 for a model of size 0.8.
    EXPECT_LT(worst, 0.04f * size);
    // Outward faces: the hull's centroid is behind every face.
    engine::Vector3 inside = m.Hull.Centroid();
    EXPECT_LT(m.Hull.DistanceOutside(inside), 0.0f);
  }
}

TEST(ShippedCatalogue, NoTwoObjectsLookAlike) {
  const ModelCatalogue& c = Shipped();
  std::map<std::string, std::string> seen;
  for (const auto& e : c.Entries()) {
    std::string key = e.Recipe.ShapeSignature() + "|" + e.Recipe.ColorSignature();
    // emplace leaves an existing key alone, so on a clash the iterator points at the earlier entry
    // and the message can name both.
    auto [it, fresh] = seen.emplace(key, e.Id);
    EXPECT_TRUE(fresh) << e.Id << " looks like " << it->second;
  }
  // Within a group, two objects of the same make-up must differ clearly in their main colour.
  for (size_t i = 0; i < c.Count(); ++i)
    for (size_t k = i + 1; k < c.Count(); ++k) {
      // Starting k at i + 1 compares each pair once. Pairs in different groups or with different
      // shape signatures are skipped before any colour is read.
      const auto &a = c.At(i), &b = c.At(k);
      if (GroupOf(a.Id) != GroupOf(b.Id)) continue;
      if (a.Recipe.ShapeSignature() != b.Recipe.ShapeSignature()) continue;
      // The first part's colour stands for the whole object, so the order of parts in a recipe
      // matters here.
      const engine::Color &ca = a.Recipe.Parts[0].Color, &cb = b.Recipe.Parts[0].Color;
      float distance = std::sqrt((ca.r - cb.r) * (ca.r - cb.r) + (ca.g - cb.g) * (ca.g - cb.g) +
                                 (ca.b - cb.b) * (ca.b - cb.b));
      // This is the straight-line distance over red, green and blue, without alpha. Two colours
      // that differ by 0.2 in one channel alone are too close; 0.2 in each of the three gives
      // about 0.35 and passes.
      EXPECT_GT(distance, 0.3f) << a.Id << " and " << b.Id << " differ too little in colour";
    }
}

TEST(ModelCatalogue, GroupsMatchOnlyWithTheirBrackets) {
  auto c = ModelCatalogue::Parse(R"([
    {"id":"[1]001","name":"a","recipe":{"parts":[{"shape":"box","color":"#ff0000"}]}},
    {"id":"[11]001","name":"b","recipe":{"parts":[{"shape":"box","color":"#00ff00"}]}},
    {"id":"[1]002","name":"c","recipe":{"parts":[{"shape":"box","color":"#0000ff"}]}}])",
                                 "test.json");
  ASSERT_TRUE(c.Ok());
  // The result holds positions in file order. Group "1" must skip "[11]001" at position 1, which a
  // plain search for the digit would match.
  EXPECT_EQ(c->IndicesInGroup("1"), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(c->IndicesInGroup("11"), (std::vector<size_t>{1}));
  EXPECT_TRUE(c->IndicesInGroup("2").empty());
  EXPECT_EQ(c->IndexOf("[11]001"), 1u);
  EXPECT_FALSE(c->IndexOf("[1]01").has_value());
}

TEST(ModelCatalogue, IdentifierFormat) {
  // The number is padded to at least three digits and longer numbers are kept whole, so 1234 is
  // not cut.
  EXPECT_EQ(ModelCatalogue::FormatId("1", 3), "[1]003");
  EXPECT_EQ(ModelCatalogue::FormatId("sea", 42), "[sea]042");
  EXPECT_EQ(ModelCatalogue::FormatId("1", 1234), "[1]1234");
  struct Row {
    const char* id;
    bool valid;
  };
  const Row rows[] = {{"[1]003", true}, {"[12]1000", true}, {"[1]03", false},   {"1]003", false},
                      {"[]003", false}, {"[1]00a", false},  {"[[1]003", false}, {"[1]003 ", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(ModelCatalogue::IsValidId(row.id), row.valid);
  }
}

TEST(ModelCatalogue, BadEntriesAreLoggedAndLeftOutTheRestLoads) {
  // The capture has to exist before Parse runs, or the messages checked below would not be caught.
  engine::LogCapture log;
  auto c = ModelCatalogue::Parse(R"([
    {"id":"[1]001","name":"good","recipe":{"parts":[{"shape":"box","color":"#ff0000"}]}},
    {"id":"[1]002","name":"bad shape","recipe":{"parts":[{"shape":"blob","color":"#ff0000"}]}},
    {"id":"1-003","name":"bad id","recipe":{"parts":[{"shape":"box","color":"#ff0000"}]}},
    {"id":"[1]001","name":"repeat","recipe":{"parts":[{"shape":"box","color":"#00ff00"}]}},
    {"id":"[1]004","name":"no recipe"},
    42,
    {"id":"[1]005","name":"good too","recipe":{"parts":[{"shape":"sphere","color":"#00ff00"}]}}])",
                                 "objects.json");
  // One bad entry does not fail the parse: of seven entries two load and five are reported.
  ASSERT_TRUE(c.Ok());
  ASSERT_EQ(c->Count(), 2u);
  EXPECT_EQ(c->At(0).Id, "[1]001");
  // Positions count loaded entries only, so the seventh entry of the text ends up at 1.
  EXPECT_EQ(c->At(1).Id, "[1]005");
  EXPECT_EQ(c->Problems().size(), 5u);
  EXPECT_TRUE(log.Contains("objects.json [1]002: part 1: unknown shape 'blob'"));
  // Messages count entries from 0, so entry 2 is the third one, whose id is "1-003".
  EXPECT_TRUE(log.Contains("objects.json: entry 2 has no identifier"));
  EXPECT_TRUE(log.Contains("repeats the identifier [1]001"));
  EXPECT_TRUE(log.Contains("entry 4 ([1]004) has no 'recipe'"));
  EXPECT_EQ(log.Errors().size(), 5u);
  EXPECT_TRUE(c->ModelAt(1).Hull.IsSolid());
}

TEST(ModelCatalogue, UnreadableFilesFail) {
  EXPECT_FALSE(ModelCatalogue::Load("/nonexistent/catalogue.json").Ok());
  auto notJson = ModelCatalogue::Parse("[{", "x.json");
  ASSERT_FALSE(notJson.Ok());
  EXPECT_NE(notJson.ErrorMessage().find("x.json: not valid JSON"), std::string::npos);
  // Valid JSON is not enough: the top level here is an object, while a catalogue is an array.
  EXPECT_FALSE(ModelCatalogue::Parse(R"({"id":"[1]001"})", "x.json").Ok());

  // A catalogue path that names a pipe hung start-up; it is refused at once.
  std::string pipe = testing::TempDir() + "catalogue-pipe-" + std::to_string(::getpid());
  ::unlink(pipe.c_str());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Nothing writes to this pipe, and an ordinary open for reading would wait for a writer, so Load
  // has to look at the file type first.
  auto fromPipe = ModelCatalogue::Load(pipe);
  ::unlink(pipe.c_str());
  // Asserted only after the pipe has been unlinked, so a failure leaves no pipe behind in the
  // temporary directory.
  ASSERT_FALSE(fromPipe.Ok());
  EXPECT_NE(fromPipe.ErrorMessage().find("not a regular file"), std::string::npos)
      << fromPipe.ErrorMessage();
}

}  // namespace

namespace {

bool SameMesh(const engine::Mesh& a, const engine::Mesh& b) {
  // The size check must come first, since the loop indexes b with a's count. Values are compared
  // without tolerance, because the same recipe has to give the same floats on any thread.
  if (a.Vertices.size() != b.Vertices.size() || a.Indices != b.Indices) return false;
  for (size_t i = 0; i < a.Vertices.size(); ++i) {
    const auto &u = a.Vertices[i], &v = b.Vertices[i];
    if (u.Position != v.Position || u.Normal != v.Normal || u.Color != v.Color ||
        u.Gloss != v.Gloss)
      return false;
  }
  return true;
}

// The first use builds every entry on worker threads: each entry must come out exactly as
// built on its own, in its own slot.
TEST(ShippedCatalogue, ModelsBuiltTogetherOnWorkersEqualEachBuiltAlone) {
  // A separate catalogue is loaded because Shipped() may already have been built by an earlier
  // test, and this test needs to make the first use itself.
  auto loaded =
      ModelCatalogue::Load(std::string(VELMOTH_SOURCE_DIR) + "/assets/Objects/catalogue.json");
  ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
  const ModelCatalogue& c = *loaded;
  ASSERT_GT(c.Count(), 1u);
  // Asked for the last entry first, so nothing is built in file order by accident.
  (void)c.ShadowMeshAt(c.Count() - 1);
  for (size_t i = 0; i < c.Count(); ++i) {
    SCOPED_TRACE(c.At(i).Id);
    const engine::Model alone = engine::BuildModel(c.At(i).Recipe);
    EXPECT_TRUE(SameMesh(c.ModelAt(i).Mesh, alone.Mesh));
    EXPECT_EQ(c.ModelAt(i).Hull.Points, alone.Hull.Points);
    // The 4 caps the points of the hull, which is not compared here; only the caster's mesh
    // matters.
    const engine::Model shadow =
        engine::BuildModel(c.At(i).Recipe, 4, engine::ModelDetail::ShadowCaster());
    ASSERT_TRUE(c.ShadowMeshAt(i));
    EXPECT_TRUE(SameMesh(*c.ShadowMeshAt(i), shadow.Mesh));
    EXPECT_EQ(&c.ModelAt(i), &c.ModelAt(i)) << "built once and kept";
  }
  // Count() is the first index past the end, so these calls check the exact boundary.
  EXPECT_THROW((void)c.ModelAt(c.Count()), std::out_of_range);
  EXPECT_THROW((void)c.ShadowMeshAt(c.Count()), std::out_of_range);
}

}  // namespace

namespace {

// A catalogue started ahead is the one the next Load of its file returns, built; the Load
// after that reads the file again, and a path written another way is the same file.
TEST(ShippedCatalogue, ALoadTakesTheCatalogueStartedAheadOnce) {
  const std::string path = std::string(VELMOTH_SOURCE_DIR) + "/assets/Objects/catalogue.json";
  ModelCatalogue::StartLoading(std::string(VELMOTH_SOURCE_DIR) + "/assets/Objects/../Objects/" +
                               "catalogue.json");
  ModelCatalogue::StartLoading(path);  // already started: nothing more
  // This load takes the catalogue started ahead and the next one finds none waiting, so the order
  // of the two calls matters.
  auto ahead = ModelCatalogue::Load(path);
  auto again = ModelCatalogue::Load(path);
  ASSERT_TRUE(ahead.Ok()) << ahead.ErrorMessage();
  ASSERT_TRUE(again.Ok()) << again.ErrorMessage();
  ASSERT_EQ(ahead->Count(), again->Count());
  for (size_t i = 0; i < ahead->Count(); ++i) {
    SCOPED_TRACE(ahead->At(i).Id);
    EXPECT_EQ(ahead->At(i).Id, again->At(i).Id);
    EXPECT_TRUE(SameMesh(ahead->ModelAt(i).Mesh, again->ModelAt(i).Mesh));
    // Compares pointers, not contents: equal meshes must still be separate objects.
    EXPECT_NE(ahead->ShadowMeshAt(i), again->ShadowMeshAt(i)) << "two catalogues, two builds";
  }
  // A file that cannot be read fails the same way ahead as now.
  ModelCatalogue::StartLoading("/no/such/catalogue.json");
  EXPECT_FALSE(ModelCatalogue::Load("/no/such/catalogue.json").Ok());
}

}  // namespace
