#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/InputField.h"
#include "engine/input/TextInput.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/screens/CheatField.h"
#include "src/screens/CheatNumber.h"
#include "src/screens/CheatUI.h"
#include "tests/src/screens/ScreensFixture.h"

using Game::ResourceID;

namespace {

class ProfileJournal : public Game::IProfileListener {
 public:
  void OnCoinChanged(int newCoin) override { calls.push_back("coin " + std::to_string(newCoin)); }
  void OnBoosterChanged(ResourceID type, int newCount) override {
    calls.push_back(std::string(ToString(type)) + " " + std::to_string(newCount));
  }
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// The cheat screen shown and set up over a profile at level 12 with 300 coins and 2, 4 and
// 6 Hint, Time and Undo boosters, used as a player does: a finger on a field, keys through
// the world's text input (as the window's event pump hands them on), Return.
class CheatInputTest : public screens_test::ScreensFixture {
 protected:
  CheatInputTest() {
    profile->SetCurrentLevel(12);
    profile->SetCoin(300);
    profile->SetCountBooster(ResourceID::Hint, 2);
    profile->SetCountBooster(ResourceID::Time, 4);
    profile->SetCountBooster(ResourceID::Undo, 6);
    screen = manager->ShowUIOnTop<Game::CheatUI>(Game::CheatUI::Name);
    EXPECT_NE(screen, nullptr);
    if (!screen) return;
    screen->Setup();
    RunFrames(30);  // past the show animation: the fields sit where a finger finds them
    profile->RegisterProfileListener(&listener);
  }
  ~CheatInputTest() override { profile->RemoveProfileListener(&listener); }

  std::string BoxPath(const std::string& field) { return "Panel/Fields/" + field + "/Box"; }
  engine::InputField* Input(const std::string& field) {
    engine::SceneObject* o = Find(screen, BoxPath(field));
    auto* input = o ? o->GetComponent<engine::InputField>() : nullptr;
    EXPECT_NE(input, nullptr) << field;
    return input;
  }
  std::string Shown(const std::string& field) { return TextAt(screen, BoxPath(field) + "/Value"); }
  std::string RedLine() { return TextAt(screen, "Panel/Refusal"); }
  int Stored(const std::string& field) {
    if (field == "Level") return profile->CurrentLevel();
    if (field == "Coin") return profile->Coin();
    if (field == "Hint") return profile->GetCountBooster(ResourceID::Hint);
    if (field == "Time") return profile->GetCountBooster(ResourceID::Time);
    return profile->GetCountBooster(ResourceID::Undo);
  }
  void TouchField(const std::string& field) { Tap(screen, BoxPath(field)); }
  // Each key a frame: "\b" is Backspace, "\n" Return, anything else typed text.
  void Keys(const std::vector<std::string>& keys) {
    engine::TextInput& text = world.System<engine::TextInput>();
    for (const std::string& key : keys) {
      if (key == "\b")
        text.PushBackspace();
      else if (key == "\n")
        text.PushSubmit();
      else
        text.PushText(key);
      RunFrame();
    }
  }

