#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "src/core/C.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/InputHelper.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"
#include "tests/src/gameplay/PlayAreaFixture.h"
#include "tests/src/gameplay/ScriptedTutorialDirector.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace gameplay_test {
namespace {

using Game::GObject;
using Game::TutorialStep;

// Six places two units apart, in front of the holder.
const char* const kSixPositions =
    R"("Positions":[{"x":-3,"y":0.6,"z":2},{"x":-1,"y":0.6,"z":2},{"x":1,"y":0.6,"z":2},)"
    R"({"x":3,"y":0.6,"z":2},{"x":-2,"y":0.6,"z":5},{"x":2,"y":0.6,"z":5}])";

std::string Script(const std::string& steps) {
  return fmt::format(R"({{{},"Steps":{}}})", kSixPositions, steps);
}

// The pick road of the play controller with a tutorial: a refused pick leaves the object
// where it is; an allowed one goes to the holder, and once it has arrived and the collection
// check has run, the tutorial is told the step is done.
class TutorialController : public FakeController {
 public:
  void SelectObject3D(GObject* obj) override {
    Selected.push_back(obj);
    if (Director->Tutorial && !Director->Tutorial->CanSelect(obj)) {
      ++Refused;
      return;
    }
    if (!Holder->CanAddObject() || !Holder->AddObject(obj, [this, obj] { OnArrived(obj); })) return;
    obj->EnableCollider(false);
    obj->EnableTouch(false);
    Board->RemoveObject(obj);
  }

  ScriptedTutorialDirector* Director = nullptr;
  Game::GBoard* Board = nullptr;
  Game::G7Holder* Holder = nullptr;
  int Refused = 0;

 private:
  void OnArrived(GObject* obj) {
    if (Holder->CanMatchInHolder()) {
      std::vector<int> indexs;
      std::vector<GObject*> group = Holder->GetCollectableObjects(obj, indexs);
      if (!group.empty())
        Holder->StartRoutine(Holder->RoutineCollectObject(
            Factory, group, [this](engine::Vector3) { Holder->SortingHolderObjects(); }));
    }
    if (Director->Tutorial) Director->Tutorial->FinishStep();
  }
};

// A tutorial level loaded as the play controller loads it: CountMatch objects per board
// entry under a controller node, object n at the tutorial's position n, registered with its
// number; then the start event and Start. Touches go through the board's player controller.
class TutorialStepTest : public PlayAreaFixture {
 protected:
  TutorialStepTest() : director(world, events), finger(world) {
    controllerNode = world.CreateObject("GameplayController");
    controllerNode->GetTransform().SetPosition({0.5f, 0, -0.5f});
    auto* root = world.CreateObject("BoardGroup", controllerNode);
    board = root->AddComponent<Game::GBoard>();
    root->AddComponent<Game::InputHelper>();
    player = world.CreateObject("PlayerController", root)->AddComponent<Game::PlayerController>();
    play.Factory = &factory;
    play.Camera = camera;
    play.Director = &director;
    play.Board = board;
    play.Holder = MakeHolder();
    player->Setup(&play, board);
  }

  // Loads the level; false (with a failure) when the script does not fit it.
  bool LoadTutorialLevel(const std::string& script, const std::vector<std::string>& boardIds) {
    const int count = Game::C::GameConfig::CountMatch;
    auto made = TutorialStep::FromText(director, events, script, "Data/tutorial_data",
                                       static_cast<int>(boardIds.size()) * count);
    if (!made) {
      ADD_FAILURE() << made.ErrorMessage();
      return false;
    }
    director.Tutorial = std::move(made).Value();
    for (size_t i = 0; i < boardIds.size(); ++i) {
      for (int j = 0; j < count; ++j) {
        const int number = j + static_cast<int>(i) * count;
        GObject* obj = MakeObject(boardIds[i]);
        obj->GetTransform().SetParent(&controllerNode->GetTransform());
        board->AddObject(obj);
        obj->GetTransform().SetLocalPosition(director.Tutorial->GetPositionByIndex(number));
        director.Tutorial->AddTutorialObject(number, obj);
        objects.push_back(obj);
      }
    }
    events.TrackTutorialStart();
    director.Tutorial->Start();
    RunFrames(30);  // the objects come to rest; the first ring is up after one frame
    return true;
  }

