#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/src/flow/BoardSceneFixture.h"

namespace flow_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Game::GObject;

// The shipped hand-made levels, read once.
const Game::AssetLevelList& ShippedLevels() {
  static const Game::AssetLevelList levels = [] {
    auto root = engine::Resources::Root();
    auto loaded = Game::AssetLevelList::LoadFolder(root ? *root / "Levels" : "Levels");
    if (!loaded) ADD_FAILURE() << loaded.ErrorMessage();
    return loaded ? std::move(loaded).Value() : Game::AssetLevelList();
  }();
  return levels;
}

// Only the templates a shipped level uses are built.
std::function<bool(std::string_view)> IdsOfLevel(int level) {
  std::set<std::string, std::less<>> ids;
  auto parsed = Game::LevelData::FromJson(ShippedLevels().Text(level), "level");
  if (parsed)
    for (const auto& id : parsed->Board) ids.insert(id);
  return [ids](std::string_view id) { return ids.count(id) != 0; };
}

// One shipped level played to the end through touches, as a player would.
class PickRoadTest : public BoardSceneFixture, public ::testing::WithParamInterface<int> {
 protected:
  PickRoadTest() : BoardSceneFixture(IdsOfLevel(GetParam())), input(world) {
    prefs = std::make_unique<engine::Preferences>(folder.Path() / "prefs.sqlite");
    source = std::make_unique<Game::PrefsLevelSource>(ShippedLevels(), *prefs);
    levels = std::make_unique<Game::LevelManager>(*source, factory.Catalogue(), *prefs);
  }

  // Runs a frame and keeps the largest number of objects the holder ever held.
  void Step() {
    RunFrame();
    mostHeld = std::max(mostHeld, static_cast<int>(holder->GetHolderObjects().size()));
  }

  bool StepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // A screen point at which `obj` is the first touchable thing the finger's ray meets, or
  // nothing when other objects cover it everywhere we look.
  std::optional<Vector2> VisiblePoint(GObject* obj) const {
    const engine::Aabb b = obj->Bounds();
    if (b.IsEmpty()) return std::nullopt;
    const Vector3 c = b.Center();
    const Vector3 h = b.Size() * 0.3f;
    const Vector3 samples[] = {c,
                               {c.x - h.x, c.y, c.z},
                               {c.x + h.x, c.y, c.z},
                               {c.x, c.y, c.z - h.z},
                               {c.x, c.y, c.z + h.z},
                               {c.x - h.x, c.y, c.z - h.z},
                               {c.x + h.x, c.y, c.z + h.z},
                               {c.x - h.x, c.y, c.z + h.z},
                               {c.x + h.x, c.y, c.z - h.z}};
    for (const Vector3& s : samples) {
      Vector2 p = Screen(s);
      if (player->ObjectUnder(p) == obj) return p;
    }
    return std::nullopt;
  }

  struct Pick {
    GObject* Object;
    Vector2 Point;
  };

  // The next pick that keeps the holder from filling: an identifier already in the holder if
  // one of its objects can be seen (the topmost one), else a new identifier while at most two
  // are waiting for their third object.
  std::optional<Pick> ChooseNext() const {
    std::map<std::string, int> waiting;
    for (GObject* o : holder->GetHolderObjects()) ++waiting[o->ID];
    std::vector<std::string> order;
    for (const auto& [id, n] : waiting) order.push_back(id);
    std::sort(order.begin(), order.end(),
              [&](const auto& a, const auto& b) { return waiting.at(a) > waiting.at(b); });
    if (waiting.size() < 3)
      for (GObject* o : board->Objects())
        if (std::find(order.begin(), order.end(), o->ID) == order.end()) order.push_back(o->ID);
    for (const std::string& id : order) {
      std::optional<Pick> best;
      for (GObject* o : board->Objects()) {
        if (o->ID != id) continue;
        auto p = VisiblePoint(o);
        if (p &&
            (!best || o->GetTransform().Position().y > best->Object->GetTransform().Position().y))
          best = Pick{o, *p};
      }
      if (best) return best;
    }
    return std::nullopt;
  }

  // A screen point between the board's bottom wall and the holder: ground, nothing on it.
  Vector2 EmptyGround() const { return {540, 0.5f * (460 + 230) + 40}; }

  prefstest::TempFolder folder;
  std::unique_ptr<engine::Preferences> prefs;
  std::unique_ptr<Game::PrefsLevelSource> source;
  std::unique_ptr<Game::LevelManager> levels;
  engine::InputSimulator input;
  int mostHeld = 0;
};

