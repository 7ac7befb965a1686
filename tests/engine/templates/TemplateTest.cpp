/*
 * Checks the path from JSON text to live scene objects and back. Parse turns text into a shared,
 * read-only Template, Instantiate builds its objects in the fixture's world, and Dump writes a
 * live tree out as JSON again. Some mistakes stop at Parse and others, such as a reference that
 * leads nowhere, only at Instantiate, so the error tests drive both stages and treat the message
 * alike. The test components write their life-cycle hooks into one process-wide journal, which has
 * to be cleared before the step a test wants to examine.
 */
#include "engine/templates/Template.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/TemplateWriter.h"
#include "tests/engine/templates/TestComponents.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace templates_test;

namespace {

// Sets every field that Mover declares and uses both reference forms: a bare path, and an object
// with a path and a component type. Side is inactive while Off is active with a disabled Label,
// two states that run different hooks. Several tests share this text, so a changed name or
// component order also changes their expected paths and journal entries.
constexpr const char* kScreen = R"({
  "name": "Screen",
  "layer": "UI",
  "tag": "Menu",
  "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [
    {"type": "Mover", "flag": true, "count": -7, "big": 9000000000, "speed": 2.5,
     "precise": 0.125, "name": "m", "size": [1, 2], "offset": [3, 4, 5], "box": [1, 2, 3, 4],
     "turn": [0, 0.6, 0, 0.8], "tint": "#FF000080", "ids": [1, 2, 3],
     "weights": [0.5, 1.5], "tags": ["a", "b"], "extra": {"k": [1, "x"]}, "kind": 2,
     "target": "Panel/Button", "stops": [".", "", "Panel", "Side"],
     "press": {"path": "Panel/Button", "type": "Button"},
     "labels": ["Panel/Button", {"path": "Side", "type": "Label"}]}
  ],
  "children": [
    {"name": "Panel",
     "children": [
       {"name": "Button", "transform": {"quaternion": [0, 0, 1, 1]},
        "components": [{"type": "Button", "label": "Play", "target": "."},
                       {"type": "Label", "text": "on button"}]}
     ]},
    {"name": "Side", "active": false, "layer": 9,
     "components": [{"type": "Label", "text": "hidden"}]},
    {"name": "Off", "components": [{"type": "Label", "enabled": false, "text": "off"}]}
  ]
})";

// Gives each test a world, the registered test components and an empty journal, plus helpers that
// record a failure and hand back null instead of stopping the test.
class TemplateTest : public testing_support::WorldFixture {
 protected:
  // GoogleTest builds a new fixture for each test while the component registry is shared, so the
  // same types are registered again and again in one process and the registry has to accept that.
  TemplateTest() {
    RegisterTestComponents();
    Journal().clear();
  }
  // This body runs before the base fixture is torn down. Hooks noted during that teardown land
  // after this clear, which is why the constructor clears the journal as well.
  ~TemplateTest() override { Journal().clear(); }

  // The path is only a label for the template and need not exist on disk; it is what error
  // messages start with.
  std::shared_ptr<const Template> Parse(const char* text, std::string path = "UI/Screen") {
    auto t = Template::Parse(text, std::move(path));
    EXPECT_TRUE(t.Ok()) << t.ErrorMessage();
    return t.Ok() ? *t : nullptr;
  }
  // Returns null after a failed parse or build, so callers assert on the result before using it.
  // The local hold on the template ends on return, so the instance is checked without the test
  // keeping its template.
  SceneObject* Make(const char* text, Transform* parent = nullptr) {
    auto t = Parse(text);
    if (!t) return nullptr;
    auto o = Instantiator::Instantiate(*t, parent, &world);
    EXPECT_TRUE(o.Ok()) << o.ErrorMessage();
    return o.Ok() ? *o : nullptr;
  }
  // The path is relative to root and leaves out root's own name, as in "Panel/Button". It must
  // name an object that exists.
  static SceneObject& At(SceneObject& root, std::string_view path) {
    Transform* t = root.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->Object();
  }
  // Matches a whole entry such as "Mover.Start@Screen", not a part of one.
  static bool Journaled(const std::string& entry) {
    return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
  }
};