  Vector2 ScreenOf(GObject* o) {
    return Vector2(camera->WorldToScreenPoint(o->GetTransform().Position()));
  }

  // A finger taps the object, then play runs until nothing is flying or being collected.
  void Tap(GObject* obj) {
    finger.Down(ScreenOf(obj));
    RunFrame();
    finger.Up();
    RunFrames(2);
    RunSeconds(1);
  }

  GObject* Ringed() { return director.Ringed.Get(); }

  testing_support::ScriptedGameplayEvents events;
  ScriptedTutorialDirector director;
  TutorialController play;
  engine::InputSimulator finger;
  engine::SceneObject* controllerNode = nullptr;
  Game::GBoard* board = nullptr;
  Game::PlayerController* player = nullptr;
  std::vector<GObject*> objects;  // by object number
};

TEST_F(TutorialStepTest, PlacesObjectsAtTheirPositionsRelativeToTheController) {
  ASSERT_TRUE(LoadTutorialLevel(Script("[0,1,2]"), {"[1]003", "[1]025"}));
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const Vector3 at = objects[n]->GetTransform().Position();
    const Vector3 wanted =
        controllerNode->GetTransform().Position() + director.Tutorial->GetPositionByIndex(n);
    EXPECT_NEAR(at.x, wanted.x, 0.05f);
    EXPECT_NEAR(at.z, wanted.z, 0.05f);
    EXPECT_NEAR(at.y, 0.5f, 0.05f) << "dropped from 0.6 onto the ground";
  }
}

// One script played with a finger: the ring's object for each step, and whether the
// scripted picks make a whole group.
struct StepsRow {
  const char* name;
  const char* steps;
  std::vector<int> ringOn;  // object numbers, step by step
  bool collectedByTheSteps;
};

void PrintTo(const StepsRow& row, std::ostream* os) {
  *os << row.name << " " << row.steps;
}

class TutorialStepsTest : public TutorialStepTest,
                          public ::testing::WithParamInterface<StepsRow> {};

// The player follows the ring with a finger through every step, then picks freely.
TEST_P(TutorialStepsTest, TouchesFollowTheRingThroughTheSteps) {
  const StepsRow& row = GetParam();
  ASSERT_TRUE(LoadTutorialLevel(Script(row.steps), {"[1]003", "[1]025"}));

  std::vector<std::string> wantedCalls;
  std::vector<std::string> wantedEvents = {"TrackTutorialStart"};
  for (size_t k = 0; k < row.ringOn.size(); ++k) {
    SCOPED_TRACE(fmt::format("step {}", k));
    GObject* next = objects[static_cast<size_t>(row.ringOn[k])];
    wantedCalls.push_back(fmt::format("Highlight({})", k));
    wantedEvents.push_back(fmt::format("TrackTutorialStep({})", k));
    ASSERT_EQ(Ringed(), next) << "the ring is on the step's object";
    EXPECT_EQ(director.calls, wantedCalls);
    EXPECT_EQ(events.calls, wantedEvents);
    Tap(next);
    EXPECT_FALSE(board->Contains(next)) << "the ringed object was picked";
    wantedCalls.push_back("Hide");
  }
  wantedCalls.push_back("Finish");
  wantedCalls.push_back("Hide");
  wantedEvents.push_back("TrackTutorialComplete");
  EXPECT_EQ(director.calls, wantedCalls);
  EXPECT_EQ(events.calls, wantedEvents);
  EXPECT_EQ(director.Tutorial, nullptr) << "dropped after the last step";
  EXPECT_EQ(Ringed(), nullptr);
  if (row.collectedByTheSteps) {
    EXPECT_TRUE(play.Holder->GetHolderObjects().empty()) << "the last scripted pick collected";
  }

  // Free picks: whatever is left on the board goes, the highest number first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (board->Contains(*it)) Tap(*it);
  EXPECT_EQ(board->ObjectCount(), 0u);
  EXPECT_EQ(play.Refused, 0);
  EXPECT_TRUE(play.Holder->GetHolderObjects().empty()) << "every group collected";
  EXPECT_EQ(events.calls, wantedEvents) << "the complete event went out once";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TutorialStepsTest,
    ::testing::Values(StepsRow{"InTurn", "[0,1,2]", {0, 1, 2}, true},
                      // Step k rings the k-th smallest number, whatever the order written.
                      StepsRow{"OutOfOrder", "[2,0]", {0, 2}, false},
                      StepsRow{"AcrossIdentifiers", "[4,1,3]", {1, 3, 4}, false}),
    [](const ::testing::TestParamInfo<StepsRow>& info) { return std::string(info.param.name); });