  Game::CheatUI* screen = nullptr;
  ProfileJournal listener;
};

// A field takes the number rules (whatever the template said) and shows the stored value.
TEST_F(CheatInputTest, EachFieldIsAnIntegerInputShowingTheStoredValue) {
  for (const char* field : {"Level", "Coin", "Hint", "Time", "Undo"}) {
    SCOPED_TRACE(field);
    engine::InputField* input = Input(field);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->Content, engine::InputField::ContentType::IntegerNumber);
    EXPECT_EQ(input->CharacterLimit, static_cast<int32_t>(Game::CheatNumber::MaxLength));
    EXPECT_EQ(input->GetText(), std::to_string(Stored(field)));
    EXPECT_EQ(Shown(field), std::to_string(Stored(field)));
    EXPECT_FALSE(input->IsFocused());
  }
}

// One field after the other, each edit ended by touching the next field and the last by
// Return: each ends once, is stored, and coins and boosters are told to the listeners.
TEST_F(CheatInputTest, TypingIntoEachFieldAndMovingOnStoresItAndTellsTheListeners) {
  struct Row {
    const char* field;
    std::vector<std::string> keys;
    std::string typed;  // the field's text before the edit ends
    const char* next;   // the field touched to end the edit; null: Return
    int stored;
    std::vector<std::string> broadcast;
  };
  const Row rows[] = {
      {"Level", {"\b", "\b", "4", "5"}, "45", "Coin", 45, {}},
      {"Coin", {"\b", "\b", "\b", "-", "7", "5"}, "-75", "Hint", -75, {"coin -75"}},
      {"Hint", {"\b", "1", "9"}, "19", "Time", 19, {"Hint 19"}},
      {"Time", {"\b", "0"}, "0", "Undo", 0, {"Time 0"}},
      {"Undo", {"3", "\b", "\b", "33"}, "33", nullptr, 33, {"Undo 33"}},
  };
  TouchField(rows[0].field);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    engine::InputField* input = Input(row.field);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->IsFocused());
    Keys(row.keys);
    EXPECT_EQ(input->GetText(), row.typed);
    EXPECT_EQ(Shown(row.field), row.typed + "|") << "the text as typed, with the caret";
    EXPECT_TRUE(listener.calls.empty()) << "nothing is stored while typing";
    if (row.next)
      TouchField(row.next);
    else
      Keys({"\n"});
    EXPECT_FALSE(input->IsFocused());
    EXPECT_EQ(Stored(row.field), row.stored);
    EXPECT_EQ(listener.TakeCalls(), row.broadcast);
    EXPECT_EQ(Shown(row.field), std::to_string(row.stored)) << "no caret once the edit ended";
    EXPECT_EQ(RedLine(), "");
  }
  EXPECT_FALSE(world.System<engine::TextInput>().Active()) << "Return let the keyboard go";
  // The profile holds what was typed.
  EXPECT_EQ(profile->CurrentLevel(), 45);
  EXPECT_EQ(profile->Coin(), -75);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 19);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Time), 0);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Undo), 33);
}

