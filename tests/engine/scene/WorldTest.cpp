/*
 * Drives a World through whole frames and checks the order of its phases and component hooks,
 * deferred and immediate destruction, scene unloading, scaled time, and transform poses and change
 * stamps. Order is checked through one shared journal: components, a system and a coroutine append
 * short strings through Note, and a test compares the list with the expected one. The fixture
 * points the journal at its own vector while it lives. Tests clear it after their set-up, so that
 * creation hooks and first-frame entries do not mix with the part under test.
 */
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/WorldSystem.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Hooks that run while a fixture's world tears down land here: the fixture's own journal is
// gone by then.
std::vector<std::string> gTearDownSink;
// Points at a live vector at all times, so Note needs no null check. WorldTest swaps in its own
// vector and its destructor puts the sink back.
std::vector<std::string>* gJournal = &gTearDownSink;
void Note(const std::string& s) {
  gJournal->push_back(s);
}

// A system that notes each phase it is called in.
class PhaseSystem : public WorldSystem {
 public:
  explicit PhaseSystem(World&) {}
  void OnInput() override { Note("input"); }
  void OnPhysics(float) override { Note("physics"); }
  void OnTweens(float, float) override { Note("tweens"); }
  void OnRender() override { Note("render"); }
};

// Prefixes each entry with its label, so that several components can share one journal and still
// be told apart. The two flags make a hook misbehave on demand.
class Hooks : public Component {
  VELMOTH_COMPONENT(Hooks)
 public:
  explicit Hooks(std::string label) : Label(std::move(label)) {}
  std::string Label;
  bool ThrowInUpdate = false;
  bool DestroyInLateUpdate = false;
  void Awake() override { Note(Label + ".Awake"); }
  void OnEnable() override { Note(Label + ".OnEnable"); }
  void Start() override { Note(Label + ".Start"); }
  void Update() override {
    Note(Label + ".Update");
    // Thrown after the note, so the journal still shows that the hook was entered.
    if (ThrowInUpdate) throw std::runtime_error("update failed");
  }
  void LateUpdate() override {
    Note(Label + ".LateUpdate");
    // Called from inside the object's own hook. The destroy is deferred, so this component still
    // exists when the hook returns, and rendering and the end-of-frame step come before OnDisable
    // and OnDestroy.
    if (DestroyInLateUpdate) GetWorld().Destroy(&Object());
  }
  void OnDisable() override { Note(Label + ".OnDisable"); }
  void OnDestroy() override { Note(Label + ".OnDestroy"); }
};

class WorldTest : public testing_support::WorldFixture {
 protected:
  WorldTest() { gJournal = &journal; }
  // The order of destruction matters: this body runs first, then the journal member goes, then the
  // base fixture. Without the switch, a hook called after that would write into a dead vector.
  ~WorldTest() override { gJournal = &gTearDownSink; }
  // Gives object and component the same label, so a test can look the object up with Find and its
  // hooks up in the journal. Awake and OnEnable have already run, and been noted, when this
  // returns. The world owns the result, so the pointer dangles once the object is destroyed.
  Hooks* Make(const std::string& label, SceneObject* parent = nullptr) {
    return world.CreateObject(label, parent)->AddComponent<Hooks>(label);
  }
  std::vector<std::string> journal;
};

// Never finishes by itself. One pass spans two frames, and the two kinds of wait show where in a
// frame the world resumes each.
Routine NoteFrames() {
  for (;;) {
    Note("routine");
    co_await NextFrame();
    Note("routine");
    co_await EndOfFrame();
    Note("endOfFrame");
    co_await NextFrame();
  }
}

