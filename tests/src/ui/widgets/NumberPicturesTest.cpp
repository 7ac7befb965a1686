#include "src/ui/widgets/NumberPictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/SpriteFiles.h"
#include "engine/canvas/UiImage.h"
#include "engine/resources/Resources.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/ui/widgets/BitmapDigits.h"
#include "src/ui/widgets/BitmapNumberSprite.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "tests/src/ui/UIFixture.h"

namespace {

using Game::NumberPictures;

// The shipped pictures, read from the assets as the game reads them.
class NumberPicturesTest : public ui_test::UIFixture {
 protected:
  NumberPicturesTest() {
    Velmoth::Common::UI::RegisterWidgetComponents();
    const char* env = std::getenv("VELMOTH_ASSETS");
    engine::Resources::SetRoot(env && *env ? std::filesystem::path(env)
                                           : std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    engine::SpriteCatalog::Clear();
    engine::SpriteFiles::Install();
  }
  ~NumberPicturesTest() override { engine::SpriteCatalog::Clear(); }

  // A picture that was read and has pixels.
  static ::testing::AssertionResult Drawn(const std::string& name) {
    auto sprite = engine::SpriteCatalog::Find(name);
    if (!sprite || !sprite->Texture) return ::testing::AssertionFailure() << name << " not found";
    if (sprite->Size().x <= 0 || sprite->Size().y <= 0)
      return ::testing::AssertionFailure() << name << " is empty";
    // Our pictures are drawn on a clear ground: some pixel must be covered.
    const engine::Image& image = *sprite->Texture;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.GetPixel(x, y).a > 0.5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is blank";
  }
};

// Whatever number it is asked to show, a bitmap number writes characters that all have a
// picture (and never a character, such as a minus, that has none).
TEST_F(NumberPicturesTest, EveryCharacterABitmapNumberCanShowHasAPicture) {
  std::set<char> written;
  for (int digitCount : {1, 3, 9}) {
    const int max = Game::BitmapDigits::MaxNumber(digitCount);
    for (int number : {INT_MIN, -1234, -1, 0, 7, 42, 305, 1234567890, max, INT_MAX})
      for (char c : Game::BitmapDigits::Digits(number, max)) written.insert(c);
    for (int number = 0; number <= 99; ++number)
      for (char c : Game::BitmapDigits::Digits(number, max)) written.insert(c);
  }
  EXPECT_EQ(written.size(), 10u);
  for (char c : written) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_TRUE(Drawn(NumberPictures::ForCharacter(c)));
  }
  EXPECT_TRUE(Drawn(NumberPictures::Sign));
  EXPECT_TRUE(Drawn(NumberPictures::Clock));
  EXPECT_EQ(NumberPictures::ForCharacter('-'), "");
}

// Ten different pictures, one per digit, of one height so a row keeps its baseline.
TEST_F(NumberPicturesTest, TheDigitsAreTenDifferentPicturesOfOneHeight) {
  const std::vector<std::string> names = NumberPictures::Digits();
  ASSERT_EQ(names.size(), 10u);
  std::set<std::vector<uint8_t>> pictures;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Drawn(name));
    auto sprite = engine::SpriteCatalog::Find(name);
    EXPECT_EQ(sprite->Size().y, engine::SpriteCatalog::Find(names[0])->Size().y);
    pictures.insert(sprite->Texture->Pixels());
  }
  EXPECT_EQ(pictures.size(), 10u);
}

// A clock number built as a template would build it, with the shipped pictures: every digit
// shown, the sign and the clock have their picture at its natural size.
TEST_F(NumberPicturesTest, ASpriteNumberDrawsWithTheShippedPictures) {
  std::string sprites = "[";
  for (const std::string& name : NumberPictures::Digits())
    sprites += (sprites.size() > 1 ? "," : "") + ("\"" + name + "\"");
  sprites += "]";
  const std::string json = R"({"name": "Timer", "components": [{"type": "RectTransform"},
      {"type": "BitmapNumberSprite", "numberSprites": )" +
                           sprites +
                           R"(, "numberImageSample": "Digits/Digit", "digitCount": 4,
       "signImage": "Digits/Sign", "timeSymbolImage": "Digits/Clock"}],
    "children": [{"name": "Digits", "components": [{"type": "RectTransform"}], "children": [
      {"name": "Digit", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]},
      {"name": "Sign", "components": [{"type": "RectTransform"},
        {"type": "UiImage", "sprite": ")" +
                           std::string(NumberPictures::Sign) + R"("}]},
      {"name": "Clock", "components": [{"type": "RectTransform"},
        {"type": "UiImage", "sprite": ")" +
                           std::string(NumberPictures::Clock) + R"("}]}]}]})";
  auto t = engine::Template::Parse(json, "NumberPicturesTest");
  ASSERT_TRUE(t.Ok()) << t.ErrorMessage();
  auto made = engine::Instantiator::Instantiate(**t, &layers[0]->GetTransform(), &world);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  auto* number = (*made)->GetComponent<Game::BitmapNumberSprite>();
  number->ShowNumber(1234, true);
  RunFrame();
  ASSERT_EQ(number->NumberImages().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    engine::UiImage* digit = number->NumberImages()[i];
    EXPECT_TRUE(digit->Object().ActiveSelf());
    ASSERT_NE(digit->GetSprite(), nullptr);
    EXPECT_EQ(digit->GetSprite(), engine::SpriteCatalog::Find(
                                      NumberPictures::ForCharacter(static_cast<char>('1' + i))));
    EXPECT_EQ(digit->Rect()->Size(), digit->GetSprite()->Size());
  }
  for (const char* path : {"Digits/Sign", "Digits/Clock"}) {
    SCOPED_TRACE(path);
    auto* image = (*made)->GetTransform().Find(path)->Object().GetComponent<engine::UiImage>();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_TRUE(image->Object().ActiveSelf());
  }
}

}  // namespace