TEST_F(TemplateTest, BuildsTheTreeWithTransformsFieldsAndReferences) {
  SceneObject* root = Make(kScreen);
  ASSERT_NE(root, nullptr);
  SceneObject& panel = At(*root, "Panel");
  SceneObject& button = At(*root, "Panel/Button");
  SceneObject& side = At(*root, "Side");

  EXPECT_EQ(root->Name(), "Screen");
  EXPECT_EQ(root->Layer(), Layers::UI);
  EXPECT_EQ(root->Tag(), "Menu");
  // The file may give a layer by name, as the root does with "UI", or by number: 9 is the value of
  // Layers::Ground.
  EXPECT_EQ(side.Layer(), Layers::Ground);
  // Panel sets no tag and does not take over the root's "Menu"; it gets the default.
  EXPECT_EQ(panel.Tag(), "Untagged");
  EXPECT_FALSE(side.ActiveSelf());
  EXPECT_TRUE(button.ActiveInHierarchy());
  const Transform& t = root->GetTransform();
  EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(t.LocalScale(), Vector3(2, 2, 2));
  // [x, y, z, w] is normalised: a quarter turn about Z.
  const Quaternion& q = button.GetTransform().LocalRotation();
  EXPECT_NEAR(q.z, 0.70710677f, 1e-6);
  EXPECT_NEAR(q.w, 0.70710677f, 1e-6);
  EXPECT_NEAR(q.x, 0.0f, 1e-6);
  // The Euler form is in degrees: 90 about Y turns the forward axis onto +X, so x becomes 1 and z
  // becomes 0.
  Vector3 forward = t.LocalRotation() * math::Forward;
  EXPECT_NEAR(forward.x, 1, 1e-5);
  EXPECT_NEAR(forward.z, 0, 1e-5);

  auto* m = root->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Flag);
  EXPECT_EQ(m->Count, -7);
  // Nine billion is beyond 32 bits, so this fails if the value passes through an int32_t on the
  // way.
  EXPECT_EQ(m->Big, 9000000000LL);
  EXPECT_EQ(m->Speed, 2.5f);
  EXPECT_EQ(m->Precise, 0.125);
  EXPECT_EQ(m->Name, "m");
  EXPECT_EQ(m->Size, Vector2(1, 2));
  EXPECT_EQ(m->Offset, Vector3(3, 4, 5));
  EXPECT_EQ(m->Box, Vector4(1, 2, 3, 4));
  // The file lists x, y, z, w, so 0.6 is y and 0.8 is w. The squares 0.36 and 0.64 add up to 1, so
  // normalising has nothing to change here.
  EXPECT_EQ(m->Turn.y, 0.6f);
  EXPECT_EQ(m->Turn.w, 0.8f);
  EXPECT_EQ(m->Turn.x, 0.0f);
  // Eight hex digits are red, green, blue, alpha; 80 hex is 128, hence 128/255. The extra
  // parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(m->Tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(m->Ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(m->Weights, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(m->Tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m->Extra["k"][1], "x");
  EXPECT_EQ(m->Kind, Mode::Run);

  EXPECT_EQ(m->Target, &button);
  // Both "." and the empty path mean the template root, so the first two entries are the same
  // object.
  EXPECT_EQ(m->Stops, (std::vector<SceneObject*>{root, root, &panel, &side}));
  EXPECT_EQ(m->Press, button.GetComponent<Button>());
  ASSERT_EQ(m->Labels.size(), 2u);
  // Button's object holds a Button and a Label. With a bare path the field's own type decides, so
  // the Label is picked; the next entry names its type instead.
  EXPECT_EQ(m->Labels[0], button.GetComponent<Label>());
  EXPECT_EQ(m->Labels[1], side.GetComponent<Label>());
  // A child's references start at the template root too.
  EXPECT_EQ(button.GetComponent<Button>()->Target, root);
  EXPECT_EQ(button.GetComponent<Button>()->Label, "Play");
  // Label declares only "text" in Fields, so "enabled" is handled for components in general and
  // not by the component's own visitor.
  EXPECT_FALSE(At(*root, "Off").GetComponent<Label>()->Enabled());
}