TEST_F(TutorialStepTest, AWrongTouchDoesNothing) {
  ASSERT_TRUE(LoadTutorialLevel(Script("[0,1,2]"), {"[1]003", "[1]025"}));
  const std::vector<std::string> callsBefore = director.calls;
  const std::vector<std::string> eventsBefore = events.calls;
  struct Row {
    const char* name;
    int number;
  };
  const Row rows[] = {
      {"a later step's object", 1},
      {"an object of no step, same identifier", 2},
      {"an object of another identifier", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GObject* wrong = objects[static_cast<size_t>(row.number)];
    const Vector3 at = wrong->GetTransform().Position();
    Tap(wrong);
    EXPECT_EQ(play.Selected.back(), wrong) << "the touch reached the controller";
    EXPECT_TRUE(board->Contains(wrong));
    EXPECT_TRUE(play.Holder->GetHolderObjects().empty());
    EXPECT_LT(glm::distance(wrong->GetTransform().Position(), at), 0.05f);
    EXPECT_EQ(Ringed(), objects[0]) << "the ring stays";
    EXPECT_EQ(director.Tutorial->Step(), 0);
    EXPECT_EQ(director.calls, callsBefore);
    EXPECT_EQ(events.calls, eventsBefore);
  }
  EXPECT_EQ(play.Refused, 3);
  Tap(objects[0]);
  EXPECT_EQ(Ringed(), objects[1]) << "the ringed object still goes";
}

// The shipped script on the shipped tutorial level's board, played to an empty board.
TEST_F(TutorialStepTest, ShippedScriptPlaysThroughTheTutorialLevel) {
  auto text = engine::Resources::LoadText(Game::TutorialData::ResourcePath);
  ASSERT_TRUE(text.Ok()) << text.ErrorMessage();
  ASSERT_TRUE(LoadTutorialLevel(*text, {"[1]003", "[1]025", "[1]028"}));
  const int steps = director.Tutorial->StepCount();
  std::vector<GObject*> ringed;
  for (int k = 0; k < steps && Ringed(); ++k) {
    ringed.push_back(Ringed());
    Tap(Ringed());
  }
  EXPECT_EQ(director.Tutorial, nullptr);
  ASSERT_EQ(ringed.size(), static_cast<size_t>(steps));
  for (GObject* o : objects)
    if (board->Contains(o)) Tap(o);
  EXPECT_EQ(board->ObjectCount(), 0u);
  EXPECT_TRUE(play.Holder->GetHolderObjects().empty());
  EXPECT_EQ(play.Refused, 0);
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "TrackTutorialComplete"), 1);
}

