#include "src/flow/states/GSMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

using Velmoth::Common::GSMachine;
using Velmoth::Common::StateEvent;

enum class Flow : int32_t { Init = 0, Home = 1, Gameplay = 2, Tutorial = 3 };

const char* Name(Flow s) {
  switch (s) {
    case Flow::Init:
      return "Init";
    case Flow::Home:
      return "Home";
    case Flow::Gameplay:
      return "Gameplay";
    case Flow::Tutorial:
      return "Tutorial";
  }
  return "?";
}

const char* Name(StateEvent e) {
  switch (e) {
    case StateEvent::Enter:
      return "Enter";
    case StateEvent::Execute:
      return "Execute";
    case StateEvent::Exit:
      return "Exit";
    case StateEvent::EnterPop:
      return "EnterPop";
  }
  return "?";
}

// A machine over Flow whose handlers write "<state> <event>" to a journal; Tutorial has no
// handler, as in the game.
class GSMachineTest : public testing::Test {
 protected:
  GSMachine<Flow>::OnStateChanged Mapping() {
    return [this](Flow s) -> GSMachine<Flow>::UpdateStateDelegate {
      ++lookups;
      if (s == Flow::Tutorial) return {};
      // The label is long enough to live on the heap, so a handler destroyed while it runs
      // shows as a use after free.
      std::string label = std::string(Name(s)) + " handler, with a label of some length";
      return [this, s, label](StateEvent e) {
        journal.push_back(std::string(Name(s)) + " " + Name(e));
        if (onEvent) onEvent(s, e);
        // Reads the handler's own captures after a change may have replaced it.
        lastLabel = label;
      };
    };
  }

  GSMachine<Flow> machine;
  std::vector<std::string> journal;
  int lookups = 0;
  std::string lastLabel;
  std::function<void(Flow, StateEvent)> onEvent;
};

using Steps = std::vector<std::string>;