TEST_F(TemplateTest, PublishesTheWholeTreeBeforeAnyOnEnableAndStartsNextFrame) {
  SceneObject* root = Make(kScreen);
  ASSERT_NE(root, nullptr);
  // All Awake calls come before the first OnEnable, parents before children and components in file
  // order. Side is inactive, so its Label has no entry at all; Off is active but its Label is
  // disabled, so that one wakes without being enabled.
  std::vector<std::string> expected = {
      "Mover.Awake@Screen",    "Button.Awake@Button",    "Label.Awake@Button",   "Label.Awake@Off",
      "Mover.OnEnable@Screen", "Button.OnEnable@Button", "Label.OnEnable@Button"};
  EXPECT_EQ(Journal(), expected);

  // Start was absent from the journal after building, and clearing here makes sure the entries
  // below come from this one frame.
  Journal().clear();
  RunFrame();
  EXPECT_TRUE(Journaled("Mover.Start@Screen"));
  EXPECT_TRUE(Journaled("Button.Update@Button"));
  EXPECT_FALSE(Journaled("Label.Start@Side"));  // inactive
  EXPECT_FALSE(Journaled("Label.Start@Off"));   // disabled

  Journal().clear();
  // Activation runs the hooks inside the SetActive call: the Awake that was held back comes first,
  // then OnEnable, with no frame in between.
  At(*root, "Side").SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Label.Awake@Side", "Label.OnEnable@Side"}));
}

TEST_F(TemplateTest, UnderAParentKeepsItsLocalTransform) {
  SceneObject* holder = world.CreateObject("Holder");
  holder->GetTransform().SetLocalPosition({10, 0, 0});
  SceneObject* root = Make(kScreen, &holder->GetTransform());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_EQ(root->GetTransform().LocalPosition(), Vector3(1, 2, 3));
  // Holder has no rotation or scale, so the positions simply add: 10 + 1 on x. Had the build kept
  // the world position instead, this would read 1.
  EXPECT_EQ(root->GetTransform().Position(), Vector3(11, 2, 3));
  EXPECT_EQ(world.Find("Holder/Screen/Panel/Button"), &At(*root, "Panel/Button"));
}

TEST_F(TemplateTest, TheSameTemplateMakesIndependentInstances) {
  auto t = Parse(kScreen);
  ASSERT_NE(t, nullptr);
  auto a = Instantiator::Instantiate(*t, nullptr, &world);
  auto b = Instantiator::Instantiate(*t, nullptr, &world);
  ASSERT_TRUE(a.Ok() && b.Ok());
  EXPECT_NE(*a, *b);
  // References are resolved per instance. If they were stored in the template, the second instance
  // would point into the first one's tree.
  EXPECT_EQ((*b)->GetComponent<Mover>()->Target, &At(**b, "Panel/Button"));
}

// One row of the error table. The JSON is a std::string and not a literal pointer because the deep
// rows are built at run time.
struct BadTemplate {
  const char* name;
  std::string json;
  std::vector<std::string> mentions;  // beyond the file name
};

// A Mover whose free-form field holds `levels` nested arrays.
std::string NestedField(int levels) {
  // The whole document is levels + 3 deep, because the root object, the component list and the
  // component each add one. So 254 gives the 257 that the last error row expects.
  return R"({"components": [{"type": "Mover", "extra": )" + std::string(levels, '[') +
         std::string(levels, ']') + "}]}";
}

