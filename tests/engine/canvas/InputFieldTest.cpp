/*
 * Drives text fields with simulated touches and pushed keyboard input, and checks their text,
 * focus, caret, refusals and events. A touch goes through the simulator and typing through the
 * world's TextInput system; both take effect in the frame that the helpers run afterwards. The
 * fields report back through callbacks into two journals, which the tests compare with the
 * expected order and content. A field must be tapped before it is typed into, because pushed text
 * goes to whichever field holds the focus. The last tests bind named handlers and build a field
 * from a JSON template instead of by hand.
 */
#include "engine/canvas/InputField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

// A screen with the cheat panel's five number fields stacked down the middle, each showing
// its text in a child Text, and a background panel off them.
class InputFieldTest : public canvas_test::CanvasFixture {
 protected:
  // The background covers the whole 1080 x 1920 screen, so a touch beside the fields still lands
  // on a graphic, and a touch on a field has to reach the field in front of it. The closing frame
  // lets the new objects take part before a test sends its first touch.
  InputFieldTest() {
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    back = &MakeBox("Back", nullptr, {0, 0}, {1080, 1920})->Object();
    back->AddComponent<UiImage>();
    for (int i = 0; i < 5; ++i) fields.push_back(MakeField("Field" + std::to_string(i), i));
    RunFrame();
  }
  // The journals below die before the world, whose tear-down would end the open edit.
  ~InputFieldTest() override { text().SetFocus(nullptr); }
  // Builds a field that takes digits, nine at most; tests that need other rules overwrite Content
  // and CharacterLimit afterwards. Rows are 200 apart and 120 high, which leaves a gap of 80, so a
  // tap at the centre of one field cannot touch its neighbour.
  InputField* MakeField(const std::string& name, int row) {
    auto* rt = MakeBox(name, nullptr, {0, 400.0f - 200.0f * static_cast<float>(row)}, {600, 120});
    rt->Object().AddComponent<UiImage>();
    auto* label = MakeBox("Text", &rt->Object(), {0, 0}, {580, 100});
    auto* field = rt->Object().AddComponent<InputField>();
    field->TextComponent = label->Object().AddComponent<Text>();
    field->Content = InputField::ContentType::Digits;
    field->CharacterLimit = 9;
    // The row is stored with the text, so one journal shows both which field ended its edit and in
    // what order: field 2 ending with 77 adds "2:77".
    field->OnEndEdit.Subscribe([this, row](const std::string& text) {
      endEdits.push_back(std::to_string(row) + ":" + text);
    });
    field->OnRefused.Subscribe([this](const InputRefusal& r) { refusals.push_back(r); });
    return field;
  }
  // The screen point at the centre of field `row`.
  static Vector2 At(int row) { return {540, 960 + 400.0f - 200.0f * static_cast<float>(row)}; }
  // Press and release each get a frame of their own, so the event system sees them as two separate
  // steps.
  void Tap(Vector2 p) {
    sim.Down(p);
    RunFrame();
    sim.Up(p);
    RunFrame();
  }
  // The whole string is pushed as one piece, so a longer string acts as a paste and is accepted or
  // refused as a unit. Nothing here checks the focus: without a focused field the text goes
  // nowhere, which some tests rely on.
  void Type(const std::string& utf8) {
    text().PushText(utf8);
    RunFrame();
  }
  void Backspace() {
    text().PushBackspace();
    RunFrame();
  }
  TextInput& text() { return world.System<TextInput>(); }

  EventSystem* events = nullptr;
  SceneObject* back = nullptr;
  // Plain pointers to components that live in the world. Once a test destroys a field's object,
  // its entry here must not be used again.
  std::vector<InputField*> fields;
  std::vector<std::string> endEdits;
  std::vector<InputRefusal> refusals;
  InputSimulator sim{world};
};

