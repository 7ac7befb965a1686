#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "src/core/C.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelData.h"
#include "src/levels/authoring/SourceLevelData.h"

namespace {

using Game::LevelData;

const std::filesystem::path kAssets = std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets";

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file << " cannot be read";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped hand-made levels 2 to 80 are what the export makes of the source list: a
// board of the listed length and the listed countdown (computed from the board when the
// list gives a negative time).
TEST(ShippedSourcesTest, HandMadeLevelsFollowTheSourceList) {
  auto shipped = Game::AssetLevelList::LoadFolder(kAssets / "Levels");
  ASSERT_TRUE(shipped.Ok()) << shipped.ErrorMessage();
  ASSERT_EQ(shipped->Count(), 81) << "positions 0 to 80";
  auto sources =
      Game::SourceLevelData::ParseList(ReadText(kAssets / "Data/levels.json"), "Data/levels.json");
  ASSERT_TRUE(sources.Ok()) << sources.ErrorMessage();
  for (int n = 2; n < shipped->Count(); ++n) {
    SCOPED_TRACE(shipped->Name(n));
    auto level = LevelData::FromJson(shipped->Text(n), shipped->Name(n));
    ASSERT_TRUE(level.Ok()) << level.ErrorMessage();
    ASSERT_EQ(sources->count(n), 1u);
    const Game::SourceLevelData& source = sources->at(n);
    EXPECT_EQ(static_cast<int>(level->Board.size()), source.ModelCount);
    const int computed =
        static_cast<int>(level->Board.size()) * Game::C::GameConfig::DefaultTimePerObject * 3;
    EXPECT_EQ(level->Duration, source.Time < 0 ? computed : source.Time);
  }
}

}  // namespace