TEST_F(TemplateTest, BadInputGivesOneErrorNamingFileAndProblemAndLeavesNothing) {
  // Each row has one mistake and lists the pieces its message must hold: the object by its path,
  // the component, then the field, with an index for list entries such as 'ids[1]'. An object
  // without a name is called by its index, as in '#0'. The dangling reference sits deep in the
  // tree behind valid components, so a build that has already made objects must undo them.
  const std::vector<BadTemplate> rows = {
      {"malformed json", R"({"name": "X", "children": [ )", {"malformed JSON", "line 1"}},
      {"not an object", R"([1, 2])", {"root object", "expected an object"}},
      {"unknown component",
       R"({"children": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       {"object 'A'", "unknown component type 'Nope'"}},
      {"unknown field",
       R"({"children": [{"name": "A", "components": [{"type": "Label", "txt": "x"}]}]})",
       {"object 'A'", "component Label", "unknown field 'txt'"}},
      {"wrong type",
       R"({"components": [{"type": "Mover", "speed": "fast"}]})",
       {"root object", "component Mover", "field 'speed'", "expected a number", "a string"}},
      // Finite as a double, infinite once stored in the float field; 1e400 is beyond double.
      {"float beyond float", R"({"components": [{"type": "Mover", "speed": 1e300}]})",
       {"field 'speed'", "a float can hold"}},
      {"double beyond double", R"({"components": [{"type": "Mover", "precise": 1e400}]})",
       {"malformed JSON", "number overflow"}},
      {"vector component beyond float",
       R"({"components": [{"type": "Mover", "offset": [0, 1e39, 0]}]})", {"field 'offset'"}},
      {"float list entry beyond float",
       R"({"components": [{"type": "Mover", "weights": [1, -1e39]}]})",
       {"field 'weights[1]'", "a float can hold"}},
      {"transform beyond float", R"({"transform": {"position": [1e300, 0, 0]}})",
       {"'position'"}},
      {"integer out of range",
       R"({"components": [{"type": "Mover", "count": 3000000000}]})",
       {"field 'count'", "out of range"}},
      {"fraction for an integer",
       R"({"components": [{"type": "Mover", "ids": [1, 2.5]}]})",
       {"field 'ids[1]'", "expected an integer"}},
      {"dangling reference",
       R"({"components": [{"type": "Label", "text": "built first"}],
           "children": [{"name": "A", "components": [{"type": "Mover"}],
             "children": [{"name": "B",
               "components": [{"type": "Button", "target": "A/Missing"}]}]}]})",
       {"object 'A/B'", "component Button", "field 'target'", "'A/Missing'"}},
      {"component reference of the wrong type",
       R"({"components": [{"type": "Mover", "press": {"path": ".", "type": "Mover"}}],
           "children": []})",
       {"field 'press'", "component Mover", "not of the type"}},
      {"component reference to an object without one",
       R"({"components": [{"type": "Mover", "labels": ["A"]}], "children": [{"name": "A"}]})",
       {"field 'labels[0]'", "'A' has no component"}},
      {"unknown layer", R"({"layer": "Sky"})", {"unknown layer 'Sky'"}},
      {"unknown object key", R"({"nmae": "X"})", {"unknown key 'nmae'"}},
      {"child without a name",
       R"({"children": [{"active": true}]})",
       {"object '#0'", "needs a 'name'"}},
      {"bad transform", R"({"transform": {"position": [1, 2]}})", {"'position'", "3 numbers"}},
      {"nested template without a loader",
       R"({"children": [{"template": "UI/Other"}]})",
       {"'UI/Other'"}},
      // Copies of parsed values recurse once per level: 100,000 levels overflowed the stack.
      {"field nested 100,000 deep", NestedField(100000), {"nested 100003 deep", "256"}},
      {"field nested just past the limit", NestedField(254), {"nested 257 deep"}},
  };
  // The failed trees are built under this object, so a leftover would show up as its child as well
  // as in the world's count.
  SceneObject* bystander = world.CreateObject("Bystander");
  size_t objectsBefore = world.ObjectCount();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Journal().clear();
    std::string error;
    auto t = Template::Parse(row.json, "Test/Bad");
    // A row may fail at either stage, and the checks below are the same for both. Moving a check
    // from Instantiate to Parse therefore needs no change in the table.
    if (!t.Ok()) {
      error = t.ErrorMessage();
    } else {
      auto o = Instantiator::Instantiate(**t, &bystander->GetTransform(), &world);
      ASSERT_FALSE(o.Ok());
      error = o.ErrorMessage();
    }
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with".
    EXPECT_EQ(error.rfind("Test/Bad: ", 0), 0u) << error;
    for (const auto& m : row.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Counted before the next frame runs, so the clean-up has to be finished when Instantiate
    // returns and cannot wait for a deferred destroy.
    EXPECT_EQ(world.ObjectCount(), objectsBefore);
    EXPECT_EQ(bystander->GetTransform().ChildCount(), 0u);
    // A frame would bring out hooks of a half-built component that is still queued. The journal
    // must stay empty even of Awake and OnDestroy, so a failed build runs no component code.
    RunFrame();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty journal.
    EXPECT_TRUE(Journal().empty()) << Journal().front();
  }
}