TEST_F(InputFieldTest, ATouchGivesTheFocusAndTheFieldShowsItsTextAndCaret) {
  InputField& f = *fields[0];
  EXPECT_FALSE(f.IsFocused());
  EXPECT_FALSE(text().Active());
  sim.Down(At(0));
  RunFrame();
  EXPECT_TRUE(f.IsFocused()) << "the focus comes with the touch, before the release";
  sim.Up(At(0));
  RunFrame();
  EXPECT_TRUE(text().Active());
  Type("42");
  EXPECT_EQ(f.GetText(), "42");
  EXPECT_TRUE(f.CaretVisible());
  // The caret is added to what the label shows, not to the field's own text, which stays "42".
  EXPECT_EQ(f.TextComponent->GetText(), "42|");
  // The caret blinks on unscaled time: hidden for the next half second, then back.
  RunSeconds(0.6f);
  EXPECT_FALSE(f.CaretVisible());
  EXPECT_EQ(f.TextComponent->GetText(), "42");
  // The caret changes state every half second. The first wait ends 0.6 s after the typing, in the
  // hidden half; this one ends at about 1.1 s, in the next visible half. Both stop about 0.1 s
  // past a change, so a frame's rounding does not matter.
  RunSeconds(0.5f);
  EXPECT_TRUE(f.CaretVisible());
}

TEST_F(InputFieldTest, InputIsTakenWholeOrRefusedWholeWithTheReason) {
  struct Row {
    const char* name;
    InputField::ContentType content;
    int32_t limit;
    std::vector<std::string> typed;  // "\b" is a backspace
    std::string text;
    std::vector<InputRefusalReason> refused;
  };
  using R = InputRefusalReason;
  using C = InputField::ContentType;
  // The pieces in `typed` are sent one after another, and `refused` lists the reasons in the order
  // they arise. With a limit of 3, "1", "2", "3" are taken and "4" would make four characters, so
  // the text stays "123" with one TooLong. A limit of 0 means no limit.
  const Row rows[] = {
      {"digits one by one", C::Digits, 9, {"1", "2", "3"}, "123", {}},
      {"a letter among digits is refused, the digits stay",
       C::Digits,
       9,
       {"1", "a", "2"},
       "12",
       {R::NotAllowed}},
      {"a paste with a letter is refused whole, not filtered",
       C::Digits,
       9,
       {"12ab34"},
       "",
       {R::NotAllowed}},
      {"a minus is no digit", C::Digits, 9, {"-5"}, "", {R::NotAllowed}},
      {"a space is no digit", C::Digits, 9, {" "}, "", {R::NotAllowed}},
      {"a non-ASCII digit is no digit", C::Digits, 9, {"\xD9\xA3"}, "", {R::NotAllowed}},
      {"up to the limit", C::Digits, 3, {"1", "2", "3"}, "123", {}},
      {"past the limit", C::Digits, 3, {"1", "2", "3", "4"}, "123", {R::TooLong}},
      {"a long paste is refused whole, not cut",
       C::Digits,
       3,
       {"1", "23456789"},
       "1",
       {R::TooLong}},
      {"a paste that just fits", C::Digits, 3, {"1", "23"}, "123", {}},
      {"a character the rule refuses counts before the length",
       C::Digits,
       2,
       {"12", "x"},
       "12",
       {R::NotAllowed}},
      {"backspace makes room again", C::Digits, 3, {"123", "\b", "4"}, "124", {}},
      {"backspace on empty does nothing", C::Digits, 3, {"\b", "\b", "7"}, "7", {}},
      {"a backspace past the start", C::Digits, 3, {"12", "\b", "\b", "\b"}, "", {}},
      {"a leading minus in an integer field", C::IntegerNumber, 9, {"-", "5"}, "-5", {}},
      {"a minus after a digit", C::IntegerNumber, 9, {"5", "-"}, "5", {R::NotAllowed}},
      {"a second minus", C::IntegerNumber, 9, {"-", "-"}, "-", {R::NotAllowed}},
      {"a pasted negative number", C::IntegerNumber, 9, {"-120"}, "-120", {}},
      {"standard text takes any printable character",
       C::Standard,
       0,
       {"Ab ", "\xC3\xA9", "\b"},
       "Ab ",
       {}},
      {"standard text refuses a line break", C::Standard, 0, {"a\nb"}, "", {R::NotAllowed}},
      {"no limit", C::Standard, 0, {std::string(500, 'x')}, std::string(500, 'x'), {}},
      // Counted in characters, not bytes: three two-byte letters fit a limit of three.
      {"the limit counts characters",
       C::Standard,
       3,
       {"\xC3\xA9\xC3\xA9\xC3\xA9"},
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       {}},
      {"backspace removes a whole character", C::Standard, 3, {"a\xC3\xA9", "\b"}, "a", {}},
      {"malformed UTF-8 is refused", C::Standard, 0, {"a\xC3"}, "", {R::NotAllowed}},
      {"an overlong encoding is refused", C::Standard, 0, {"\xC0\xAF"}, "", {R::NotAllowed}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InputField& f = *fields[0];
    // All rows share one field, and nothing ends the edit between them, so from the second row on
    // the tap finds the field already focused and must leave it so. The text and the journal are
    // reset here so that no row sees the one before.
    f.SetText("");
    f.Content = row.content;
    f.CharacterLimit = row.limit;
    refusals.clear();
    Tap(At(0));
    ASSERT_TRUE(f.IsFocused());
    for (const std::string& piece : row.typed) {
      if (piece == "\b")
        Backspace();
      else
        Type(piece);
    }
    EXPECT_EQ(f.GetText(), row.text);
    // The sizes must match before the loop below may index both lists.
    ASSERT_EQ(refusals.size(), row.refused.size());
    for (size_t i = 0; i < refusals.size(); ++i) EXPECT_EQ(refusals[i].Reason, row.refused[i]);
  }
}

TEST_F(InputFieldTest, ARefusalNamesWhatWasRefusedAndClearsWithTheNextAcceptedEdit) {
  InputField& f = *fields[1];
  Tap(At(1));
  Type("12");
  Type("3x");
  ASSERT_TRUE(f.LastRefusal().has_value());
  EXPECT_EQ(f.LastRefusal()->Reason, InputRefusalReason::NotAllowed);
  // The refusal carries the whole refused piece, not just the offending "x". The "3" in it was not
  // taken either, so the text is still "12" until the accepted "3" makes it "123".
  EXPECT_EQ(f.LastRefusal()->Input, "3x");
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].Input, "3x");
  Type("3");
  EXPECT_FALSE(f.LastRefusal().has_value());
  EXPECT_EQ(f.GetText(), "123");
}

