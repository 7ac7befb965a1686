/*
 * Checks how a window's size and place are read from text, written back, checked against the
 * attached displays, and kept in a file. Parsing and validation are driven by tables of rows, each
 * run under its own trace name, so a failure says which row broke. The text checks need no disk;
 * the file checks each work in a temporary folder of their own. A place is optional throughout,
 * but x and y come as a pair, and a refused text or file reads as an empty optional.
 */
#include "engine/platform/WindowPlacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::DesktopRect;
using engine::WindowPlacement;

// Leaving out x and y gives a placement with a size and no place, which is how the tables below
// write a centred window.
WindowPlacement Placed(int w, int h, std::optional<int> x = {}, std::optional<int> y = {}) {
  WindowPlacement p;
  p.Width = w;
  p.Height = h;
  p.X = x;
  p.Y = y;
  return p;
}

// Has no place, so a row expecting it also demands that a rejected saved place is dropped, not
// carried over to the default size.
const WindowPlacement kDefault = Placed(540, 960);

TEST(WindowPlacementTest, TextThatIsNotAPlacementReadsAsNothing) {
  struct Row {
    const char* name;
    std::string text;
    std::optional<WindowPlacement> read;
  };
  // One bad line refuses the whole text, even when the other lines are good. 99999999999 is beyond
  // the 2147483647 that a 32-bit int holds. The binary row passes its length, 3 raw bytes plus the
  // 7 of "width=1", because a string built from the bare literal would stop at the leading zero
  // byte and merely repeat the empty row.
  const Row rows[] = {
      {"size and place", "width=600\nheight=1000\nx=40\ny=30\n", Placed(600, 1000, 40, 30)},
      {"size only", "height=1000\nwidth=600\n", Placed(600, 1000)},
      {"Windows line ends and blank lines", "width=600\r\n\r\nheight=1000\r\n", Placed(600, 1000)},
      {"a place left of and above the origin", "width=600\nheight=900\nx=-1900\ny=-20\n",
       Placed(600, 900, -1900, -20)},
      {"empty", "", std::nullopt},
      {"no height", "width=600\n", std::nullopt},
      {"x without y", "width=600\nheight=900\nx=3\n", std::nullopt},
      {"a fraction", "width=600.5\nheight=900\n", std::nullopt},
      {"a word", "width=wide\nheight=900\n", std::nullopt},
      {"trailing text", "width=600px\nheight=900\n", std::nullopt},
      {"past the int range", "width=99999999999\nheight=900\n", std::nullopt},
      {"no value", "width=\nheight=900\n", std::nullopt},
      {"a line without =", "width 600\nheight=900\n", std::nullopt},
      {"an unknown key", "width=600\nheight=900\nscale=2\n", std::nullopt},
      {"a repeated key", "width=600\nwidth=700\nheight=900\n", std::nullopt},
      {"binary junk", std::string("\x00\xff\x13width=1", 10), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WindowPlacement::Parse(row.text), row.read);
  }
}

TEST(WindowPlacementTest, WhatIsWrittenReadsBack) {
  // The placements without a place matter here too: they must come back with X and Y still unset,
  // not as 0.
  for (const WindowPlacement& p :
       {Placed(600, 1000, 40, 30), Placed(300, 500), kDefault, Placed(800, 900, -1900, -40)}) {
    EXPECT_EQ(WindowPlacement::Parse(p.Serialize()), p) << p.Serialize();
  }
}

