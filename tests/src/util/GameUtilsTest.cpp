/*
 * Exercises general game helpers: deep copies, shuffling, changes to object trees, time
 * conversion, capitalising and camera ray casts. The plain value helpers are tested directly,
 * while those that need a clock, a scene or physics run on a shared world fixture. Object
 * destruction is deferred, so the tree test runs a frame before it looks at the outcome. The
 * camera tests build one small scene in their constructor and compare hits with positions worked
 * out by hand.
 */
#include "src/util/GameUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "src/util/StringExtensions.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Vector3;
using Game::GameUtils;

// Sample type for the deep copy. The nlohmann macro below generates its JSON conversions from the
// listed fields, so a field added here must be listed there too, or it is left out of the JSON.
// The macro has to stay in the struct's own namespace for the library to find the conversions.
struct LevelLike {
  int Index = 0;
  std::vector<std::string> Board;
  float Duration = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LevelLike, Index, Board, Duration)

TEST(GameUtilsTest, CloneIsADeepCopy) {
  LevelLike original{7, {"[fruit]001", "[toy]014"}, 123.25f};
  LevelLike copy = GameUtils::Clone(original);
  copy.Board.push_back("[fruit]002");
  copy.Board[0] = "changed";
  EXPECT_EQ(original.Board, (std::vector<std::string>{"[fruit]001", "[toy]014"}));
  EXPECT_EQ(copy.Index, 7);
  // 123.25 is exact in binary, so strict equality is fair even after a trip through text.
  EXPECT_EQ(copy.Duration, 123.25f);
}

class ShuffleTest : public testing_support::WorldFixture {};