TEST_F(TutorialStepTest, FinishStepAfterTheLastStepFinishesNothingMore) {
  auto made = TutorialStep::FromText(director, events, Script("[5]"), "Data/tutorial_data", 6);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  director.Tutorial = std::move(made).Value();
  director.DropOnFinish = false;
  TutorialStep* kept = director.Tutorial.get();
  GObject* obj = MakeObject("[1]025");
  kept->AddTutorialObject(5, obj);
  kept->Start();
  RunFrame();
  EXPECT_TRUE(kept->CanSelect(obj));
  EXPECT_FALSE(kept->CanSelect(nullptr));
  kept->FinishStep();
  kept->FinishStep();
  EXPECT_TRUE(kept->IsFinished());
  EXPECT_FALSE(kept->CanSelect(obj));
  EXPECT_EQ(director.calls, (std::vector<std::string>{"Highlight(0)", "Hide", "Finish", "Hide"}));
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "TrackTutorialComplete"), 1);
}

TEST_F(TutorialStepTest, RegistersOnlyStepObjectsInTheOrderOfTheirNumbers) {
  auto made = TutorialStep::FromText(director, events, Script("[4,1,3]"), "Data/tutorial_data", 6);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  std::vector<GObject*> made6;
  for (int n = 0; n < 6; ++n) made6.push_back(MakeObject(fmt::format("[1]{:03}", n)));
  for (int n : {5, 4, 3, 2, 1, 0}) (*made)->AddTutorialObject(n, made6[static_cast<size_t>(n)]);
  EXPECT_EQ((*made)->TutorialObjects(), (std::vector<GObject*>{made6[1], made6[3], made6[4]}));
  world.Destroy(&made6[3]->Object());
  RunFrame();
  EXPECT_EQ((*made)->TutorialObjects(), (std::vector<GObject*>{made6[1], nullptr, made6[4]}))
      << "a destroyed object keeps its step";
}

// A step whose object never made it onto the board would leave every pick refused for good.
TEST_F(TutorialStepTest, AMissingStepObjectEndsTheTutorialAtStart) {
  engine::LogCapture log;
  auto made = TutorialStep::FromText(director, events, Script("[0,1,2]"), "Data/tutorial_data", 6);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  director.Tutorial = std::move(made).Value();
  director.Tutorial->AddTutorialObject(0, MakeObject("[1]003"));
  director.Tutorial->AddTutorialObject(2, MakeObject("[1]003"));
  director.Tutorial->Start();
  RunFrames(2);
  EXPECT_EQ(director.Tutorial, nullptr);
  EXPECT_EQ(director.calls, (std::vector<std::string>{"Finish", "Hide"}));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Data/tutorial_data: 2 of the 3 objects of \"Steps\""),
            std::string::npos)
      << log.Errors()[0];
}

// The level is left (the tutorial destroyed) while a step's ring is still a frame away.
TEST_F(TutorialStepTest, ADroppedTutorialsPendingStepDoesNothing) {
  auto made = TutorialStep::FromText(director, events, Script("[0]"), "Data/tutorial_data", 6);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  director.Tutorial = std::move(made).Value();
  director.Tutorial->AddTutorialObject(0, MakeObject("[1]003"));
  director.Tutorial->Start();
  director.Tutorial.reset();
  RunFrames(3);
  EXPECT_TRUE(director.calls.empty());
  EXPECT_TRUE(events.calls.empty());
  EXPECT_EQ(director.Routines.RunningRoutineCount(), 0u);
}

TEST_F(TutorialStepTest, AScriptThatDoesNotFitTheLevelIsRefused) {
  struct Row {
    const char* name;
    std::string script;
    int objects;
    const char* says;
  };
  const Row rows[] = {
      {"more objects than positions", Script("[0]"), 9, "\"Positions\" holds 6 points"},
      {"a step past the objects", Script("[0,5]"), 3, "\"Steps\" leads to object 5"},
      {"bad text", "{}", 6, "\"Positions\" is missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto made =
        TutorialStep::FromText(director, events, row.script, "Data/tutorial_data", row.objects);
    ASSERT_FALSE(made.Ok());
    EXPECT_NE(made.ErrorMessage().find(std::string("Data/tutorial_data: ") + row.says),
              std::string::npos)
        << made.ErrorMessage();
  }
  EXPECT_TRUE(director.calls.empty());
}

}  // namespace
}  // namespace gameplay_test
