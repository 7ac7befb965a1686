/*
 * Checks when coroutine routines start, wait, resume, stop and fail in relation to the frames of a
 * world. Routines and a Recorder component write labelled lines with frame numbers, and the tests
 * compare those lines with an expected order. A routine runs up to its first wait inside
 * StartRoutine; after that it moves on only as frames are run, so the number of frames run by a
 * test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Records "frame:label" lines so tests can check what ran in which frame.
struct Journal {
  std::vector<std::string> Lines;
  void Add(uint64_t frame, const std::string& label) {
    Lines.push_back(std::to_string(frame) + ":" + label);
  }
};

// Marks the Update and LateUpdate points of a frame, so a routine's lines can be placed between
// them. Log is used without a null check and must be set before the first frame runs.
class Recorder : public Component {
  VELMOTH_COMPONENT(Recorder)
 public:
  Journal* Log = nullptr;
  void Update() override { Log->Add(Time::FrameCount(), "Update"); }
  void LateUpdate() override { Log->Add(Time::FrameCount(), "LateUpdate"); }
};

class RoutineTest : public testing_support::WorldFixture {
 protected:
  Recorder* MakeOwner(const std::string& name = "owner") {
    auto* r = world.CreateObject(name)->AddComponent<Recorder>();
    r->Log = &journal;
    return r;
  }
  Journal journal;
};

// Passes through each kind of frame wait once. The journal is held by reference across the waits,
// so it must outlive the routine.
Routine Steps(Journal& j) {
  j.Add(Time::FrameCount(), "start");
  co_await NextFrame();
  j.Add(Time::FrameCount(), "next");
  co_await EndOfFrame();
  j.Add(Time::FrameCount(), "end");
  co_await NextFrame();
  j.Add(Time::FrameCount(), "after");
}

TEST_F(RoutineTest, WaitsResumeAtTheirPlaceInTheFrame) {
  RunFrame();  // frame 1: owner exists before the routine starts
  Recorder* owner = MakeOwner();
  owner->StartRoutine(Steps(journal));
  RunFrames(2);
  // Frame 1 has already run when the routine starts, so its first line carries 1. In frame 2
  // NextFrame resumes after Update but before LateUpdate, and EndOfFrame resumes after LateUpdate.
  // The last wait therefore ends in frame 3, again between the two.
  std::vector<std::string> expected{"1:start", "2:Update", "2:next",  "2:LateUpdate",
                                    "2:end",   "3:Update", "3:after", "3:LateUpdate"};
  EXPECT_EQ(journal.Lines, expected);
}

Routine WaitSeconds(Journal& j, float s) {
  co_await Seconds(s);
  j.Add(Time::FrameCount(), "done");
}

Routine WaitRealtime(Journal& j, float s) {
  co_await RealtimeSeconds(s);
  j.Add(Time::FrameCount(), "real");
}

TEST_F(RoutineTest, SecondsUseScaledTimeAndRealtimeDoesNot) {
  struct Row {
    const char* name;
    float timeScale;
    float seconds;
    bool realtime;
    uint64_t expectedFrame;  // 0: never within the frames run
  };
  // At 60 frames a second, 0.5 seconds take 30 frames. With a time scale of 0.5 each frame adds
  // half as much game time, so the same wait takes 60; with a scale of 0 game time stands still
  // and only the realtime wait ends.
  const Row rows[] = {
      {"half a second at 60 fps", 1.0f, 0.5f, false, 30},
      {"zero seconds waits one frame", 1.0f, 0.0f, false, 1},
      {"paused game time never ends", 0.0f, 0.5f, false, 0},
      {"realtime runs while paused", 0.0f, 0.5f, true, 30},
      {"half speed doubles the wait", 0.5f, 0.5f, false, 60},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own world and host, so frame numbers start over and the time scale does
    // not carry into the next row.
    World w;
    Host r(w);
    Journal j;
    w.GetTime().TimeScale = row.timeScale;
    auto* o = w.CreateObject("o")->AddComponent<Recorder>();
    o->Log = &j;
    j.Lines.clear();
    if (row.realtime)
      o->StartRoutine(WaitRealtime(j, row.seconds));
    else
      o->StartRoutine(WaitSeconds(j, row.seconds));
    // 80 frames leave a margin beyond the longest expected wait of 60, and for the paused row they
    // are the span in which nothing may fire.
    for (int i = 0; i < 80; ++i) r.RunFrame();
    std::vector<std::string> fired;
    for (auto& l : j.Lines)
      if (l.find("done") != std::string::npos || l.find("real") != std::string::npos)
        fired.push_back(l);
    if (row.expectedFrame == 0) {
      EXPECT_TRUE(fired.empty());
    } else {
      ASSERT_EQ(fired.size(), 1u);
      EXPECT_EQ(fired[0].substr(0, fired[0].find(':')), std::to_string(row.expectedFrame));
    }
  }
}

TEST_F(RoutineTest, StoppedOwnersPendingDelaysNeverFire) {
  Recorder* destroyed = MakeOwner("destroyed");
  Recorder* stopped = MakeOwner("stopped");
  Recorder* deactivated = MakeOwner("deactivated");
  Recorder* survivor = MakeOwner("survivor");
  // Kept apart from the fixture's journal, where the owners write their Update lines, so that the
  // size of this one counts finished delays alone.
  Journal fired;
  for (Recorder* r : {destroyed, stopped, deactivated, survivor})
    r->StartRoutine(WaitSeconds(fired, 0.2f));
  // One frame is far less than 0.2 seconds, so all four delays are still pending when three of the
  // owners are destroyed, stopped or deactivated.
  RunFrame();
  world.Destroy(&destroyed->Object());
  stopped->StopAllRoutines();
  deactivated->Object().SetActive(false);
  EXPECT_EQ(stopped->RunningRoutineCount(), 0u);
  RunSeconds(1.0f);
  EXPECT_EQ(fired.Lines.size(), 1u) << "only the survivor's delay may fire";
  EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

Routine StopsItself(Journal& j, Component& owner) {
  j.Add(0, "before");
  // The routine is stopped while its own code is running. It carries on to the next co_await and
  // is not resumed from there, so the last line is never written.
  owner.StopAllRoutines();
  co_await NextFrame();
  j.Add(0, "after stop");
}

TEST_F(RoutineTest, RoutineThatStopsItsOwnerEndsAtItsNextWait) {
  Recorder* o = MakeOwner();
  Journal j;
  o->StartRoutine(StopsItself(j, *o));
  RunFrames(3);
  EXPECT_EQ(j.Lines, std::vector<std::string>{"0:before"});
  EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

Routine Throws(Journal& j) {
  co_await NextFrame();
  j.Add(Time::FrameCount(), "throwing");
  throw std::runtime_error("boom");
}

Routine Child(Journal& j) {
  co_await NextFrame();
  j.Add(Time::FrameCount(), "child done");
}

// A routine with a result: the value given to co_return becomes the value of the co_await
// expression in Parent.
BasicRoutine<int> Answer() {
  co_await NextFrame();
  co_return 42;
}

Routine Parent(Journal& j, int& answer) {
  co_await Child(j);
  j.Add(Time::FrameCount(), "parent after child");
  answer = co_await Answer();
  j.Add(Time::FrameCount(), "parent got answer");
  co_await Throws(j);
  j.Add(Time::FrameCount(), "parent after failed child");
}

TEST_F(RoutineTest, AwaitedRoutinesHandBackControlAndFailuresStayLocal) {
  // Set up before any routine runs so that it catches the errors logged for both throws.
  LogCapture logs;
  Recorder* o = MakeOwner();
  Journal j;
  int answer = 0;
  RoutineHandle parent = o->StartRoutine(Parent(j, answer));
  RoutineHandle lone = o->StartRoutine(Throws(j));
  RunFrames(5);
  EXPECT_EQ(answer, 42);
  std::vector<std::string> filtered;
  for (auto& l : j.Lines)
    if (l.find("Update") == std::string::npos) filtered.push_back(l);
  // The parent goes on in the same frame in which its child ends, hence two lines in frame 1.
  // Answer then waits until frame 2 and the awaited Throws until frame 3. Its exception is logged
  // but not rethrown into the parent, which writes its last line and finishes without an exception
  // of its own.
  std::vector<std::string> expected{"1:child done", "1:parent after child",
                                    "1:throwing",   "2:parent got answer",
                                    "3:throwing",   "3:parent after failed child"};
  EXPECT_EQ(filtered, expected);
  EXPECT_TRUE(parent.IsDone());
  EXPECT_FALSE(parent.Exception());
  EXPECT_TRUE(lone.IsDone());
  EXPECT_TRUE(lone.Exception());
  EXPECT_EQ(logs.Errors().size(), 2u);
  EXPECT_TRUE(logs.Contains("boom"));
}

TEST_F(RoutineTest, UntilAndWhileTestTheirConditionEachFrameFromTheNext) {
  Recorder* o = MakeOwner();
  bool flag = true;
  int checks = 0;
  Journal j;
  // A coroutine made from a lambda reads its captures through the lambda object, so the lambda is
  // kept in a named variable that outlives the routine.
  auto untilRoutine = [&]() -> Routine {
    co_await Until([&] {
      ++checks;
      return flag;
    });
    j.Add(Time::FrameCount(), "until");
  };
  auto whileRoutine = [&]() -> Routine {
    co_await While([&] { return flag; });
    j.Add(Time::FrameCount(), "while");
  };
  o->StartRoutine(untilRoutine());
  o->StartRoutine(whileRoutine());
  EXPECT_EQ(checks, 0) << "a condition true at once still waits for the next frame";
  RunFrame();
  // In frame 1 the flag is still true, which ends Until and keeps While waiting. Clearing it now
  // lets While end in frame 2. The finished Until no longer tests its condition, so checks stays
  // at 1.
  flag = false;
  RunFrames(2);
  std::vector<std::string> filtered;
  for (auto& l : j.Lines)
    if (l.find("Update") == std::string::npos) filtered.push_back(l);
  EXPECT_EQ(filtered, (std::vector<std::string>{"1:until", "2:while"}));
  EXPECT_EQ(checks, 1);
}

TEST_F(RoutineTest, InactiveComponentCannotStartRoutines) {
  Recorder* o = MakeOwner();
  o->Object().SetActive(false);
  Journal j;
  // Calling Steps only creates the coroutine; its body begins when it is started. As the start is
  // refused, not even the first line is written.
  RoutineHandle h = o->StartRoutine(Steps(j));
  EXPECT_FALSE(h.IsValid());
  EXPECT_TRUE(j.Lines.empty());
}

TEST_F(RoutineTest, StoppingAChildLetsItsParentContinueNextPass) {
  Recorder* o = MakeOwner();
  Journal j;
  // The delay of 100 seconds cannot run out in two frames, so only the stop can release the
  // parent.
  RoutineHandle child = o->StartRoutine(WaitSeconds(j, 100.0f));
  auto parent = [&]() -> Routine {
    // Waits on the handle of a routine that is already running, where Parent above awaits newly
    // made ones.
    co_await child;
    j.Add(Time::FrameCount(), "parent resumed");
  };
  o->StartRoutine(parent());
  RunFrame();
  o->StopRoutine(child);
  EXPECT_TRUE(child.WasStopped());
  RunFrame();
  std::vector<std::string> filtered;
  for (auto& l : j.Lines)
    if (l.find("Update") == std::string::npos) filtered.push_back(l);
  EXPECT_EQ(filtered, std::vector<std::string>{"2:parent resumed"});
}

}  // namespace
