/*
 * Checks that each resource's name, capitalised name and saved key agree, and that a name leads
 * back to its resource.
 */
#include "src/core/ResourceID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Game::ResourceID;

// Saved keys per resource end with its name in capitals; data files name it as written.
TEST(ResourceIDTest, NamesAndKeys) {
  struct Row {
    ResourceID id;
    const char* name;
    const char* upper;
  };
  for (Row row : {Row{ResourceID::Coin, "Coin", "COIN"}, Row{ResourceID::Hint, "Hint", "HINT"},
                  Row{ResourceID::Time, "Time", "TIME"}, Row{ResourceID::Undo, "Undo", "UNDO"}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Game::ToString(row.id), row.name);
    EXPECT_EQ(Game::ToUpperName(row.id), row.upper);
    EXPECT_EQ(Game::ResourceKey("COUNT_BOOSTER_", row.id),
              std::string("COUNT_BOOSTER_") + row.upper);
    EXPECT_EQ(Game::ResourceIDFromName(row.name), row.id);
  }
  // A number outside the enumeration falls back to the capitalised name of None.
  EXPECT_EQ(Game::ToUpperName(static_cast<ResourceID>(42)), "NONE");
  // Matching is exact: a different case, an empty name or a trailing space gives None.
  for (const char* other : {"None", "hint", "HINT", "", "Hint "})
    EXPECT_EQ(Game::ResourceIDFromName(other), ResourceID::None) << other;
  // Compiles only while the lookup can run at compile time.
  static_assert(Game::ResourceIDFromName("Undo") == ResourceID::Undo);
}

}  // namespace