TEST_F(ShuffleTest, OneElementDrawsNothing) {
  std::vector<int> one = {42};
  std::mt19937 generator(99);
  // Comparing generators compares their whole state, so a single number drawn by Shuffle would
  // make this copy differ.
  std::mt19937 untouched = generator;
  GameUtils::Shuffle(one, generator);
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_TRUE(generator == untouched);
  std::vector<int> none;
  GameUtils::Shuffle(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(ShuffleTest, IsAPermutationSeededFromLocalTicks) {
  // The seed is the local time in 100 ns ticks since 0001-01-01, cut to 32 bits.
  clock->SetLocalOffset(std::chrono::hours(2));
  auto local = clock->UtcNow() + std::chrono::hours(2);
  // 621355968000000000 is the 719162 days from 0001-01-01 to 1970-01-01, times 864000000000 ticks
  // a day.
  int64_t ticks =
      std::chrono::duration_cast<std::chrono::nanoseconds>(local.time_since_epoch()).count() / 100 +
      621355968000000000LL;
  // The cast keeps the low 32 bits, so seeds repeat after 2^32 ticks, about 429.5 seconds.
  std::mt19937 expected(static_cast<uint32_t>(ticks));
  EXPECT_TRUE(GameUtils::ShuffleGenerator() == expected);

  std::vector<int> list(20);
  std::iota(list.begin(), list.end(), 0);
  std::vector<int> again = list;
  // The overload without a generator seeds itself on each call, so two equal lists shuffled at the
  // same clock reading must match. Sorting the result then proves that no element was lost or
  // doubled.
  GameUtils::Shuffle(list);
  GameUtils::Shuffle(again);
  EXPECT_EQ(list, again) << "same clock, same order";
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(20);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
  EXPECT_NE(list, identity);
}

// Notes its name when destroyed.
class Witness : public engine::Component {
  VELMOTH_COMPONENT(Witness)
 public:
  explicit Witness(std::vector<std::string>* log) : _log(log) {}
  void OnDestroy() override { _log->push_back(Object().Name()); }

 private:
  // Borrowed, not owned: the vector must outlive the component. In the test below the components
  // are destroyed by RunFrame, while the vector is still in scope.
  std::vector<std::string>* _log;
};

class ObjectTreeTest : public testing_support::WorldFixture {};

TEST_F(ObjectTreeTest, RemoveAllChildrenDestroysLastFirstAtTheEndOfTheFrame) {
  std::vector<std::string> destroyed;
  auto* parent = world.CreateObject("parent");
  for (const char* name : {"a", "b", "c"})
    world.CreateObject(name, parent)->AddComponent<Witness>(&destroyed);
  GameUtils::RemoveAllChildren(parent);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 3u) << "destroyed at the end of the frame";
  RunFrame();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
  // A null parent has to be accepted quietly.
  GameUtils::RemoveAllChildren(nullptr);
}

TEST_F(ObjectTreeTest, SetLayerRecursivelyReachesInactiveDescendants) {
  auto* root = world.CreateObject("root");
  auto* child = world.CreateObject("child", root);
  auto* grandchild = world.CreateObject("grandchild", child);
  // Switching off the middle object puts an inactive link between root and grandchild; a walk over
  // active objects only would miss both lower levels.
  child->SetActive(false);
  GameUtils::SetLayerRecursively(root, engine::Layers::DragObject);
  for (auto* o : {root, child, grandchild}) {
    SCOPED_TRACE(o->Name());
    EXPECT_EQ(o->Layer(), engine::Layers::DragObject);
  }
  GameUtils::SetLayerRecursively(nullptr, 3);
}

TEST(GameUtilsTest, UnixSecondToDateTime) {
  using namespace std::chrono;
  struct Row {
    const char* name;
    double seconds;
    system_clock::time_point expected;
  };
  // A quarter second is exact in a double at this size, so the third row can be compared without
  // tolerance. Negative seconds must give moments before 1970.
  const Row rows[] = {
      {"epoch", 0, system_clock::time_point{}},
      {"a day before", -86400, system_clock::time_point{} - hours(24)},
      {"with a fraction", 1700000000.25,
       system_clock::time_point{seconds(1700000000)} + milliseconds(250)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto t = GameUtils::UnixSecondToDateTime(row.seconds);
    ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
    EXPECT_EQ(*t, row.expected);
  }
  // NaN and infinity name no moment, and 1e20 seconds overflows a signed 64-bit count (about
  // 9.2e18) even in whole seconds. Each must be reported as an error, not converted.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e20, -1e20}) {
    SCOPED_TRACE(bad);
    auto t = GameUtils::UnixSecondToDateTime(bad);
    EXPECT_FALSE(t.Ok());
    EXPECT_NE(t.ErrorMessage().find("UnixSecondToDateTime"), std::string::npos);
  }
}

TEST(StringExtensionsTest, FirstCharToUpper) {
  struct Row {
    const char* input;
    const char* expected;
  };
  // The first character is raised and the rest lowered. Only ASCII letters change: the two UTF-8
  // bytes of the accented letter stay as they are, while LAN after them becomes lan.
  const Row rows[] = {{"hELLO", "Hello"},   {"HINT", "Hint"}, {"u", "U"},
                      {"9lives", "9lives"}, {"", ""},         {"\xC3\xA9LAN", "\xC3\xA9lan"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(Game::StringExtensions::FirstCharToUpper(row.input), row.expected);
  }
}

// A camera 10 units above a ground slab whose top is at y = 0, looking straight down.
class CameraCastTest : public testing_support::WorldFixture {
 protected:
  CameraCastTest() {
    auto* ground = world.CreateObject("Ground");
    ground->SetLayer(engine::Layers::Ground);
    // The slab is 1 unit thick, so its centre at -0.5 puts the top at y = 0.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    auto* eye = world.CreateObject("Camera");
    eye->GetTransform().SetPosition({0, 10, 0});
    eye->GetTransform().SetEulerAngles({90, 0, 0});
    camera = eye->AddComponent<engine::Camera>();
  }
  uint32_t groundMask = engine::Layers::GetMask({"Ground"});
  engine::Camera* camera = nullptr;
};

TEST_F(CameraCastTest, PositionByHeightStopsShortOfThePoint) {
  struct Row {
    const char* name;
    Vector3 point;
    float height;
    uint32_t mask;
    Vector3 expected;
  };
  // The height is measured back along the ray, not straight up. In the slanted row the ray is
  // sqrt(9 + 100 + 16) = 11.180 long and stops at 10.180, about (2.732, 0.894, 3.642), so y is
  // below 1. Without a hit or a direction the result is the zero vector.
  const Row rows[] = {
      {"straight below", {0, 0, 0}, 2, groundMask, {0, 2, 0}},
      {"slanted",
       {3, 0, 4},
       1,
       groundMask,
       Vector3(0, 10, 0) +
           glm::normalize(Vector3(3, -10, 4)) * (glm::length(Vector3(3, -10, 4)) - 1)},
      {"nothing on the mask", {0, 0, 0}, 2, engine::Layers::GetMask({"Holder"}), {0, 0, 0}},
      {"point at the camera: no direction", {0, 10, 0}, 2, groundMask, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Vector3 p = GameUtils::GetPositionByHeightWithCamera(camera, row.height, row.point, row.mask);
    EXPECT_NEAR(p.x, row.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, row.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, row.expected.z, 1e-4f);
  }
}

TEST_F(CameraCastTest, PositionByScreenPointIsTheHit) {
  // The ray through the screen centre runs along the camera's axis, so it meets the ground right
  // below the camera whatever the screen size.
  Vector3 centre{world.ScreenWidth() / 2.0f, world.ScreenHeight() / 2.0f, 0};
  Vector3 hit = GameUtils::GetPositionByScreenPointWithCamera(camera, centre, groundMask);
  EXPECT_NEAR(hit.x, 0, 1e-3f);
  EXPECT_NEAR(hit.y, 0, 1e-3f);
  EXPECT_NEAR(hit.z, 0, 1e-3f);
  EXPECT_EQ(GameUtils::GetPositionByScreenPointWithCamera(camera, centre,
                                                          engine::Layers::GetMask({"Holder"})),
            Vector3(0));
}

}  // namespace
