#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelData.h"
#include "tests/src/flow/BoardSceneFixture.h"

namespace flow_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Game::GObject;

// The shipped level `level`'s identifiers, each three times, and a filter for their templates.
std::vector<std::string> BoardOfLevel(int level) {
  auto root = engine::Resources::Root();
  auto levels = Game::AssetLevelList::LoadFolder(root ? *root / "Levels" : "Levels");
  if (!levels) {
    ADD_FAILURE() << levels.ErrorMessage();
    return {};
  }
  auto parsed = Game::LevelData::FromJson(levels->Text(level), "level");
  if (!parsed) ADD_FAILURE() << parsed.ErrorMessage();
  return parsed ? parsed->Board : std::vector<std::string>{};
}

std::function<bool(std::string_view)> Only(const std::vector<std::string>& board) {
  std::set<std::string, std::less<>> ids(board.begin(), board.end());
  return [ids](std::string_view id) { return ids.count(id) != 0; };
}

// A shipped level's pile at rest, as the gameplay camera shows it: objects large enough to
// tap and spread over the play area between the top bar and the holder bar.
class BoardViewTest : public BoardSceneFixture, public ::testing::WithParamInterface<int> {
 protected:
  BoardViewTest() : BoardViewTest(BoardOfLevel(GetParam())) {}
  explicit BoardViewTest(std::vector<std::string> board)
      : BoardSceneFixture(Only(board)), ids(std::move(board)) {}

  // Screen pixels as on a 540 px wide screen (the fixture's screen is 1080 wide).
  static constexpr float kToPhone = 540.0f / 1080.0f;

  std::vector<std::string> ids;
};

TEST_P(BoardViewTest, ObjectsAreLargeEnoughToTapAndThePileFillsThePlayArea) {
  const std::vector<GObject*> made = PlaceLevel(ids);
  ASSERT_FALSE(made.empty());
  host.RunUntil(
      [&] {
        return std::all_of(made.begin(), made.end(),
                           [](GObject* o) { return o->Body()->IsSleeping(); });
      },
      60 * 15);

  // Each object's footprint on screen: the larger side of its bounds' top face.
  std::vector<float> sizes;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (GObject* o : made) {
    const engine::Aabb b = o->Bounds();
    Vector2 lo = Screen({b.Min.x, b.Max.y, b.Min.z});
    Vector2 hi = Screen({b.Max.x, b.Max.y, b.Max.z});
    sizes.push_back(std::max(hi.x - lo.x, hi.y - lo.y) * kToPhone);
    Vector2 c = Screen(b.Center());
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  std::sort(sizes.begin(), sizes.end());
  const float median = sizes[sizes.size() / 2];
  EXPECT_GE(median, 70) << "objects too small to tap";
  EXPECT_LE(median, 110) << "objects too large for the play area";
  EXPECT_GE(sizes.front(), 45) << "the smallest object is hard to tap";

  // The play area between the walls' anchors; the pile reaches across most of it.
  const Game::PlayAreaAnchors a = gameplay_test::PortraitAnchors();
  EXPECT_GE(maxX - minX, 0.6f * (a.BlockRight.x - a.BlockLeft.x));
  EXPECT_GE(maxY - minY, 0.5f * (a.BlockUp.y - a.BlockDown.y));

  // Share of the play area a finger finds an object under, sampled on a grid.
  int hits = 0, samples = 0;
  for (float y = a.BlockDown.y + 20; y < a.BlockUp.y; y += 40)
    for (float x = a.BlockLeft.x + 20; x < a.BlockRight.x; x += 40, ++samples)
      hits += player->ObjectUnder({x, y}) != nullptr;
  const float covered = static_cast<float>(hits) / static_cast<float>(samples);
  // An object covers about 1.5 % of the area, so 33 cover half of it; beyond some 45
  // objects a pile stacks more than it spreads.
  EXPECT_GE(covered, std::min(0.55f, 0.012f * static_cast<float>(made.size())))
      << made.size() << " objects";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BoardViewTest, ::testing::Values(5, 40, 80),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace flow_test