// Five fields are filled but four edits have ended, since the last field is still being edited
// when the journal is first compared.
TEST_F(InputFieldTest, TheFocusMovesBetweenTheFiveFieldsAndEachEndsItsEdit) {
  for (int i = 0; i < 5; ++i) {
    Tap(At(i));
    Type(std::to_string(i + 1) + "0");
  }
  // Every touch on the next field ended the edit of the one before, with its text.
  EXPECT_EQ(endEdits, (std::vector<std::string>{"0:10", "1:20", "2:30", "3:40"}));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fields[static_cast<size_t>(i)]->GetText(), std::to_string(i + 1) + "0");
    EXPECT_EQ(fields[static_cast<size_t>(i)]->IsFocused(), i == 4);
  }
  // Only the focused field shows a caret.
  EXPECT_EQ(fields[3]->TextComponent->GetText(), "40");
  // Back to the first: typing goes there only.
  Tap(At(0));
  // Taking the focus again keeps the old text and puts the caret at its end, so "5" turns "10"
  // into "105".
  Type("5");
  EXPECT_EQ(fields[0]->GetText(), "105");
  EXPECT_EQ(fields[4]->GetText(), "50");
  EXPECT_EQ(endEdits.back(), "4:50");
}

TEST_F(InputFieldTest, AnEditEndsOnReturnOnATouchOffTheFieldAndWhenTheFieldIsDisabled) {
  struct Row {
    const char* name;
    std::function<void()> end;
  };
  // Each action ends the edit in a different way. The last two run no frame, so switching off the
  // field or its object has to end the edit within the call itself.
  const Row rows[] = {
      {"Return",
       [this] {
         text().PushSubmit();
         RunFrame();
       }},
      {"a touch on the background",
       [this] {
         Tap({100, 100});
       }},
      {"a touch outside every graphic",
       [this] {
         // With the background hidden, the touch hits nothing at all and must still take the focus
         // away.
         back->SetActive(false);
         Tap({100, 100});
       }},
      {"the field switched off", [this] { fields[2]->SetEnabled(false); }},
      {"the field's object hidden", [this] { fields[2]->Object().SetActive(false); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InputField& f = *fields[2];
    // Earlier rows may have left the object, the field or the background switched off, so all
    // three are restored before the tap. The journal is cleared too, so the check below also
    // proves that the edit ended exactly once.
    f.Object().SetActive(true);
    f.SetEnabled(true);
    back->SetActive(true);
    endEdits.clear();
    f.SetText("");
    Tap(At(2));
    Type("77");
    row.end();
    EXPECT_FALSE(f.IsFocused());
    EXPECT_FALSE(text().Active());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"2:77"}));
    // Text typed now reaches no field.
    Type("1");
    EXPECT_EQ(f.GetText(), "77");
    EXPECT_EQ(f.TextComponent->GetText(), "77");
  }
}

