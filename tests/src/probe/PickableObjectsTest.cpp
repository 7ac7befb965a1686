#include "src/probe/PickableObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/TutorialStep.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace {

class PickableObjectsTest : public flow_test::LevelPlayFixture {
 protected:
  bool OnBoard(engine::ObjectId id) const {
    for (Game::GObject* o : Controller()->Board()->Objects())
      if (o->Object().Id() == id) return true;
    return false;
  }
  bool InHolder(engine::ObjectId id) const {
    for (Game::GObject* o : Controller()->Holder()->GetHolderObjects())
      if (o->Object().Id() == id) return true;
    return false;
  }
};

// Every point the listing gives is one where a touch picks exactly the listed object: picks
// made only from the listing, choosing identifiers so groups complete, take each named object
// off the board and nothing else.
TEST_F(PickableObjectsTest, ATouchAtAListedPointPicksThatObject) {
  StartFlow();
  // Level 2: four kinds of objects and no booster introduction that would pause play.
  Play(2);
  for (int pick = 0; pick < 9; ++pick) {
    SCOPED_TRACE(testing::Message() << "pick " << pick);
    const auto listed = Game::PickableObjects::List(*Controller());
    ASSERT_FALSE(listed.empty()) << "a settled pile shows objects to pick";
    std::map<std::string, int> inHolder;
    for (Game::GObject* o : Controller()->Holder()->GetHolderObjects()) ++inHolder[o->ID];
    // An identifier already in the holder first, so the holder empties as groups complete.
    auto chosen = std::max_element(listed.begin(), listed.end(), [&](const auto& a, const auto& b) {
      return inHolder[a.ID] < inHolder[b.ID];
    });
    const size_t before = Controller()->Board()->ObjectCount();
    ASSERT_TRUE(OnBoard(chosen->Object));
    Touch(chosen->ScreenPoint);
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    EXPECT_FALSE(OnBoard(chosen->Object)) << chosen->ID << " was picked";
    EXPECT_EQ(Controller()->Board()->ObjectCount(), before - 1) << "only that object left";
    RunSeconds(0.5f);
  }
}

// In the tutorial the listing marks the ringed object, the only pick allowed: a touch there
// takes it to the holder and the next step rings another; a touch on an unmarked one is
// refused.
TEST_F(PickableObjectsTest, TheTutorialsRingedObjectIsMarked) {
  StartFlow();
  Play(1);
  const Game::TutorialStep* tutorial = Controller()->Tutorial();
  ASSERT_NE(tutorial, nullptr);
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    ASSERT_TRUE(StepUntil([&] { return Idle() && tutorial->Step() == step; }));
    RunFrame();
    const auto listed = Game::PickableObjects::List(*Controller());
    const auto ringed =
        std::count_if(listed.begin(), listed.end(), [](const auto& o) { return o.TutorialTarget; });
    ASSERT_EQ(ringed, 1) << "one object is ringed";
    auto other =
        std::find_if(listed.begin(), listed.end(), [](const auto& o) { return !o.TutorialTarget; });
    ASSERT_NE(other, listed.end());
    Touch(other->ScreenPoint);
    RunSeconds(0.3f);
    EXPECT_TRUE(OnBoard(other->Object)) << "an unringed pick is refused";
    EXPECT_EQ(tutorial->Step(), step);
    auto target =
        std::find_if(listed.begin(), listed.end(), [](const auto& o) { return o.TutorialTarget; });
    Touch(target->ScreenPoint);
    ASSERT_TRUE(StepUntil([&] { return !OnBoard(target->Object) && Idle(); }));
    EXPECT_TRUE(InHolder(target->Object) || step == 2) << "the ringed object went to the holder";
  }
}

}  // namespace