// A saved size or place that the displays now attached cannot show opens the default window,
// centred; one they can show is kept.
TEST(WindowPlacementTest, ABadOrOffScreenPlacementFallsBackToTheDefault) {
  // A rectangle is left, top, width, height, so this one covers x 0 to 1919 and y 0 to 1039.
  const std::vector<DesktopRect> laptop = {{0, 0, 1920, 1040}};
  // A second monitor to the left of the first, and one above it.
  const std::vector<DesktopRect> twoScreens = {{0, 0, 1920, 1040}, {-1280, 0, 1280, 984}};
  struct Row {
    const char* name;
    std::optional<WindowPlacement> saved;
    std::vector<DesktopRect> displays;
    WindowPlacement opens;
  };
  // What counts is how much of the top edge can be reached. On the 1920-wide screen, x=1800 leaves
  // 120 columns showing and is kept, while x=1880 leaves 40 and is refused. At y=-200 with height
  // 900, 700 rows still show, yet the top edge does not. Near the int range, 2147483000 + 900
  // passes 2147483647, so the bottom edge cannot be worked out in a 32-bit int.
  const Row rows[] = {
      {"nothing saved", std::nullopt, laptop, kDefault},
      {"a size that fits, centred", Placed(600, 1000), laptop, Placed(600, 1000)},
      {"a size and place on screen", Placed(600, 1000, 100, 20), laptop,
       Placed(600, 1000, 100, 20)},
      {"partly off the right edge, its title bar still reachable", Placed(600, 900, 1800, 100),
       laptop, Placed(600, 900, 1800, 100)},
      {"on the second monitor", Placed(600, 900, -1000, 50), twoScreens,
       Placed(600, 900, -1000, 50)},
      {"on a monitor since unplugged", Placed(600, 900, -1000, 50), laptop, kDefault},
      {"far off to the right", Placed(600, 900, 5000, 100), laptop, kDefault},
      {"only a sliver of its top edge shows", Placed(600, 900, 1880, 100), laptop, kDefault},
      {"its top edge above the screen", Placed(600, 900, 100, -200), laptop, kDefault},
      {"its top edge below the screen", Placed(600, 900, 100, 1040), laptop, kDefault},
      {"zero size", Placed(0, 0), laptop, kDefault},
      {"negative size", Placed(-540, 960), laptop, kDefault},
      {"too small to play", Placed(120, 960), laptop, kDefault},
      {"taller than any display", Placed(540, 4000), laptop, kDefault},
      {"a place near the int range", Placed(600, 900, 2147483000, 2147483000), laptop, kDefault},
      {"a huge size with no display known", Placed(100000, 100000), {}, kDefault},
      {"no display known: the size is kept, the place dropped",
       Placed(600, 900, 10, 10),
       {},
       Placed(600, 900)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WindowPlacement::Validated(row.saved, row.displays), row.opens);
  }
}

class WindowPlacementFileTest : public ::testing::Test {
 protected:
  WindowPlacementFileTest() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and it holds the real folder name only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-placement-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
  }
  ~WindowPlacementFileTest() override {
    // The overload taking an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the whole test run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
};

TEST_F(WindowPlacementFileTest, SavesIntoAFolderItMakesAndReadsBack) {
  // The inner folder does not exist yet, so the first save has to create it.
  const std::filesystem::path file = folder / "velmoth" / "window.txt";
  EXPECT_EQ(WindowPlacement::Load(file), std::nullopt) << "no file yet";
  ASSERT_TRUE(Placed(610, 990, 12, 34).Save(file).Ok());
  EXPECT_EQ(WindowPlacement::Load(file), Placed(610, 990, 12, 34));
  // This text is shorter and has no place, so anything left from the first save would show up in
  // the next load.
  ASSERT_TRUE(Placed(700, 800).Save(file).Ok());
  EXPECT_EQ(WindowPlacement::Load(file), Placed(700, 800)) << "a second save replaces the first";
  EXPECT_FALSE(std::filesystem::exists(folder / "velmoth" / "window.txt.tmp"));
}

TEST_F(WindowPlacementFileTest, ADamagedOrHugeFileReadsAsNothing) {
  const std::filesystem::path file = folder / "window.txt";
  // The unnamed stream closes at the end of the statement, so the text is on disk before Load
  // opens it.
  std::ofstream(file) << "width=600\nheig";
  EXPECT_EQ(WindowPlacement::Load(file), std::nullopt);
  // Blank lines are accepted by the parser, so it is the length of this file, not its content,
  // that must make it read as nothing.
  std::ofstream(file) << "width=600\nheight=900\n" << std::string(10000, '\n');
  EXPECT_EQ(WindowPlacement::Load(file), std::nullopt);
  // The file has to go first, since a folder cannot be created under a name that a regular file
  // holds.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  EXPECT_EQ(WindowPlacement::Load(file), std::nullopt) << "a folder of that name";
}

TEST_F(WindowPlacementFileTest, ASaveThatCannotBeWrittenSaysSo) {
  // A regular file in the parent's position makes the save fail whatever the user's rights, where
  // a read-only folder would not stop root.
  const std::filesystem::path blocker = folder / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  const engine::Status saved = Placed(600, 900).Save(blocker / "window.txt");
  EXPECT_FALSE(saved.Ok());
  EXPECT_FALSE(saved.ErrorMessage().empty());
}

}  // namespace
