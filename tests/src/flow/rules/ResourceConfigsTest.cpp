/*
 * Checks how booster and coin records are read from JSON into ResourceConfigs. Parse takes the
 * text together with a file name used in its errors, while Load reads the records that ship with
 * the game. Bad input must give an error that leads to the faulty entry, a repeated ID keeps its
 * first record, and the shipped data must cover each named resource with an icon on disk.
 */
#include "src/flow/rules/ResourceConfigs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

namespace {

using Game::ResourceConfig;
using Game::ResourceConfigs;
using Game::ResourceID;

// Builds one valid entry around the given ID. The extra text goes in just before the closing
// brace, so it has to bring its own leading comma.
std::string Record(const std::string& id, const std::string& extra = "") {
  return R"({"ID":")" + id +
         R"(","Name":"N","Description":"D","Sprite":"s","LevelUnlock":3,"DefaultValue":2,"BasePrice":300)" +
         extra + "}";
}

TEST(ResourceConfigsTest, BadDataIsAnErrorNamingFileAndEntry) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> said;  // every fragment appears in the error
  };
  const std::string ok = Record("Hint");
  // Entries are counted from 0, and the ID joins the position in the error only once it has been
  // read as a known resource. Where several fields are wrong or absent, the expected message names
  // one: the entry with Name 5 also lacks LevelUnlock, but Name is reported. 2147483648 is one
  // more than a 32-bit int can hold.
  const std::vector<Row> rows = {
      {"not JSON", "[{", {"configs.json", "not valid JSON"}},
      {"not an array", ok, {"configs.json", "not a JSON array"}},
      {"entry not an object", "[" + ok + ",7]", {"configs.json: entry 1", "not a JSON object"}},
      {"missing ID", R"([{"Name":"Hint"}])", {"entry 0", "\"ID\" is missing"}},
      {"ID a number", R"([{"ID":1}])", {"entry 0", "\"ID\" is not a resource name"}},
      {"unknown ID", "[" + Record("Magnet") + "]", {"entry 0", "\"Magnet\" names no resource"}},
      {"ID None", "[" + Record("None") + "]", {"entry 0", "\"None\" names no resource"}},
      {"missing field",
       R"([{"ID":"Time","Name":"Time","Description":"","Sprite":"t"}])",
       {"entry 0 (Time)", "\"LevelUnlock\" is missing"}},
      {"name not a string",
       "[" + ok + R"(,{"ID":"Undo","Name":5,"Description":"","Sprite":"u"}])",
       {"entry 1 (Undo)", "\"Name\" is not a string"}},
      {"empty name",
       R"([{"ID":"Undo","Name":"","Description":"","Sprite":"u","LevelUnlock":1,"DefaultValue":0,"BasePrice":1}])",
       {"entry 0 (Undo)", "\"Name\" is empty"}},
      {"negative price",
       R"([{"ID":"Undo","Name":"Undo","Description":"","Sprite":"u","LevelUnlock":1,"DefaultValue":0,"BasePrice":-5}])",
       {"entry 0 (Undo)", "\"BasePrice\" is not a whole number"}},
      {"fractional count",
       R"([{"ID":"Hint","Name":"Hint","Description":"","Sprite":"h","LevelUnlock":1,"DefaultValue":1.5,"BasePrice":5}])",
       {"entry 0 (Hint)", "\"DefaultValue\" is not a whole number"}},
      {"level beyond int",
       R"([{"ID":"Hint","Name":"Hint","Description":"","Sprite":"h","LevelUnlock":2147483648,"DefaultValue":1,"BasePrice":5}])",
       {"entry 0 (Hint)", "\"LevelUnlock\" is not a whole number"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The path only labels the errors here, as the content is passed in as text.
    auto parsed = ResourceConfigs::Parse(row.text, "Data/configs.json");
    ASSERT_FALSE(parsed);
    for (const std::string& fragment : row.said)
      EXPECT_NE(parsed.ErrorMessage().find(fragment), std::string::npos)
          << parsed.ErrorMessage() << " lacks " << fragment;
  }
}

TEST(ResourceConfigsTest, FirstRecordOfAnIdWins) {
  auto parsed = ResourceConfigs::Parse(
      R"([{"ID":"Hint","Name":"First","Description":"a","Sprite":"h","LevelUnlock":3,"DefaultValue":2,"BasePrice":300},
          {"ID":"Time","Name":"Time","Description":"b","Sprite":"t","LevelUnlock":5,"DefaultValue":1,"BasePrice":400},
          {"ID":"Hint","Name":"Second","Description":"c","Sprite":"x","LevelUnlock":9,"DefaultValue":7,"BasePrice":1}])",
      "test");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  // Three entries give two records, because the second Hint is dropped without an error.
  EXPECT_EQ(parsed->Count(), 2u);
  const ResourceConfig* hint = parsed->Find(ResourceID::Hint);
  ASSERT_NE(hint, nullptr);
  // Comparing the whole record shows that no field of the later Hint, such as its level 9 or price
  // 1, was merged into the first.
  EXPECT_EQ(*hint, (ResourceConfig{ResourceID::Hint, "First", "a", "h", 3, 2, 300}));
  EXPECT_EQ(parsed->Find(ResourceID::Undo), nullptr);
}

// The shipped records: every resource has one (resource events name coins too), and
// every icon is a picture that ships.
TEST(ResourceConfigsTest, ShippedRecordsCoverEveryResourceWithShippedIcons) {
  auto configs = ResourceConfigs::Load();
  ASSERT_TRUE(configs) << configs.ErrorMessage();
  auto root = engine::Resources::Root();
  ASSERT_TRUE(root) << root.ErrorMessage();
  for (ResourceID id : {ResourceID::Coin, ResourceID::Hint, ResourceID::Time, ResourceID::Undo}) {
    SCOPED_TRACE(Game::ToString(id));
    const ResourceConfig* record = configs->Find(id);
    ASSERT_NE(record, nullptr);
    // Sprite holds the name without folder or extension, so a record with "h" needs Sprites/h.png
    // under the resource root.
    EXPECT_TRUE(std::filesystem::is_regular_file(*root / "Sprites" / (record->Sprite + ".png")))
        << record->Sprite;
  }
}

}  // namespace