TEST_F(TemplateTest, FieldsNestedUpToTheLimitLoadAndCopy) {
  // Three levels for the root object, its component list and the component; the field
  // takes the rest.
  auto t = Template::Parse(NestedField(253), "Test/Deep");
  // 253 levels plus the three around them make 256, the deepest accepted document; one more is the
  // last row of the error table.
  ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
  auto o = Instantiator::Instantiate(**t, nullptr, &world);
  ASSERT_TRUE(o.Ok()) << o.ErrorMessage();
  // This overload copies a live object and not a template, so the nested value is walked again by
  // a different route.
  SceneObject* copy = Instantiator::Instantiate(*o.Value(), nullptr);
  EXPECT_EQ(copy->GetComponent<Mover>()->Extra, o.Value()->GetComponent<Mover>()->Extra);
}

TEST_F(TemplateTest, DumpThenLoadGivesEqualObjectsAndFields) {
  SceneObject* root = Make(kScreen);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> warnings;
  // No warnings means that each reference in the tree could be written as a path from the root.
  nlohmann::json first = TemplateWriter::Dump(*root, &warnings);
  EXPECT_TRUE(warnings.empty());

  // Going through text and not handing over the JSON value also covers number and string
  // formatting.
  auto again = Template::Parse(first.dump(), "Dump/Screen");
  ASSERT_TRUE(again.Ok()) << again.ErrorMessage();
  auto copy = Instantiator::Instantiate(**again, nullptr, &world);
  ASSERT_TRUE(copy.Ok()) << copy.ErrorMessage();
  nlohmann::json second = TemplateWriter::Dump(**copy);
  EXPECT_EQ(first, second) << first.dump(1) << "\n" << second.dump(1);

  // Equal dumps alone would miss a field that Dump leaves out both times, so a few values are
  // compared on the live objects.
  auto* m = (*copy)->GetComponent<Mover>();
  EXPECT_EQ(m->Press, At(**copy, "Panel/Button").GetComponent<Button>());
  EXPECT_EQ(m->Tint, root->GetComponent<Mover>()->Tint);
  EXPECT_EQ(m->Extra, root->GetComponent<Mover>()->Extra);
}

TEST_F(TemplateTest, DumpWritesUnnameableReferencesAsNullWithAWarning) {
  SceneObject* outside = world.CreateObject("Outside");
  SceneObject* root = world.CreateObject("Root");
  SceneObject* twinA = world.CreateObject("Twin", root);
  SceneObject* twinB = world.CreateObject("Twin", root);
  auto* m = root->AddComponent<Mover>();
  m->Target = outside;
  // A reference is written as a path of names, and "Twin" leads to the first of the two. The
  // second has no path of its own, so null is written instead of a path that would load as the
  // wrong object.
  m->Stops = {twinA, twinB};
  std::vector<std::string> warnings;
  nlohmann::json j = TemplateWriter::Dump(*root, &warnings);
  const auto& fields = j["components"][0];
  EXPECT_TRUE(fields["target"].is_null());
  EXPECT_EQ(fields["stops"], nlohmann::json::parse(R"(["Twin", null])"));
  // One warning for the object outside the dumped tree and one for the second twin.
  EXPECT_EQ(warnings.size(), 2u);
}

