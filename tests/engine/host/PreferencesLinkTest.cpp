/*
 * Checks that pausing or quitting the world writes changed preferences to disk, and that this
 * stops once the link is destroyed. The tests change the in-memory store, drive the world, then
 * read the file through a second Preferences object. The last test covers the temporary store that
 * the game fixture provides.
 */
#include "engine/host/PreferencesLink.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/prefs/Preferences.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/GameFixture.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Preferences;

class PreferencesLinkTest : public testing_support::WorldFixture {
 protected:
  std::filesystem::path File() const { return _folder.Path() / "prefs.sqlite"; }
  // What a fresh process would read from the file.
  int32_t SavedCoins() const { return Preferences(File()).GetInt("COINS", -1); }
  prefstest::TempFolder _folder;
};

TEST_F(PreferencesLinkTest, GoingToTheBackgroundOrQuittingSavesAndResumingDoesNot) {
  Preferences prefs(File());
  engine::PreferencesLink link(world, prefs);

  prefs.SetInt("COINS", 10);
  // Resuming must not write, so the file still lacks the key and SavedCoins falls back to -1.
  world.SetApplicationPaused(false);
  EXPECT_EQ(SavedCoins(), -1);
  world.SetApplicationPaused(true);
  EXPECT_EQ(SavedCoins(), 10);

  prefs.SetInt("COINS", 20);
  world.Quit();
  EXPECT_EQ(SavedCoins(), 20);
}

TEST_F(PreferencesLinkTest, ADestroyedLinkNoLongerSaves) {
  Preferences prefs(File());
  { engine::PreferencesLink link(world, prefs); }
  // The link's scope has closed, so this value stays in memory and the pause below writes nothing.
  prefs.SetInt("COINS", 5);
  world.SetApplicationPaused(true);
  EXPECT_EQ(SavedCoins(), -1);
}

}  // namespace

namespace {

class GameFixtureTest : public testing_support::GameFixture {};

TEST_F(GameFixtureTest, GameCodeFindsATemporaryStoreThatOutlivesNoTest) {
  ASSERT_EQ(engine::Preferences::Instance(), prefs.get());
  EXPECT_TRUE(prefs->IsPersistent());
  EXPECT_FALSE(prefs->HasKey("CURRENT_LEVEL"));  // nothing from an earlier run or test
  prefs->SetInt("CURRENT_LEVEL", 3);
  ASSERT_TRUE(prefs->Save().Ok());
  EXPECT_EQ(ReopenPrefs()->GetInt("CURRENT_LEVEL"), 3);
  EXPECT_EQ(folder.parent_path(), std::filesystem::temp_directory_path());
}

}  // namespace