TEST_F(WorldTest, EachFrameRunsItsPhasesInTheDocumentedOrder) {
  world.System<PhaseSystem>();
  Hooks* h = Make("a");
  world.MainThread().Post([] { Note("queue"); });
  // A warm-up frame: it uses up a.Start, which would otherwise stand before a.Update in the list
  // below.
  RunFrame();
  // The routine runs up to its first wait at once, and the clear below drops that "routine" entry.
  // The next frame therefore shows the second "routine" and, after rendering, "endOfFrame".
  h->StartRoutine(NoteFrames());
  journal.clear();
  world.MainThread().Post([] { Note("queue"); });
  h->DestroyInLateUpdate = true;  // destroyed at the end of this frame
  RunFrame();
  std::vector<std::string> expected{"queue",      "input",       "physics",      "a.Update",
                                    "routine",    "tweens",      "a.LateUpdate", "render",
                                    "endOfFrame", "a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(journal, expected);
}

TEST_F(WorldTest, LifeCycleHooksRunOnceInOrderAndStartWaitsForTheFirstFrame) {
  Hooks* a = Make("a");
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  journal.clear();
  // Two frames give five entries: Start once, then Update and LateUpdate twice.
  RunFrames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                               "a.LateUpdate"}));
  journal.clear();
  // Both switches call their hook at once. The frame between them adds nothing, as an inactive
  // object gets no Update, and switching back on repeats neither Awake nor Start.
  a->Object().SetActive(false);
  RunFrame();
  a->Object().SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
  Hooks* parent = Make("p");
  Hooks* child = Make("c", &parent->Object());
  // Taken now because both pointers dangle after the second frame; the ids can still be asked
  // about then.
  ObjectId pid = parent->Object().Id(), cid = child->Object().Id();
  RunFrame();
  journal.clear();
  world.Destroy(&parent->Object());
  EXPECT_TRUE(world.IsAlive(pid));  // still there until the frame ends
  // The mark is set by the call itself, while the object stays alive; the two states differ until
  // the frame ends.
  EXPECT_TRUE(parent->Object().IsDestroyed());
  RunFrame();
  EXPECT_FALSE(world.IsAlive(pid));
  EXPECT_FALSE(world.IsAlive(cid));
  // A destroyed-but-pending object gets no more Update calls in that frame.
  for (const auto& line : journal) EXPECT_EQ(line.find("Update"), std::string::npos) << line;
}

// The world finds an object's place in its list by index instead of a search; immediate
// destroys leave their places empty until the end of the frame. Mixed with deferred
// destroys and new objects, every object stays findable, in order, exactly once.
TEST_F(WorldTest, ImmediateAndDeferredDestroysKeepTheWorldsListConsistent) {
  std::vector<SceneObject*> roots;
  SceneObject* parent = world.CreateObject("Parent");
  for (int i = 0; i < 300; ++i) roots.push_back(world.CreateObject("R" + std::to_string(i)));
  std::vector<SceneObject*> children;
  for (int i = 0; i < 300; ++i)
    children.push_back(world.CreateObject("C" + std::to_string(i), parent));
  // The three fates go by index modulo 3: 100 roots leave at once (0, 3, ...), 100 wait for the
  // end of the frame (1, 4, ...) and 100 stay (2, 5, ...). Of the children the 150 even ones leave
  // at once.
  for (int i = 0; i < 300; i += 3) world.DestroyImmediate(roots[i]);
  for (int i = 1; i < 300; i += 3) world.Destroy(roots[i]);
  for (int i = 0; i < 300; i += 2) world.DestroyImmediate(children[i]);
  // Created while the list still has empty places, yet it must come out last and not fill one of
  // them.
  SceneObject* late = world.CreateObject("Late");
  EXPECT_EQ(world.Find("R2"), roots[2]);
  EXPECT_EQ(world.Find("Late"), late);
  EXPECT_EQ(world.Find("R0"), nullptr);
  RunFrame();
  // The parent, the 100 surviving roots and Late make 102 entries in order of creation. With the
  // 150 odd children the world holds 252 objects.
  std::vector<SceneObject*> expected{parent};
  for (int i = 2; i < 300; i += 3) expected.push_back(roots[i]);
  expected.push_back(late);
  EXPECT_EQ(world.Roots(), expected);
  EXPECT_EQ(world.ObjectCount(), expected.size() + 150);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 150u);
  // Child 0 was destroyed, so child 1 has moved up to the first place.
  EXPECT_EQ(&parent->GetTransform().GetChild(0)->Object(), children[1]);
  EXPECT_EQ(late->GetTransform().SiblingIndex(), static_cast<int>(expected.size()) - 1);
  world.Destroy(parent);
  RunFrame();
  // Destroying the parent takes its 150 children along: 252 - 151 = 101.
  EXPECT_EQ(world.ObjectCount(), expected.size() - 1);
  EXPECT_EQ(world.Find("C1"), nullptr);
}