// What the field turns away while typing says why on the red line at once and never enters
// the text; what the screen turns away at Return leaves the profile as it was.
TEST_F(CheatInputTest, InputTurnedAwayShowsWhyOnTheRedLineAndNothingWrongIsStored) {
  struct Row {
    const char* name;
    const char* field;
    std::vector<std::string> keys;
    std::string typed;    // the field's text before Return
    std::string typing;   // the red line before Return
    int stored;           // after Return
    std::string refusal;  // the red line after Return
    std::vector<std::string> broadcast;
  };
  const std::string letter = Game::CheatNumber::NotANumber;
  const std::string tooLong = Game::CheatNumber::TooLong;
  const Row rows[] = {
      {"a letter among digits",
       "Coin",
       {"\b", "\b", "\b", "1", "2", "a", "3"},
       "123",
       letter,
       123,
       "",
       {"coin 123"}},
      {"a paste holding a letter is refused whole",
       "Coin",
       {"\b", "\b", "\b", "4", "5x6"},
       "4",
       letter,
       4,
       "",
       {"coin 4"}},
      {"a minus after a digit", "Hint", {"\b", "5", "-"}, "5", letter, 5, "", {"Hint 5"}},
      {"a non-ASCII digit", "Time", {"\b", "\xd9\xa3"}, "", letter, 4, letter, {}},
      {"a twelfth character",
       "Coin",
       {"\b", "\b", "\b", "-1234567890", "1"},
       "-1234567890",
       tooLong,
       -1234567890,
       "",
       {"coin -1234567890"}},
      {"a backspace then a digit fits again",
       "Undo",
       {"\b", "12345678901", "2", "\b", "\b", "7"},
       "1234567897",
       tooLong,
       1234567897,
       "",
       {"Undo 1234567897"}},
      {"eleven digits past a 32-bit number",
       "Undo",
       {"\b", "99999999999"},
       "99999999999",
       "",
       6,
       Game::CheatNumber::OutOfRange,
       {}},
      {"a minus alone", "Hint", {"\b", "-"}, "-", "", 2, letter, {}},
      {"an empty field", "Coin", {"\b", "\b", "\b"}, "", "", 300, letter, {}},
      {"a level of 0", "Level", {"\b", "\b", "0"}, "0", "", 12, Game::CheatUI::LevelTooLow, {}},
      {"a letter in the level", "Level", {"\b", "b", "\b", "7"}, "7", letter, 7, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int before = Stored(row.field);
    engine::InputField* input = Input(row.field);
    ASSERT_NE(input, nullptr);
    TouchField(row.field);
    ASSERT_TRUE(input->IsFocused());
    Keys(row.keys);
    EXPECT_EQ(input->GetText(), row.typed);
    EXPECT_EQ(RedLine(), row.typing);
    EXPECT_EQ(screen->Refusal(), row.typing);
    EXPECT_EQ(Stored(row.field), before) << "nothing is stored while typing";
    Keys({"\n"});
    EXPECT_FALSE(input->IsFocused());
    EXPECT_EQ(Stored(row.field), row.stored);
    EXPECT_EQ(Shown(row.field), std::to_string(row.stored)) << "the stored value, again";
    EXPECT_EQ(RedLine(), row.refusal);
    EXPECT_EQ(listener.TakeCalls(), row.broadcast);
    // Put the row's field back as the next row expects it.
    if (row.field == std::string("Coin")) profile->SetCoin(300);
    if (row.field == std::string("Hint")) profile->SetCountBooster(ResourceID::Hint, 2);
    if (row.field == std::string("Time")) profile->SetCountBooster(ResourceID::Time, 4);
    if (row.field == std::string("Undo")) profile->SetCountBooster(ResourceID::Undo, 6);
    if (row.field == std::string("Level")) profile->SetCurrentLevel(12);
    screen->Setup();
    listener.calls.clear();
  }
}

// Touching the close button mid-edit ends the edit as any touch off the field does (what
// was typed is stored), then the screen goes and the keyboard with it.
TEST_F(CheatInputTest, TheCloseButtonEndsTheEditThenTheScreenGoes) {
  TouchField("Coin");
  Keys({"\b", "\b", "\b", "8", "1"});
  const engine::ObjectId id = screen->Object().Id();
  Tap(screen, "Panel/BtnClose");
  EXPECT_EQ(profile->Coin(), 81);
  EXPECT_EQ(listener.TakeCalls(), (std::vector<std::string>{"coin 81"}));
  RunSeconds(1);
  EXPECT_FALSE(world.IsAlive(id));
  EXPECT_FALSE(manager->IsUILoaded(Game::CheatUI::Name));
  EXPECT_FALSE(world.System<engine::TextInput>().Active());
  Keys({"5", "\n"});
  EXPECT_EQ(profile->Coin(), 81) << "keys after the screen went reach nothing";
  EXPECT_TRUE(listener.calls.empty());
}

// The screen released with a field still focused and half typed (the flow tearing it down,
// or the world ending): the edit ends on a live screen or not at all, and the keyboard goes.
TEST_F(CheatInputTest, ReleasingTheScreenWithAFieldFocusedEndsTheEditSafely) {
  TouchField("Hint");
  Keys({"\b", "7"});
  const engine::ObjectId id = screen->Object().Id();
  manager->ReleaseUI(screen, true);
  RunFrames(2);
  EXPECT_FALSE(world.IsAlive(id));
  EXPECT_FALSE(world.System<engine::TextInput>().Active());
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 7) << "the edit ended as it stood";
  Keys({"5", "\n"});
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 7);
}

TEST_F(CheatInputTest, AScreenLeftWithAFieldFocusedDiesWithTheWorld) {
  TouchField("Coin");
  Keys({"9"});
  EXPECT_TRUE(Input("Coin")->IsFocused());
  // The fixture ends with the edit open: the profile goes first, then the world.
}

}  // namespace
