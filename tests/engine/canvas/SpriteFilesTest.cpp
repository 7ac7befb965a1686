/*
 * Checks that looking up a sprite by name loads its picture from disk together with the borders
 * listed in a JSON table. The fixture writes the files to a temporary folder, points the resource
 * root there and installs the file lookup into the sprite catalog. The catalog is reached through
 * static calls, so it is cleared before and after each test.
 */
#include "engine/canvas/SpriteFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"
#include "engine/resources/Resources.h"

namespace {

namespace fs = std::filesystem;

// A small assets folder of its own: two 40×20 pictures and a border table with good and
// bad entries.
class SpriteFilesTest : public testing::Test {
 protected:
  SpriteFilesTest() {
    // The process id keeps test processes running at the same time out of each other's folder.
    root = fs::temp_directory_path() / ("velmoth-sprites-" + std::to_string(::getpid()));
    fs::create_directories(root / "Sprites");
    for (const char* name : {"panel", "wild", "plain"})
      EXPECT_TRUE(engine::Image::Create(40, 20, engine::Color::White())
                      ->SavePng((root / "Sprites" / (std::string(name) + ".png")).string()));
    // Keys are bare picture names, without the folder that lookups include.
    std::ofstream(root / "Sprites/sprites.json") << R"({
      "panel": {"border": {"l": 8, "b": 4, "r": 8, "t": 4}},
      "wild": {"border": {"l": 1e300, "b": -2, "r": 41, "t": 5}}
    })";
    engine::Resources::SetRoot(root);
    engine::SpriteCatalog::Clear();
    engine::SpriteFiles::Install();
  }
  ~SpriteFilesTest() override {
    engine::SpriteCatalog::Clear();
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(SpriteFilesTest, TemplateNamesFindTheirPicturesAndBorders) {
  // The border holds left, bottom, right, top, as the lone 5 for "t" in the last place shows.
  struct Row {
    const char* name;
    const char* sprite;
    engine::Vector4 border;
    const char* warning;  // empty: none
  };
  const Row rows[] = {
      {"stretching panel", "Sprites/panel", {8, 4, 8, 4}, ""},
      {"picture without borders", "Sprites/plain", {0, 0, 0, 0}, ""},
      // Too large for a float, negative, and wider than the picture: each side left at 0.
      {"bad border sides", "Sprites/wild", {0, 0, 0, 5}, "'wild' border 'l'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Opened before the lookup and anew for each row, so a warning found here comes from this row.
    engine::LogCapture log;
    auto sprite = engine::SpriteCatalog::Find(row.sprite);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->Texture, nullptr);
    EXPECT_EQ(sprite->Texture->Width(), 40);
    EXPECT_EQ(sprite->Border, row.border);
    if (*row.warning) {
      EXPECT_TRUE(log.Contains(row.warning));
    }
    // Compares the sprites themselves: a second lookup must return the same one, not an equal
    // copy.
    EXPECT_EQ(engine::SpriteCatalog::Find(row.sprite), sprite) << "kept once found";
  }
}

TEST_F(SpriteFilesTest, AMissingPictureIsLoggedAndGivesNoSprite) {
  engine::LogCapture log;
  EXPECT_EQ(engine::SpriteCatalog::Find("Sprites/missing"), nullptr);
  EXPECT_TRUE(log.Contains("Sprites/missing.png"));
}

}  // namespace