// Nested templates keep their own reference roots; the outer file can override the
// nested root's name and transform and add components and children of its own.
TEST_F(TemplateTest, NestedTemplatesKeepTheirReferencesAndTakeOverrides) {
  std::map<std::string, std::string> files = {
      {"UI/Panel", R"({"name": "Panel",
                      "components": [{"type": "Button", "label": "panel", "target": "Inner"}],
                      "children": [{"name": "Inner"}]})"},
  };
  // The map is captured by reference, so a later change to an entry is seen by the next Parse that
  // uses this resolver. The inner Parse gets an empty resolver, so a panel file cannot nest
  // further templates.
  TemplateResolver resolver =
      [&](std::string_view path) -> Result<std::shared_ptr<const Template>> {
    auto it = files.find(std::string(path));
    if (it == files.end()) return Error{fmt::format("{}: not found", path)};
    return Template::Parse(it->second, it->first, {});
  };
  // Paths written here start at Screen and may reach into a nested template, as "Left/Inner" does.
  // Paths inside UI/Panel start at the panel itself, whatever name the outer file gives it.
  auto t = Template::Parse(R"({"name": "Screen",
      "components": [{"type": "Mover", "target": "Left/Inner", "stops": ["Right/Extra"]}],
      "children": [
        {"template": "UI/Panel", "name": "Left", "transform": {"position": [-1, 0, 0]}},
        {"template": "UI/Panel", "name": "Right",
         "components": [{"type": "Label", "text": "more"}],
         "children": [{"name": "Extra", "components": [{"type": "Button", "target": "Right"}]}]}
      ]})",
                           "UI/Screen", resolver);
  ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
  auto made = Instantiator::Instantiate(**t, nullptr, &world);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  SceneObject& root = **made;
  SceneObject& left = At(root, "Left");
  SceneObject& right = At(root, "Right");
  EXPECT_EQ(left.GetTransform().LocalPosition(), Vector3(-1, 0, 0));
  // Both panels hold the same text "Inner", yet each finds its own child. Resolving from the outer
  // root would find neither.
  EXPECT_EQ(left.GetComponent<Button>()->Target, &At(left, "Inner"));
  EXPECT_EQ(right.GetComponent<Button>()->Target, &At(right, "Inner"));
  EXPECT_EQ(right.GetComponent<Label>()->Text, "more");
  // Extra hangs under the nested panel but is written in the outer file, so its "Right" is looked
  // up from Screen.
  EXPECT_EQ(At(right, "Extra").GetComponent<Button>()->Target, &right);
  EXPECT_EQ(root.GetComponent<Mover>()->Target, &At(left, "Inner"));
  EXPECT_EQ(root.GetComponent<Mover>()->Stops[0], &At(right, "Extra"));

  files["UI/Panel"] = R"({"components": [{"type": "Button", "target": "Nowhere"}]})";
  auto bad = Template::Parse(R"({"children": [{"template": "UI/Panel"}]})", "UI/Outer", resolver);
  // Parse does not look references up, so the bad target gets through here and fails only when
  // objects are built.
  ASSERT_TRUE(bad.Ok());
  auto failed = Instantiator::Instantiate(**bad, nullptr, &world);
  ASSERT_FALSE(failed.Ok());
  // The error names the file that holds the bad field.
  EXPECT_EQ(failed.ErrorMessage().rfind("UI/Panel: ", 0), 0u) << failed.ErrorMessage();
}

}  // namespace