TEST_P(PickRoadTest, EveryObjectIsPickedCollectedAndBackInItsPool) {
  auto level = levels->GetLevel(GetParam());
  ASSERT_TRUE(level) << level.ErrorMessage();
  ASSERT_FALSE(level->Board.empty());
  const std::vector<GObject*> made = PlaceLevel(level->Board);
  ASSERT_EQ(made.size(), level->Board.size() * 3);
  ASSERT_EQ(board->Objects().size(), made.size());

  // The drop comes to rest inside the walls.
  auto resting = [&] {
    return std::all_of(made.begin(), made.end(),
                       [](GObject* o) { return o->Body()->IsSleeping(); });
  };
  EXPECT_TRUE(StepUntil(resting, 60 * 15)) << "the pile did not come to rest";
  for (GObject* o : made) {
    Vector2 s = Screen(o->GetTransform().Position());
    EXPECT_GT(s.x, 30 - 40);
    EXPECT_LT(s.x, 1050 + 40);
    EXPECT_GT(s.y, 460 - 40) << o->ID << " left the board over the bottom wall";
    EXPECT_LT(s.y, 1650 + 40);
    EXPECT_GT(o->GetTransform().Position().y, -0.1f) << o->ID << " fell through the ground";
  }

  // A finger lifted on bare ground picks nothing.
  ASSERT_EQ(player->ObjectUnder(EmptyGround()), nullptr);
  input.Down(EmptyGround());
  Step();
  input.Up(EmptyGround());
  Step();
  EXPECT_EQ(control.Selections, 0);

  // A finger that goes down on an object and slides off onto bare ground picks nothing
  // either, and leaves no highlight behind.
  {
    auto first = ChooseNext();
    ASSERT_TRUE(first);
    input.Down(first->Point);
    Step();
    EXPECT_EQ(player->SelectedItem(), first->Object);
    EXPECT_TRUE(first->Object->IsHighlighted());
    input.Move(EmptyGround());
    Step();
    EXPECT_FALSE(first->Object->IsHighlighted());
    input.Up(EmptyGround());
    Step();
    EXPECT_EQ(control.Selections, 0);
    EXPECT_TRUE(board->Contains(first->Object));
  }

  const int total = static_cast<int>(made.size());
  int picks = 0;
  while (!board->Objects().empty() || !holder->IsEmpty()) {
    ASSERT_LE(picks, total) << "more picks than objects";
    ASSERT_TRUE(StepUntil([&] { return control.Idle(); }, 600)) << "the holder never settled";
    // The pile settles into the gaps before the player looks for the next object.
    StepUntil(
        [&] {
          std::vector<GObject*> objects = board->Objects();
          return std::all_of(objects.begin(), objects.end(),
                             [](GObject* o) { return o->Body()->IsSleeping(); });
        },
        300);
    if (board->Objects().empty()) continue;
    auto next = ChooseNext();
    ASSERT_TRUE(next) << "no pickable object among " << board->Objects().size();
    SCOPED_TRACE(next->Object->ID);
    input.Down(next->Point);
    Step();
    ASSERT_EQ(player->SelectedItem(), next->Object) << "the finger is not on the chosen object";
    input.Up(next->Point);
    Step();
    ++picks;
    ASSERT_EQ(control.Selections, picks);
    EXPECT_FALSE(board->Contains(next->Object));
    EXPECT_EQ(next->Object->Object().Layer(), engine::Layers::DragObject);
  }
  StepUntil([&] { return control.Idle(); }, 600);

  EXPECT_EQ(picks, total);
  EXPECT_EQ(control.Refused, 0);
  EXPECT_EQ(control.Collections, total / 3);
  EXPECT_LE(mostHeld, 7) << "the holder overflowed";
  EXPECT_LT(mostHeld, 7) << "the holder filled up";

  // Every object made is back in its pool, inactive and reset; nothing else is stored.
  std::map<std::string, size_t> madePerId;
  for (GObject* o : made) ++madePerId[o->ID];
  for (const auto& [id, n] : madePerId) EXPECT_EQ(factory.Pools().StoredCount(id), n) << id;
  const int idle = engine::Layers::NameToLayer("IdleObject");
  for (GObject* o : made) {
    SCOPED_TRACE(o->ID);
    EXPECT_FALSE(o->Object().ActiveSelf());
    EXPECT_EQ(o->GetTransform().Parent(), &poolNode->GetTransform());
    EXPECT_EQ(o->GetTransform().LocalScale(), Vector3(1));
    EXPECT_FALSE(o->Body()->IsKinematic());
    EXPECT_FALSE(o->IsAnimation);
    EXPECT_FALSE(o->IsHighlighted());
    EXPECT_TRUE(o->ObjectCollider()->Enabled());
    EXPECT_EQ(o->Object().Layer(), idle);
    EXPECT_EQ(o->GetTransform().GetChild(0)->Object().Layer(), idle);
  }

  // The next level starts from the warm pools: the same objects come back.
  std::set<GObject*> before(made.begin(), made.end());
  for (GObject* o : PlaceLevel(level->Board)) EXPECT_TRUE(before.count(o)) << o->ID;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, PickRoadTest, ::testing::Values(5, 40, 80),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace flow_test
