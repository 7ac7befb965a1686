/*
 * Checks that an object tree can be copied, either from a parsed template or from a live object,
 * with its references pointing to the right place. The fixture builds Board, Row and Cell with
 * references that stay inside Row, lead out of it or are null, and tests copy Row and compare.
 * Hook order is read from the shared Journal, which is cleared before the step under test. Dumping
 * a tree back to JSON lets two instances be compared by path instead of by pointer.
 */
#include "engine/templates/Instantiator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/templates/Template.h"
#include "engine/templates/TemplateWriter.h"
#include "tests/engine/templates/TestComponents.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace templates_test;

namespace {

class InstantiatorTest : public testing_support::WorldFixture {
 protected:
  InstantiatorTest() {
    RegisterTestComponents();
    // The journal is shared between tests, and the previous world was torn down after that
    // fixture's destructor body had cleared it, so hooks may have left entries since.
    Journal().clear();
    // Row: a Mover whose references point inside the row (Cell, its Button, its Label)
    // and outside it (Board).
    board = world.CreateObject("Board");
    row = world.CreateObject("Row", board);
    row->GetTransform().SetLocalPosition({0, 5, 0});
    SceneObject* cell = world.CreateObject("Cell", row);
    cell->GetTransform().SetLocalScale({2, 2, 2});
    cell->SetLayer(7);
    cell->SetTag("Slot");
    button = cell->AddComponent<Button>();
    button->Label = "tap";
    // Points upwards, from a component inside Cell to the root of what gets copied.
    button->Target = row;
    label = cell->AddComponent<Label>();
    outsideLabel = board->AddComponent<Label>();
    mover = row->AddComponent<Mover>();
    mover->Speed = 4.5f;
    mover->Ids = {7, 8};
    mover->Extra = {{"deep", {1, 2}}};
    mover->Kind = Mode::Run;
    mover->Target = cell;
    // One target of each kind: inside the copied tree, outside it, and null.
    mover->Stops = {row, board, nullptr};
    mover->Press = button;
    mover->Labels = {label, outsideLabel};
    // Adding the components has already run their Awake and OnEnable; dropping those entries
    // leaves only what a test causes itself.
    Journal().clear();
  }
  ~InstantiatorTest() override { Journal().clear(); }

  static bool Journaled(const std::string& entry) {
    return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
  }

  // The world owns all of these. They stand for the original side in the comparisons with a copy.
  SceneObject* board;
  SceneObject* row;
  Button* button;
  Label* label;
  Label* outsideLabel;
  Mover* mover;
};

TEST_F(InstantiatorTest, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
  // The copy gets the same parent as the original, so the equal local position below also means
  // the same place in the world.
  SceneObject* copy = Instantiator::Instantiate(*row, &board->GetTransform());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, row);
  EXPECT_EQ(copy->GetTransform().Parent(), &board->GetTransform());
  EXPECT_EQ(copy->GetTransform().LocalPosition(), Vector3(0, 5, 0));
  Transform* cellT = copy->GetTransform().Find("Cell");
  ASSERT_NE(cellT, nullptr);
  SceneObject& cell = cellT->Object();
  EXPECT_EQ(cell.GetTransform().LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(cell.Layer(), 7);
  EXPECT_EQ(cell.Tag(), "Slot");

  auto* m = copy->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m, mover);
  EXPECT_EQ(m->Speed, 4.5f);
  EXPECT_EQ(m->Ids, mover->Ids);
  EXPECT_EQ(m->Extra, mover->Extra);
  EXPECT_EQ(m->Kind, Mode::Run);
  EXPECT_EQ(m->Target, &cell);
  // Row becomes the copy, Board lies outside the copied tree and stays as it is, and null stays
  // null, with the order kept.
  EXPECT_EQ(m->Stops, (std::vector<SceneObject*>{copy, board, nullptr}));
  EXPECT_EQ(m->Press, cell.GetComponent<Button>());
  EXPECT_NE(m->Press, button);
  EXPECT_EQ(m->Labels, (std::vector<Label*>{cell.GetComponent<Label>(), outsideLabel}));
  // The upward reference. Together with the Mover's reference down to Cell it shows that the
  // remapping works in both directions, whichever object was made first.
  EXPECT_EQ(cell.GetComponent<Button>()->Target, copy);
  EXPECT_EQ(cell.GetComponent<Button>()->Label, "tap");

  // The original is untouched.
  EXPECT_EQ(mover->Target, row->GetTransform().Find("Cell")
                               ? &row->GetTransform().Find("Cell")->Object()
                               : nullptr);
  EXPECT_EQ(mover->Press, button);
  EXPECT_EQ(button->Target, row);
}