TEST_F(InputFieldTest, ThePlaceholderShowsOnlyWhileTheFieldIsEmptyAndUnfocused) {
  InputField& f = *fields[1];
  auto* hint = MakeBox("Hint", &f.Object(), {0, 0}, {580, 100})->Object().AddComponent<Text>();
  hint->SetText("0");
  f.Placeholder = hint;
  f.SetText("");
  EXPECT_TRUE(hint->Enabled());
  Tap(At(1));
  EXPECT_FALSE(hint->Enabled()) << "the caret takes its place";
  Type("8");
  Backspace();
  // The text is empty again, but the field still has the focus, so the hint stays hidden until the
  // edit ends.
  EXPECT_FALSE(hint->Enabled());
  text().PushSubmit();
  RunFrame();
  EXPECT_TRUE(hint->Enabled());
  // Text set by the program hides the hint at once, with no focus and no frame in between.
  f.SetText("3");
  EXPECT_FALSE(hint->Enabled());
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocus) {
  fields[3]->Interactable = false;
  Tap(At(3));
  EXPECT_FALSE(fields[3]->IsFocused());
  Type("9");
  EXPECT_EQ(fields[3]->GetText(), "");
}

// SetText passes by the digit rule that typing obeys, so this Digits field accepts "-250". Setting
// the same text twice raises one change only. Later typing is judged by the new piece, not by the
// whole text: the backspace gives "-25" and "1" gives "-251", without a refusal.
TEST_F(InputFieldTest, TheProgramsOwnTextIsShownAsGivenAndRaisesAChange) {
  InputField& f = *fields[0];
  std::vector<std::string> changes;
  f.OnValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
  // A stored value written back may be anything, a negative coin count included.
  f.SetText("-250");
  f.SetText("-250");
  EXPECT_EQ(f.GetText(), "-250");
  EXPECT_EQ(f.TextComponent->GetText(), "-250");
  Tap(At(0));
  Backspace();
  Type("1");
  EXPECT_EQ(changes, (std::vector<std::string>{"-250", "-25", "-251"}));
  EXPECT_TRUE(refusals.empty());
}

TEST_F(InputFieldTest, ADestroyedFocusedFieldLeavesNoFocusBehind) {
  Tap(At(1));
  ASSERT_TRUE(text().Active());
  // The object goes away while its field is focused. After the frame the text input must hold no
  // focus, typing must do no harm, and another field must be able to take over.
  world.Destroy(&fields[1]->Object());
  RunFrame();
  EXPECT_FALSE(text().Active());
  Type("3");
  Tap(At(0));
  EXPECT_TRUE(fields[0]->IsFocused());
}

// A screen names its handlers for the end of editing in the template, as the cheat screen's
// fields do.
class CheatPanel : public Component, public IHandlerTarget {
  VELMOTH_COMPONENT(CheatPanel)
 public:
  int levelChanged = 0;
  int edits = 0;
  void OnLevelChanged() { ++levelChanged; }
  void OnEdit() { ++edits; }
  // The strings given here are the names that a field's handler settings are matched against, so
  // renaming one breaks every field that uses it.
  void Handlers(HandlerRegistry& r) override {
    r.Add("OnLevelChanged", this, &CheatPanel::OnLevelChanged);
    r.Add("OnEdit", this, &CheatPanel::OnEdit);
  }
};

