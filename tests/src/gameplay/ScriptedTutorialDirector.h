#pragma once

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/routine/RoutineOwner.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/ITutorialDirector.h"
#include "src/gameplay/TutorialStep.h"

namespace gameplay_test {

// The play controller as the tutorial sees it. Records each call as one line ("Hide",
// "Highlight(1)", "Finish"), keeps which object the ring is on, runs the tutorial's routines
// on a routine owner of the world, and finishes the tutorial as the play controller does:
// the complete event, the ring hidden, the tutorial destroyed (inside the tutorial's own
// call, so a tutorial that touched itself afterwards would be caught by the sanitizers).
class ScriptedTutorialDirector : public Game::ITutorialDirector {
 public:
  ScriptedTutorialDirector(engine::World& world, Game::IGameplayEvents& events)
      : Routines(&world.Routines()), _events(events) {}

  void HideHighlightObjects() override {
    calls.push_back("Hide");
    Ringed.Reset();
  }
  void HighlightObjectIndex(int index) override {
    calls.push_back(fmt::format("Highlight({})", index));
    if (!Tutorial) {
      ADD_FAILURE() << "HighlightObjectIndex without a tutorial";
      return;
    }
    const std::vector<Game::GObject*> objects = Tutorial->TutorialObjects();
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) {
      ADD_FAILURE() << "HighlightObjectIndex(" << index << ") past the tutorial objects";
      return;
    }
    Ringed = objects[static_cast<size_t>(index)];
  }
  void RunRoutine(engine::Routine routine) override { Routines.StartRoutine(std::move(routine)); }
  void FinishTutorial() override {
    calls.push_back("Finish");
    _events.TrackTutorialComplete();
    HideHighlightObjects();
    if (DropOnFinish) Tutorial.reset();
  }

  // The running tutorial; null once it has finished (unless DropOnFinish is cleared).
  std::unique_ptr<Game::TutorialStep> Tutorial;
  bool DropOnFinish = true;
  std::vector<std::string> calls;
  // The object the ring is on; null while it is hidden.
  engine::SceneRef<Game::GObject> Ringed;
  engine::RoutineOwner Routines;

 private:
  Game::IGameplayEvents& _events;
};

}  // namespace gameplay_test