TEST_F(InstantiatorTest, SceneRefFieldsLoadCopyAndDumpLikePointersAndADeadTargetGoesAsNull) {
  // Both fields hold the same path, but the type of the field decides what it becomes: leader
  // takes the object Cell, caption takes the Label on it.
  auto parsed = Template::Parse(R"({"name": "Lead", "components": [
      {"type": "Follower", "leader": "Cell", "caption": "Cell"}],
      "children": [{"name": "Cell", "components": [{"type": "Label"}]}]})",
                                "Test/Lead");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  auto made = Instantiator::Instantiate(*parsed.Value(), nullptr, &world);
  ASSERT_TRUE(made) << made.ErrorMessage();
  SceneObject* lead = made.Value();
  SceneObject& cell = lead->GetTransform().Find("Cell")->Object();
  auto* follower = lead->GetComponent<Follower>();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->Leader.Get(), &cell);
  EXPECT_EQ(follower->Caption.Get(), cell.GetComponent<Label>());

  // A copy points into the copy.
  SceneObject* copy = Instantiator::Instantiate(*lead, nullptr);
  SceneObject& copiedCell = copy->GetTransform().Find("Cell")->Object();
  auto* copied = copy->GetComponent<Follower>();
  EXPECT_EQ(copied->Leader.Get(), &copiedCell);
  EXPECT_EQ(copied->Caption.Get(), copiedCell.GetComponent<Label>());
  // An object reference is dumped as a bare path; a component reference, as checked at the end, is
  // an object with a "path" entry.
  EXPECT_EQ(TemplateWriter::Dump(*copy)["components"][0]["leader"], "Cell");

  // A target that died is copied and dumped as null, never as a dangling pointer.
  SceneObject* outside = world.CreateObject("Outside");
  follower->Leader = outside;
  // Destroyed at once, so no frame has to pass. The follower is not told, and its Leader still
  // refers to the dead object when the copy and the dump read it.
  world.DestroyImmediate(outside);
  SceneObject* late = Instantiator::Instantiate(*lead, nullptr);
  EXPECT_FALSE(late->GetComponent<Follower>()->Leader.IsSet());
  nlohmann::json dump = TemplateWriter::Dump(*lead);
  EXPECT_TRUE(dump["components"][0]["leader"].is_null());
  // Only the dead reference turns to null; its neighbour is still written in full.
  EXPECT_EQ(dump["components"][0]["caption"]["path"], "Cell");
}

TEST_F(InstantiatorTest, CopyRunsHooksLikeANewObject) {
  SceneObject* copy = Instantiator::Instantiate(*row, nullptr);
  // Every Awake in the tree comes before the first OnEnable. Within each round Row precedes its
  // child Cell, and Button precedes Label, as they were added.
  std::vector<std::string> expected = {"Mover.Awake@Row",      "Button.Awake@Cell",
                                       "Label.Awake@Cell",     "Mover.OnEnable@Row",
                                       "Button.OnEnable@Cell", "Label.OnEnable@Cell"};
  EXPECT_EQ(Journal(), expected);
  EXPECT_EQ(copy->GetTransform().Parent(), nullptr);
  Journal().clear();
  RunFrame();
  // Start once, before Update; for the originals too, which had not run a frame yet.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Mover.Start@Row"), 2);
  auto start = std::find(Journal().begin(), Journal().end(), "Mover.Start@Row");
  auto update = std::find(Journal().begin(), Journal().end(), "Mover.Update@Row");
  // Compares positions in the journal: the first Start has to stand before the first Update.
  EXPECT_LT(start, update);
}

TEST_F(InstantiatorTest, CopyOfAnInactiveOriginalIsInactiveUntilActivated) {
  // Set before copying, to see that the inactive object and the disabled component both carry
  // over.
  row->SetActive(false);
  label->SetEnabled(false);
  Journal().clear();
  SceneObject* copy = Instantiator::Instantiate(*row, &board->GetTransform());
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_FALSE(copy->ActiveInHierarchy());
  // Not even Awake has run: an inactive copy puts off all its hooks until it is activated.
  EXPECT_TRUE(Journal().empty());
  RunFrame();
  // Board stays active and its own Label runs its first frame here, so entries from Board are the
  // only ones allowed.
  for (const auto& entry : Journal()) EXPECT_NE(entry.find("@Board"), std::string::npos) << entry;

  Journal().clear();
  copy->SetActive(true);
  EXPECT_TRUE(Journaled("Mover.Awake@Row"));
  // Awake follows the activation of the object, even for a disabled component; OnEnable also needs
  // the component to be enabled.
  EXPECT_TRUE(Journaled("Label.Awake@Cell"));
  EXPECT_FALSE(Journaled("Label.OnEnable@Cell"));  // the disabled component stays disabled
  EXPECT_TRUE(Journaled("Button.OnEnable@Cell"));
  // The original was not activated along with its copy, so the entries above come from the copy.
  EXPECT_FALSE(row->ActiveSelf());
}

TEST_F(InstantiatorTest, CopySkipsWhatIsAboutToBeDestroyed) {
  // Both destroys are deferred and no frame runs before the copy, so Label and Gone still exist
  // and are only marked. The copy has to go by the mark.
  world.Destroy(label);
  SceneObject* gone = world.CreateObject("Gone", row);
  world.Destroy(gone);
  SceneObject* copy = Instantiator::Instantiate(*row, nullptr);
  EXPECT_EQ(copy->GetTransform().Find("Gone"), nullptr);
  SceneObject& cell = copy->GetTransform().Find("Cell")->Object();
  EXPECT_EQ(cell.GetComponent<Label>(), nullptr);
  EXPECT_NE(cell.GetComponent<Button>(), nullptr);
  // A reference to a component that was not copied keeps pointing at the original.
  EXPECT_EQ(copy->GetComponent<Mover>()->Labels[0], label);
}

TEST_F(InstantiatorTest, CopyOfATemplateInstanceDumpsLikeTheOriginal) {
  // The references point both down, from the Mover on Item to B, and up, from the Button on B to
  // its parent A.
  auto t = Template::Parse(R"({"name": "Item", "components": [{"type": "Mover", "speed": 1,
      "target": "A/B", "press": "A/B"}],
      "children": [{"name": "A", "children": [{"name": "B",
        "components": [{"type": "Button", "label": "x", "target": "A"}]}]}]})",
                           "Test/Item");
  ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
  auto made = Instantiator::Instantiate(**t, nullptr, &world);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  SceneObject* copy = Instantiator::Instantiate(**made, nullptr);
  // The dumps name targets by path, so two separate trees can be equal although all their pointers
  // differ.
  EXPECT_EQ(TemplateWriter::Dump(*copy), TemplateWriter::Dump(**made));
}

}  // namespace
