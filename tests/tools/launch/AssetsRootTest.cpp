#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/launch/AssetsRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetsRootTest, FindsTheNearestAssetsFolderThatHoldsTheCatalogue) {
  fs::path base = fs::temp_directory_path() / "velmoth-assets-root-test";
  fs::remove_all(base);
  // base/assets holds the catalogue; base/build/assets is a build folder of that name.
  fs::create_directories(base / "assets" / "Objects");
  std::ofstream(base / "assets" / "Objects" / "catalogue.json") << "[]";
  fs::create_directories(base / "build" / "assets" / "src");
  fs::create_directories(base / "build" / "release" / "app");
  fs::create_directories(base / "elsewhere");

  struct Row {
    const char* name;
    fs::path start;
    fs::path expected;
  };
  const Row rows[] = {
      {"from the executable's folder, past a build folder named assets",
       base / "build" / "release" / "app", base / "assets"},
      {"from the folder that holds it", base, base / "assets"},
      {"from a sibling folder", base / "elsewhere", base / "assets"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Game::FindAssetsAbove(row.start), row.expected);
  }
  fs::remove_all(base / "assets");
  EXPECT_EQ(Game::FindAssetsAbove(base / "build" / "release" / "app"), fs::path())
      << "no folder holds the catalogue";
  fs::remove_all(base);
}

}  // namespace