// Each row starts from a machine initialised in Init (whose Enter is already journalled and
// cleared) and runs its script; the journal and the state after it are checked.
TEST_F(GSMachineTest, EventsAndStatesAfterEachOperation) {
  struct Row {
    const char* name;
    std::function<void(GSMachine<Flow>&)> run;
    Steps journal;
    std::optional<Flow> state;
    std::vector<Flow> inStack;
  };
  const Row rows[] = {
      {"a change to the current state executes it, no exit and enter",
       [](auto& m) { m.ChangeState(Flow::Init); },
       {"Init Execute"},
       Flow::Init,
       {}},
      {"a state update without a request executes the current state",
       [](auto& m) {
         m.StateUpdate();
         m.StateUpdate();
       },
       {"Init Execute", "Init Execute"},
       Flow::Init,
       {}},
      {"a change exits the old state before the new one enters",
       [](auto& m) { m.ChangeState(Flow::Home); },
       {"Init Exit", "Home Enter"},
       Flow::Home,
       {}},
      {"home and gameplay in turn",
       [](auto& m) {
         m.ChangeState(Flow::Home);
         m.ChangeState(Flow::Gameplay);
         m.ChangeState(Flow::Home);
       },
       {"Init Exit", "Home Enter", "Home Exit", "Gameplay Enter", "Gameplay Exit", "Home Enter"},
       Flow::Home,
       {}},
      {"a state without a handler is entered silently and left silently",
       [](auto& m) {
         m.ChangeState(Flow::Tutorial);
         m.StateUpdate();
         m.ChangeState(Flow::Home);
       },
       {"Init Exit", "Home Enter"},
       Flow::Home,
       {}},
      {"a pop on an empty stack exits and keeps the state",
       [](auto& m) { m.PopState(); },
       {"Init Exit"},
       Flow::Init,
       {}},
      {"after an empty pop the state executes again, without a new enter",
       [](auto& m) {
         m.PopState();
         m.StateUpdate();
       },
       {"Init Exit", "Init Execute"},
       Flow::Init,
       {}},
      {"a push saves the current state and changes",
       [](auto& m) { m.PushState(Flow::Home); },
       {"Init Exit", "Home Enter"},
       Flow::Home,
       {Flow::Init}},
      {"a pop brings the saved state back with EnterPop",
       [](auto& m) {
         m.PushState(Flow::Home);
         m.PopState();
       },
       {"Init Exit", "Home Enter", "Home Exit", "Init EnterPop"},
       Flow::Init,
       {}},
      {"pops come back in the reverse order of the pushes",
       [](auto& m) {
         m.PushState(Flow::Home);
         m.PushState(Flow::Gameplay);
         m.PopState();
         m.PopState();
       },
       {"Init Exit", "Home Enter", "Home Exit", "Gameplay Enter", "Gameplay Exit", "Home EnterPop",
        "Home Exit", "Init EnterPop"},
       Flow::Init,
       {}},
      {"the popped state is also the requested one: the next update executes it",
       [](auto& m) {
         m.PushState(Flow::Home);
         m.PopState();
         m.StateUpdate();
       },
       {"Init Exit", "Home Enter", "Home Exit", "Init EnterPop", "Init Execute"},
       Flow::Init,
       {}},
      {"a push of the current state saves it and executes it",
       [](auto& m) { m.PushState(Flow::Init); },
       {"Init Execute"},
       Flow::Init,
       {Flow::Init}},
      {"shutdown forgets the state and silences the machine, the stack stays",
       [](auto& m) {
         m.PushState(Flow::Home);
         m.Shutdown();
         m.StateUpdate();
         m.ChangeState(Flow::Gameplay);
         m.PopState();
       },
       {"Init Exit", "Home Enter"},
       std::nullopt,
       {Flow::Init}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GSMachine<Flow> m;
    journal.clear();
    m.Init(Mapping(), Flow::Init);
    ASSERT_EQ(journal, Steps{"Init Enter"});
    journal.clear();
    row.run(m);
    EXPECT_EQ(journal, row.journal);
    EXPECT_EQ(m.CurrentState(), row.state);
    for (Flow s : {Flow::Init, Flow::Home, Flow::Gameplay, Flow::Tutorial}) {
      const bool expected =
          std::find(row.inStack.begin(), row.inStack.end(), s) != row.inStack.end();
      EXPECT_EQ(m.IsStateInStack(s), expected) << Name(s);
    }
  }
}

TEST_F(GSMachineTest, ASecondInitIsLoggedAndChangesNothing) {
  engine::LogCapture log;
  machine.Init(Mapping(), Flow::Init);
  machine.ChangeState(Flow::Home);
  journal.clear();
  int otherLookups = 0;
  machine.Init(
      [&](Flow) -> GSMachine<Flow>::UpdateStateDelegate {
        ++otherLookups;
        return {};
      },
      Flow::Gameplay);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[GSMachine] Init: only called one time!"}));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine.CurrentState(), Flow::Home);
  // The first mapping is still the one in use.
  machine.ChangeState(Flow::Gameplay);
  EXPECT_EQ(journal, (Steps{"Home Exit", "Gameplay Enter"}));
  EXPECT_EQ(otherLookups, 0);
}

TEST_F(GSMachineTest, BeforeInitNothingRunsAndAfterShutdownInitWorksAgain) {
  machine.StateUpdate();
  machine.ChangeState(Flow::Home);
  machine.PopState();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine.CurrentState(), std::nullopt);
  EXPECT_EQ(lookups, 0);

  // Init enters its own state, whatever was requested before it.
  machine.Init(Mapping(), Flow::Init);
  EXPECT_EQ(journal, Steps{"Init Enter"});
  machine.Shutdown();
  journal.clear();
  engine::LogCapture log;
  machine.Init(Mapping(), Flow::Gameplay);
  EXPECT_TRUE(log.Errors().empty());
  // A fresh start: nothing was current, so nothing exits.
  EXPECT_EQ(journal, Steps{"Gameplay Enter"});
}

// The handler is fetched once per entry, not per event.
TEST_F(GSMachineTest, TheMappingIsAskedOncePerEntry) {
  machine.Init(Mapping(), Flow::Init);
  machine.StateUpdate();
  machine.StateUpdate();
  EXPECT_EQ(lookups, 1);
  machine.PushState(Flow::Home);
  machine.PopState();
  EXPECT_EQ(lookups, 3);
}

// A handler that changes the state while it runs (the boot finishing inside Enter, a state
// leaving itself on Execute) replaces the machine's handler under its own feet; it must
// finish safely and the machine must end in the state asked for last.
TEST_F(GSMachineTest, AHandlerMayChangeTheStateFromInsideItsOwnCall) {
  onEvent = [this](Flow s, StateEvent e) {
    if (s == Flow::Init && e == StateEvent::Enter) machine.ChangeState(Flow::Home);
    if (s == Flow::Home && e == StateEvent::Execute) machine.ChangeState(Flow::Gameplay);
  };
  machine.Init(Mapping(), Flow::Init);
  EXPECT_EQ(journal, (Steps{"Init Enter", "Init Exit", "Home Enter"}));
  EXPECT_EQ(machine.CurrentState(), Flow::Home);
  journal.clear();
  machine.StateUpdate();
  EXPECT_EQ(journal, (Steps{"Home Execute", "Home Exit", "Gameplay Enter"}));
  EXPECT_EQ(machine.CurrentState(), Flow::Gameplay);
}

}  // namespace