TEST_F(WorldTest, AnAncestorDestroyedAtOnceTakesWhatWaitsForTheEndOfTheFrame) {
  // A child (or a component of one) queued for the end of the frame, then its parent
  // destroyed at once: the end of the frame finds nothing left to destroy, and each hook
  // ran once, in the immediate destroy.
  struct Row {
    const char* name;
    bool component;
  };
  for (const Row& row : {Row{"a queued child", false}, Row{"a queued component", true}}) {
    SCOPED_TRACE(row.name);
    Hooks* parent = Make("P");
    Hooks* child = Make("C", &parent->Object());
    RunFrame();
    journal.clear();
    if (row.component)
      world.Destroy(child);
    else
      world.Destroy(&child->Object());
    world.DestroyImmediate(&parent->Object());
    // A copy of what the immediate destroy noted. The frame that follows must leave the journal
    // equal to it, so a second OnDestroy or a late Update would show.
    const std::vector<std::string> once = journal;
    EXPECT_EQ(std::count(once.begin(), once.end(), "C.OnDestroy"), 1);
    RunFrame();
    EXPECT_EQ(journal, once) << "nothing more at the end of the frame";
    EXPECT_EQ(world.Find("P"), nullptr);
  }
}

TEST_F(WorldTest, UnloadSceneKeepsPersistentRoots) {
  SceneObject* kept = world.CreateObject("app");
  kept->SetPersistent(true);
  world.CreateObject("level");
  world.UnloadScene();
  RunFrame();
  // An assertion that stops the test, because the next line reads the first root.
  ASSERT_EQ(world.Roots().size(), 1u);
  EXPECT_EQ(world.Roots()[0]->Name(), "app");
}

TEST_F(WorldTest, AFailingUpdateIsLoggedAndTheOthersStillRun) {
  // Must exist before the frames run, or the message would be missed.
  LogCapture capture;
  Hooks* bad = Make("bad");
  bad->ThrowInUpdate = true;
  Make("good");
  RunFrames(2);
  EXPECT_TRUE(capture.Contains("update failed"));
  int goodUpdates = 0;
  // The comparison adds 0 or 1 per entry. Two frames must give 2, so the exception ends neither
  // the update pass nor the frames after it.
  for (const auto& line : journal) goodUpdates += line == "good.Update";
  EXPECT_EQ(goodUpdates, 2);
}

TEST_F(WorldTest, TimeScaleSlowsScaledTimeOnly) {
  Time::SetTimeScale(0.5f);
  // Sixty frames add up to one unscaled second, hence to half a second at scale 0.5.
  RunFrames(60);
  EXPECT_NEAR(Time::TimeSinceStart(), 0.5, 1e-3);
  EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 1.0, 1e-3);
  EXPECT_EQ(Time::FrameCount(), 60u);
}

