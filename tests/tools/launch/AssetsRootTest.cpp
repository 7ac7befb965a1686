/*
 * Builds small folder trees in the temporary directory and checks which assets folder the two
 * lookups return, an empty path meaning none. A folder named assets counts only when
 * Objects/catalogue.json is in it; the tests write an empty array there, as only the file's
 * presence matters to them. Each test uses a tree of its own name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/launch/AssetsRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetsRootTest, FindsTheNearestAssetsFolderThatHoldsTheCatalogue) {
  fs::path base = fs::temp_directory_path() / "velmoth-assets-root-test";
  // An aborted run can leave its tree behind, and old folders would change the answers.
  fs::remove_all(base);
  // base/assets holds the catalogue; base/build/assets is a build folder of that name.
  fs::create_directories(base / "assets" / "Objects");
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before any lookup runs.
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
  // Now only build/assets remains on the way up, and it has no catalogue, so the lookup must come
  // back empty instead of settling for the name.
  fs::remove_all(base / "assets");
  EXPECT_EQ(Game::FindAssetsAbove(base / "build" / "release" / "app"), fs::path())
      << "no folder holds the catalogue";
  fs::remove_all(base);
}

// An installed game (PREFIX/bin or PREFIX/games) finds the data installed beside it, in
// PREFIX/share/velmoth/assets; an install without it, or without the catalogue, finds none.
TEST(AssetsRootTest, AnInstalledGameFindsTheAssetsInstalledBesideIt) {
  fs::path base = fs::temp_directory_path() / "velmoth-installed-assets-test";
  fs::remove_all(base);
  const fs::path assets = base / "usr" / "share" / "velmoth" / "assets";
  fs::create_directories(assets / "Objects");
  std::ofstream(assets / "Objects" / "catalogue.json") << "[]";
  fs::create_directories(base / "usr" / "bin");
  fs::create_directories(base / "usr" / "games");
  fs::create_directories(base / "opt" / "bin");
  fs::create_directories(base / "empty" / "share" / "velmoth" / "assets");
  fs::create_directories(base / "empty" / "bin");
  struct Row {
    const char* name;
    fs::path exeDir;
    fs::path expected;
  };
  // fs::canonical needs an existing path, so the table follows the folder creation. It also
  // resolves links, which matters where the temporary directory is itself reached through one.
  const Row rows[] = {
      {"PREFIX/bin", base / "usr" / "bin", fs::canonical(assets)},
      {"PREFIX/games", base / "usr" / "games", fs::canonical(assets)},
      {"another prefix without data", base / "opt" / "bin", fs::path()},
      {"a data folder without the catalogue", base / "empty" / "bin", fs::path()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Game::FindInstalledAssets(row.exeDir), row.expected);
  }
  fs::remove_all(base);
}

}  // namespace