TEST_F(InputFieldTest, TemplateHandlersRunAtTheEndOfEditingAndOnEveryChange) {
  auto* panel = root->AddComponent<CheatPanel>();
  InputField& f = *fields[0];
  f.OnEndEditHandler = "OnLevelChanged";
  f.OnValueChangedHandler = "OnEdit";
  // The names are plain strings until BindHandlers resolves them, so it has to be called again
  // after a name changes.
  ASSERT_TRUE(f.BindHandlers().Ok());
  Tap(At(0));
  Type("1");
  Type("2");
  // The digit rule refuses "z", so the text does not change and the edit count stays at 2.
  Type("z");
  EXPECT_EQ(panel->edits, 2);
  EXPECT_EQ(panel->levelChanged, 0);
  text().PushSubmit();
  RunFrame();
  EXPECT_EQ(panel->levelChanged, 1);
  f.OnEndEditHandler = "OnNothing";
  Status s = f.BindHandlers();
  ASSERT_FALSE(s.Ok());
  // An unknown name makes the binding fail with an error that quotes the name, so a misspelling in
  // a template can be found.
  EXPECT_NE(s.ErrorMessage().find("OnNothing"), std::string::npos) << s.ErrorMessage();
}

}  // namespace

namespace {

// The cheat screen's fields come from templates, which name the enumerations' members.
TEST_F(InputFieldTest, ATemplateFieldTakesItsSettingsAndEnumerationsByName) {
  // Registration comes first, because the templates below refer to components by their type names.
  RegisterCanvasComponents();
  // "textComponent" refers to the child object called "Text", and the enumeration settings are
  // written as member names.
  auto t = Template::Parse(R"({"name": "Coin", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 120]}, {"type": "UiImage"},
      {"type": "InputField", "textComponent": "Text", "contentType": "IntegerNumber",
       "characterLimit": 4, "transition": "None", "text": "12"}],
    "children": [{"name": "Text", "components": [{"type": "RectTransform"},
      {"type": "Text", "alignment": "MiddleCenter", "verticalOverflow": "Truncate"}]}]})",
                           "Test/Coin");
  ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
  auto made = Instantiator::Instantiate(**t, &root->GetTransform(), &world);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  auto* f = (*made)->GetComponent<InputField>();
  EXPECT_EQ(f->Content, InputField::ContentType::IntegerNumber);
  EXPECT_EQ(f->CharacterLimit, 4);
  EXPECT_EQ(f->Transition, Selectable::TransitionMode::None);
  EXPECT_EQ(f->GetText(), "12");
  auto* label = (*made)->GetTransform().Find("Text")->Object().GetComponent<Text>();
  // The template says nothing about rich text, yet the label of an input field must have it off.
  EXPECT_FALSE(label->RichText) << "typed tags are text";
  EXPECT_EQ(label->Alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(label->Vertical, TextSettings::VerticalOverflow::Truncate);
  EXPECT_EQ(label->GetText(), "12");

  auto bad = Template::Parse(
      R"({"components": [{"type": "InputField", "contentType": "Numbers"}]})", "Test/Bad");
  // A wrong enumeration name still parses; it is found only when the template is instantiated.
  ASSERT_TRUE(bad.Ok()) << bad.ErrorMessage();
  auto failed = Instantiator::Instantiate(**bad, &root->GetTransform(), &world);
  ASSERT_FALSE(failed.Ok());
  EXPECT_NE(failed.ErrorMessage().find("field 'contentType'"), std::string::npos)
      << failed.ErrorMessage();
  EXPECT_NE(failed.ErrorMessage().find("\"Numbers\""), std::string::npos);
  // The error lists the accepted names in this order, so a change to the enumeration's members may
  // need a change here.
  EXPECT_NE(failed.ErrorMessage().find("Standard, Digits, IntegerNumber"), std::string::npos);
}

}  // namespace