TEST_F(WorldTest, TransformsComposeThroughParentsAndReparentingKeepsTheWorldPose) {
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* child = world.CreateObject("child", parent);
  parent->GetTransform().SetLocalPosition({10, 0, 0});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  child->GetTransform().SetLocalPosition({0, 0, 1});  // one unit forward of the parent
  // Scale, then turn, then move: (0,0,1) doubles to (0,0,2), the quarter turn about y makes it
  // (2,0,0), and the parent's position gives (12,0,0).
  Vector3 world1 = child->GetTransform().Position();
  EXPECT_NEAR(world1.x, 12, 1e-4);
  EXPECT_NEAR(world1.z, 0, 1e-4);

  // With true the world pose is kept, so what came from the parent moves into the child's local
  // values. Position and scale 2 must survive although no parent supplies them any more.
  child->GetTransform().SetParent(nullptr, true);
  Vector3 world2 = child->GetTransform().Position();
  EXPECT_NEAR(glm::length(world2 - world1), 0, 1e-4);
  EXPECT_NEAR(child->GetTransform().LossyScale().x, 2, 1e-4);
  EXPECT_EQ(world.Find("parent/child"), nullptr);
  EXPECT_EQ(world.Find("child"), child);
}

}  // namespace

namespace {

TEST_F(WorldTest, ChangeStampRisesWithEveryChangeOnTheChainAndOnlyThen) {
  struct Row {
    const char* name;
    void (*change)(Transform& top, Transform& mid, Transform& leaf, Transform& other);
    bool leafChanged;  // leaf's stamp up to the root
    bool belowTop;     // leaf's stamp up to (not including) top
  };
  // Top, Mid and Leaf form a chain and Other stands apart. A change to Top raises only the stamp
  // that runs to the root, a change to Mid or Leaf raises both, and reads or changes to Other
  // raise neither.
  const Row rows[] = {
      {"read only",
       [](Transform& t, Transform& m, Transform& l, Transform&) {
         (void)t.Position();
         (void)m.Rotation();
         (void)l.LossyScale();
       },
       false, false},
      {"top moved",
       [](Transform& t, Transform&, Transform&, Transform&) {
         t.SetPosition({1, 2, 3});
       },
       true, false},
      {"top turned",
       [](Transform& t, Transform&, Transform&, Transform&) {
         t.SetEulerAngles({0, 30, 0});
       },
       true, false},
      {"mid moved locally",
       [](Transform&, Transform& m, Transform&, Transform&) {
         m.SetLocalPosition({0, 1, 0});
       },
       true, true},
      {"mid scaled",
       [](Transform&, Transform& m, Transform&, Transform&) {
         m.SetLocalScale({2, 2, 2});
       },
       true, true},
      {"leaf turned",
       [](Transform&, Transform&, Transform& l, Transform&) {
         l.Rotate({10, 0, 0});
       },
       true, true},
      {"leaf turned to look",
       [](Transform&, Transform&, Transform& l, Transform&) {
         l.LookAt({5, 0, 5});
       },
       true, true},
      {"mid moved to another parent",
       [](Transform&, Transform& m, Transform&, Transform& o) { m.SetParent(&o); }, true, true},
      {"another object moved",
       [](Transform&, Transform&, Transform&, Transform& o) {
         o.SetPosition({4, 0, 0});
       },
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* top = world.CreateObject("Top");
    SceneObject* mid = world.CreateObject("Mid", top);
    SceneObject* leaf = world.CreateObject("Leaf", mid);
    SceneObject* other = world.CreateObject("Other");
    Transform& l = leaf->GetTransform();
    // Only a rise is checked, not by how much, so a change may raise the stamp by more than one.
    uint64_t all = l.ChangeStamp(), below = l.ChangeStamp(&top->GetTransform());
    row.change(top->GetTransform(), mid->GetTransform(), l, other->GetTransform());
    EXPECT_EQ(l.ChangeStamp() > all, row.leafChanged);
    // After Mid has moved under Other, Top is no longer above Leaf, and the stamp asked for with
    // Top as its limit must still have risen.
    EXPECT_EQ(l.ChangeStamp(&top->GetTransform()) > below, row.belowTop);
    world.DestroyImmediate(top);
    // Needed as well as the line above: in the row that moves Mid, Mid and Leaf now hang under
    // Other and would outlive Top.
    world.DestroyImmediate(other);
  }
}

}  // namespace
