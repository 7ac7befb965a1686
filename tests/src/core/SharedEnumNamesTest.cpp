/*
 * Checks that the enumerations shared across the game load from templates by name. Entry has one
 * field of each; the fixture's Load wraps a piece of JSON into a template, parses it, instantiates
 * it in the test world and returns the Entry or the error. One test compares the loaded members
 * with a table and with the names that ToString writes, the other reads the error for an unknown
 * name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/core/BunbleType.h"
#include "src/core/GameMode.h"
#include "src/core/PurchaseType.h"
#include "src/core/ResourceID.h"
#include "src/core/TypeLose.h"
#include "tests/support/WorldFixture.h"

namespace shared_enum_test {

// One field of each shared enumeration, as templates and tables name them.
class Entry : public engine::Component {
  VELMOTH_COMPONENT(Entry)
 public:
  // The initial values matter to the tests: a field that the template does not name keeps them,
  // and the table rows rely on that.
  Game::ResourceID Resource = Game::ResourceID::None;
  Game::PurchaseType Purchase = Game::PurchaseType::Free;
  Game::BunbleType Bundle = Game::BunbleType::Normal;
  Game::GameMode Mode = Game::GameMode::Classic;
  Game::TypeLose Lose = Game::TypeLose::FullHolder;
  // The strings are the keys used in the templates, and an error message quotes the key as well.
  void Fields(engine::FieldVisitor& v) override {
    v.Enum("resource", Resource);
    v.Enum("purchase", Purchase);
    v.Enum("bundle", Bundle);
    v.Enum("mode", Mode);
    v.Enum("lose", Lose);
  }
};

}  // namespace shared_enum_test

namespace {

using shared_enum_test::Entry;

class SharedEnumNamesTest : public testing_support::WorldFixture {
 protected:
  // Registered before any Load, because the templates refer to the component by the type name
  // "Entry".
  SharedEnumNamesTest() { engine::ComponentRegistry::Instance().Register<Entry>(); }
  // `fields` is raw JSON placed after the type and a comma, so it must hold at least one pair or
  // the text does not parse. A failure in parsing or in instantiating comes back as a failed
  // Result with its message, so a test can check either in the same way.
  engine::Result<Entry*> Load(const std::string& fields) {
    auto t = engine::Template::Parse(R"({"components": [{"type": "Entry", )" + fields + "}]}",
                                     "Test/Entry");
    if (!t.Ok()) return engine::Result<Entry*>::Fail(t.ErrorMessage());
    auto o = engine::Instantiator::Instantiate(**t, nullptr, &world);
    if (!o.Ok()) return engine::Result<Entry*>::Fail(o.ErrorMessage());
    return (*o)->GetComponent<Entry>();
  }
};

// Each name stands for its member's number, the gaps and the negative member included.
TEST_F(SharedEnumNamesTest, EveryMemberLoadsByItsName) {
  struct Row {
    const char* fields;
    Game::ResourceID resource;
    Game::PurchaseType purchase;
    Game::BunbleType bundle;
    Game::GameMode mode;
    Game::TypeLose lose;
  };
  using R = Game::ResourceID;
  using P = Game::PurchaseType;
  using B = Game::BunbleType;
  using M = Game::GameMode;
  using L = Game::TypeLose;
  // Rows that leave out a key expect the default of Entry, as the Hint row does with Classic and
  // FullHolder. The last row gives the bundle as the number 3 and expects Offer, so a number is
  // accepted in place of a name.
  const Row rows[] = {
      {R"("resource": "None", "purchase": "Free", "bundle": "Normal", "mode": "Classic",
          "lose": "FullHolder")",
       R::None, P::Free, B::Normal, M::Classic, L::FullHolder},
      {R"("resource": "Coin", "purchase": "Coin", "bundle": "Bundle", "mode": "SevenSlot",
          "lose": "TimerUp")",
       R::Coin, P::Coin, B::Bundle, M::SevenSlot, L::TimerUp},
      {R"("resource": "Hint", "purchase": "Ads", "bundle": "Offer")", R::Hint, P::Ads, B::Offer,
       M::Classic, L::FullHolder},
      {R"("resource": "Time", "purchase": "USD")", R::Time, P::USD, B::Normal, M::Classic,
       L::FullHolder},
      {R"("resource": "Undo", "bundle": 3)", R::Undo, P::Free, B::Offer, M::Classic, L::FullHolder},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fields);
    auto entry = Load(row.fields);
    // Must be fatal, because the lines below dereference the result.
    ASSERT_TRUE(entry.Ok()) << entry.ErrorMessage();
    EXPECT_EQ((*entry)->Resource, row.resource);
    EXPECT_EQ((*entry)->Purchase, row.purchase);
    EXPECT_EQ((*entry)->Bundle, row.bundle);
    EXPECT_EQ((*entry)->Mode, row.mode);
    EXPECT_EQ((*entry)->Lose, row.lose);
  }
  // The names agree with the names the rest of the game writes.
  for (Game::ResourceID id : {R::Coin, R::Hint, R::Time, R::Undo})
    EXPECT_EQ(engine::EnumValueOf(EnumNames(id), Game::ToString(id)), static_cast<int32_t>(id));
  // Goes from member to written name to number and back to the member. Renaming a member in only
  // one of the two places, the template names or ToString, breaks the round trip.
  for (Game::TypeLose lose : {L::FullHolder, L::TimerUp})
    EXPECT_EQ(engine::EnumValueOf(EnumNames(lose), Game::ToString(lose)),
              static_cast<int32_t>(lose));
}

// The message has to name the field, quote the refused value and list the names allowed, so that
// whoever edits a template can correct it from the message alone.
TEST_F(SharedEnumNamesTest, ANameOfNoMemberIsRefusedWithTheFieldAndTheValue) {
  auto entry = Load(R"("bundle": "Pack")");
  // Checked first because the message is only meaningful on a failed result.
  ASSERT_FALSE(entry.Ok());
  EXPECT_NE(entry.ErrorMessage().find("field 'bundle'"), std::string::npos) << entry.ErrorMessage();
  EXPECT_NE(entry.ErrorMessage().find("\"Pack\""), std::string::npos) << entry.ErrorMessage();
  EXPECT_NE(entry.ErrorMessage().find("Normal, Bundle, Offer"), std::string::npos);
}

}  // namespace
