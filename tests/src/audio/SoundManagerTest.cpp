/*
 * Exercises the sound manager from saved switches down to mixed samples: which clip plays, at what
 * volume, on which source, and when that source goes back to the pool. Tests start sounds through
 * the manager, advance the world by frames or seconds, then read the active list, the pool count,
 * the stored preferences or the loudest mixed sample. The active list is in start order, which is
 * why many checks pick a source by index. Haptics are checked through a recording device put into
 * the world's haptics system.
 */
#include "src/audio/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "src/ui/widgets/UITapSound.h"
#include "tests/src/audio/SoundFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using audio_test::RumbleCall;
using audio_test::SoundProbe;
using audio_test::Tone;
using Game::AudioConfig;
using Game::SoundManager;

class SoundManagerTest : public testing_support::GameFixture {
 protected:
  SoundManagerTest() : probe(world), manager(probe.MakeManager()) {}

  // Effects and music with long tones, so nothing ends while a test looks.
  void UseLongTones() {
    // The struct replaces the whole set, so effects not assigned here do not get a long tone. The
    // single combo clip serves whatever combo level is asked for.
    SoundManager::Sounds sounds;
    sounds.TapButton = Tone(5, "tap");
    sounds.AddObject = Tone(5, "add");
    sounds.Combos = {Tone(5, "combo0")};
    manager.SetSounds(sounds);
  }
  // Makes a new clip object on each call, so two calls with the same name are still two different
  // clips to the manager.
  void PlayMusic(const std::string& name) {
    manager.Play({AudioConfig::AudioType::BGM, Tone(1, name)});
  }
  // Sources under the manager, the inactive sample included.
  size_t SourceObjects() const { return manager.Object().GetTransform().Children().size(); }

  // Has to stay declared before manager, because members are built in declaration order and
  // manager is made by calling the probe.
  SoundProbe probe;
  SoundManager& manager;
};

using Switch = bool (SoundManager::*)() const;
// Ties a switch's preference key to its getter and setter, so one loop can put the three switches
// through the same checks.
struct SwitchRow {
  const char* name;
  std::string_view key;
  Switch get;
  std::function<void(SoundManager&, bool)> set;
};
const std::vector<SwitchRow>& Switches() {
  static const std::vector<SwitchRow> rows = {
      {"effects", SoundManager::KEY_SFX, &SoundManager::IsSfxOn,
       [](SoundManager& m, bool v) { m.SetSfxOn(v); }},
      {"music", SoundManager::KEY_BGM, &SoundManager::IsBgmOn,
       [](SoundManager& m, bool v) { m.SetBgmOn(v); }},
      {"vibration", SoundManager::KEY_VIBRATE, &SoundManager::IsVibrateOn,
       [](SoundManager& m, bool v) { m.SetVibrateOn(v); }},
  };
  return rows;
}

TEST_F(SoundManagerTest, FreshInstallHasEverySwitchOn) {
  manager.LoadSoundSettings();
  for (const auto& row : Switches()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE((manager.*row.get)());
  }
  EXPECT_EQ(manager.SfxVolume(), 1);
  EXPECT_EQ(manager.BgmVolume(), 1);
  EXPECT_EQ(SoundManager::Instance(), &manager);
}

TEST_F(SoundManagerTest, SavedValuesAboveZeroReadAsOn) {
  // A switch is on when its saved number is above zero: 2 reads as on, while 0 and -1 read as off.
  const std::vector<std::pair<int, bool>> values = {{0, false}, {1, true}, {2, true}, {-1, false}};
  for (const auto& row : Switches()) {
    for (auto [value, on] : values) {
      SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(value));
      prefs->SetInt(row.key, value);
      manager.LoadSoundSettings();
      EXPECT_EQ((manager.*row.get)(), on);
    }
    // Removes the last value written, -1, so that this switch does not stay off in the store while
    // the next row is tested.
    prefs->DeleteKey(row.key);
  }
}

TEST_F(SoundManagerTest, EachSwitchIsSavedAtOnceAndReadByTheNextRun) {
  for (const auto& row : Switches()) {
    SCOPED_TRACE(row.name);
    prefs->DeleteAll();
    ASSERT_TRUE(prefs->Save().Ok());
    manager.LoadSoundSettings();
    row.set(manager, false);
    // Nothing here called Save after the setter, so a store without pending changes means the
    // setter saved by itself.
    EXPECT_FALSE(prefs->HasUnsavedChanges());

    // The next run: a store opened afresh on the same file, a new manager.
    auto reopened = ReopenPrefs();
    // The fallback of -7 differs from the expected 0, so a key missing from the file could not
    // pass for a switch saved as off.
    EXPECT_EQ(reopened->GetInt(row.key, -7), 0);
    // The new manager has to load from the reopened store; with the old instance it would read
    // values still in memory and prove nothing about the file.
    engine::Preferences::SetInstance(reopened.get());
    SoundManager& next = probe.MakeManager();
    next.LoadSoundSettings();
    for (const auto& other : Switches()) {
      SCOPED_TRACE(other.name);
      // Just the switch turned off may read as off. Comparing the name pointers works because both
      // rows come from the same static table.
      EXPECT_EQ((next.*other.get)(), other.name != row.name);
    }
    // The second manager goes before the first store is put back, and the switch is then turned on
    // again so the next row starts with the three of them on.
    world.DestroyImmediate(&next.Object());
    engine::Preferences::SetInstance(prefs.get());
    row.set(manager, true);
  }
}

TEST_F(SoundManagerTest, WritingTheSameValueSavesNothingButStillAppliesTheVolume) {
  UseLongTones();
  manager.PlaySfxTapButton();
  engine::AudioSource* tap = manager.ActiveSources().at(0);
  // A volume the manager would not choose itself, so the later value of 1 shows that the setter
  // applied it again.
  tap->SetVolume(0.3f);
  prefs->SetInt("UNRELATED", 5);  // pending: a save would write it
  manager.SetSfxOn(true);
  EXPECT_TRUE(prefs->HasUnsavedChanges());
  EXPECT_FALSE(prefs->HasKey(SoundManager::KEY_SFX));
  EXPECT_EQ(tap->Volume(), 1);
  // A real change writes the whole store, so the unrelated pending value is saved along with the
  // switch.
  manager.SetSfxOn(false);
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  EXPECT_EQ(prefs->GetInt(SoundManager::KEY_SFX, -1), 0);
}

TEST_F(SoundManagerTest, EffectsSwitchMutesEffectsPlayingAndNewAndRestoresThem) {
  UseLongTones();
  manager.PlaySfxTapButton();
  // The tone swings up to 0.5, so a peak above 0.3 means it is clearly audible at full volume.
  EXPECT_GT(probe.Peak(), 0.3f);
  manager.SetSfxOn(false);
  EXPECT_EQ(probe.Peak(), 0);
  manager.PlaySfxAddedObject();
  // Muting sets the volume to 0 and leaves the sources running, so an effect started while the
  // switch is off still appears here and can be heard once it is turned on.
  EXPECT_EQ(SoundProbe::PlayingClips(manager), (std::vector<std::string>{"tap", "add"}));
  EXPECT_EQ(probe.Peak(), 0);
  manager.SetSfxOn(true);
  for (auto* source : manager.ActiveSources()) EXPECT_EQ(source->Volume(), 1);
  EXPECT_GT(probe.Peak(), 0.3f);
}

TEST_F(SoundManagerTest, EffectsSwitchLeavesMusicAndMusicSwitchLeavesEffects) {
  UseLongTones();
  std::vector<bool> told;
  manager.OnEnableMusic.Subscribe([&](bool on) { told.push_back(on); });
  PlayMusic("music");
  manager.PlaySfxTapButton();
  manager.SetSfxOn(false);
  // The music was started first and so has index 0.
  EXPECT_EQ(manager.ActiveSources().at(0)->Volume(), 1);
  manager.SetSfxOn(true);

  manager.SetBgmOn(false);
  // Unlike effects, which play on unheard, music is gone from the playing list when its switch
  // goes off.
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"tap"});
  EXPECT_EQ(manager.BgmVolume(), 0);
  manager.SetBgmOn(false);  // unchanged, still told
  manager.SetBgmOn(true);
  // Three calls give three notices, the repeated off included.
  EXPECT_EQ(told, (std::vector<bool>{false, false, true}));
  PlayMusic("music 2");
  EXPECT_EQ(manager.ActiveSources().back()->Volume(), 1);
  EXPECT_TRUE(manager.ActiveSources().back()->Loop());
}

TEST_F(SoundManagerTest, MusicPlaysOnceAndNewMusicReplacesTheOld) {
  auto song = Tone(1, "song");
  manager.Play({AudioConfig::AudioType::BGM, song});
  // The same clip object again, so the music already playing is kept and no second source starts.
  manager.Play({AudioConfig::AudioType::BGM, song});
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"song"});
  PlayMusic("other");
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"other"});
  RunSeconds(2);  // music loops past its length
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"other"});
}

TEST_F(SoundManagerTest, PauseResumeAndStopActOnTheirKindOnly) {
  UseLongTones();
  PlayMusic("music");
  manager.PlaySfxTapButton();
  manager.PauseBGMs();
  // Pausing mutes the music and keeps its source, so index 0 is still the music and index 1 the
  // tap.
  EXPECT_EQ(manager.ActiveSources()[0]->Volume(), 0);
  EXPECT_EQ(manager.ActiveSources()[1]->Volume(), 1);
  manager.ResumeBGMs();
  EXPECT_EQ(manager.ActiveSources()[0]->Volume(), 1);
  manager.StopSFXs();
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"music"});
  manager.PlaySfxTapButton();
  manager.StopBGMs();
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"tap"});
}

TEST_F(SoundManagerTest, EachEffectPlaysItsShippedClipOnceAndGivesTheSourceBack) {
  struct Row {
    const char* name;
    std::function<void(SoundManager&)> play;
    const char* clip;
  };
  const std::vector<Row> rows = {
      {"tap", [](SoundManager& m) { m.PlaySfxTapButton(); }, "Sounds/tap.wav"},
      {"added", [](SoundManager& m) { m.PlaySfxAddedObject(); }, "Sounds/object_added.wav"},
      {"thrown", [](SoundManager& m) { m.PlaySfxThrowObject(); }, "Sounds/object_thrown.wav"},
      {"combo", [](SoundManager& m) { m.PlaySfxCombo(0); }, "Sounds/combo_1.wav"},
      {"level complete", [](SoundManager& m) { m.PlaySfxLevelComplete(); },
       "Sounds/level_complete.wav"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.play(manager);
    ASSERT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{row.clip});
    engine::AudioSource* source = manager.ActiveSources()[0];
    EXPECT_FALSE(source->Loop());
    EXPECT_EQ(source->Volume(), 1);
    EXPECT_TRUE(source->Object().ActiveSelf());
    // A source is held for about a tenth of a second beyond its sound; the extra 0.15 s covers
    // that and leaves room for whole frames.
    RunSeconds(static_cast<float>(source->Clip()->LengthSeconds()) + 0.15f);
    EXPECT_TRUE(manager.ActiveSources().empty());
    EXPECT_EQ(manager.PooledSourceCount(), 1u);
    EXPECT_FALSE(source->Object().ActiveSelf());
  }
  EXPECT_EQ(SourceObjects(), 2u);  // the sample and the one source every effect reused
}

TEST_F(SoundManagerTest, ComboLevelPicksItsClipAndTheLastBeyondTheEnd) {
  // The index counts from 0 and the file names from 1, so 3 plays combo_4. Values outside the
  // range are clamped: -1 gives the first clip and 99 the last.
  const std::vector<std::pair<int, const char*>> rows = {
      {-1, "Sounds/combo_1.wav"}, {0, "Sounds/combo_1.wav"}, {1, "Sounds/combo_2.wav"},
      {3, "Sounds/combo_4.wav"},  {4, "Sounds/combo_5.wav"}, {5, "Sounds/combo_5.wav"},
      {99, "Sounds/combo_5.wav"},
  };
  for (auto [index, clip] : rows) {
    SCOPED_TRACE(index);
    manager.StopSFXs();
    manager.PlaySfxCombo(index);
    EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{clip});
  }
  manager.SetSounds({});
  manager.StopSFXs();
  manager.PlaySfxCombo(2);  // no combo sounds: nothing
  EXPECT_TRUE(SoundProbe::PlayingClips(manager).empty());
}

TEST_F(SoundManagerTest, OverlappingSoundsEachHaveASourceAndReuseThePool) {
  manager.PlaySfxTapButton();
  manager.PlaySfxTapButton();
  manager.PlaySfxAddedObject();
  auto sources = manager.ActiveSources();
  ASSERT_EQ(sources.size(), 3u);
  // A set drops duplicates, so a size of 3 proves that no two sounds share a source.
  EXPECT_EQ(std::set<engine::AudioSource*>(sources.begin(), sources.end()).size(), 3u);
  EXPECT_EQ(
      SoundProbe::PlayingClips(manager),
      (std::vector<std::string>{"Sounds/tap.wav", "Sounds/tap.wav", "Sounds/object_added.wav"}));
  RunSeconds(0.5f);
  EXPECT_EQ(manager.PooledSourceCount(), 3u);
  manager.PlaySfxThrowObject();
  manager.PlaySfxThrowObject();
  // Three sources were waiting and two throws took one each, which leaves one.
  EXPECT_EQ(manager.PooledSourceCount(), 1u);
  EXPECT_EQ(SourceObjects(), 4u);  // sample + three, none made anew
}

TEST_F(SoundManagerTest, ABurstBeyondThePoolCutsTheOldestEffectsAndSparesTheMusic) {
  const size_t extra = 3;
  PlayMusic("music");
  // With the music this asks for three sources more than MaxSources, so the three oldest effects,
  // fx0 to fx2, have to give way.
  for (size_t i = 0; i < SoundManager::MaxSources - 1 + extra; ++i)
    manager.Play({AudioConfig::AudioType::SFX, Tone(5, "fx" + std::to_string(i))});
  std::vector<std::string> expected = {"music"};
  for (size_t i = extra; i < SoundManager::MaxSources - 1 + extra; ++i)
    expected.push_back("fx" + std::to_string(i));
  EXPECT_EQ(SoundProbe::PlayingClips(manager), expected);
  // The limit counts playing sources; the extra child is the inactive sample.
  EXPECT_EQ(SourceObjects(), SoundManager::MaxSources + 1);
  // Longer than the 5 s effects, so they end and go to the pool while the looping music keeps its
  // source.
  RunSeconds(6);
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"music"});
  EXPECT_EQ(manager.PooledSourceCount(), SoundManager::MaxSources - 1);
}

TEST_F(SoundManagerTest, ASoundKeepsItsSourceForATenthOfARealSecondWhilePaused) {
  world.GetTime().TimeScale = 0;  // the pause menu
  // A sound without a clip still takes a source, which leaves the holding time as the one thing
  // that decides when it is returned.
  manager.Play({AudioConfig::AudioType::SFX, nullptr});
  ASSERT_EQ(manager.ActiveSources().size(), 1u);
  EXPECT_FALSE(manager.ActiveSources()[0]->IsPlaying());
  RunFrames(5);  // 0.083 s
  EXPECT_EQ(manager.ActiveSources().size(), 1u);
  // Eight frames in all make about 0.133 s, past the tenth of a second. Game time stands still
  // here, so the wait must run on real time.
  RunFrames(3);
  EXPECT_TRUE(manager.ActiveSources().empty());
  manager.PlaySfxTapButton();
  RunSeconds(0.3f);
  EXPECT_TRUE(manager.ActiveSources().empty());
  EXPECT_EQ(manager.PooledSourceCount(), 1u);
}

// A source taken away from under the manager (its object destroyed by a scene change) is
// dropped from the playing list, never touched again, and the next sound gets a new one.
TEST_F(SoundManagerTest, ASourceDestroyedWhilePlayingIsForgotten) {
  UseLongTones();
  manager.PlaySfxTapButton();
  manager.PlaySfxAddedObject();
  // Index 0 is the tap, started first; the added-object sound must go on undisturbed.
  world.DestroyImmediate(&manager.ActiveSources()[0]->Object());
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"add"});
  RunFrames(10);
  manager.StopSFXs();
  RunFrames(2);
  // Just the surviving source comes back to the pool. The two taps that follow therefore need that
  // one and a newly made one.
  EXPECT_EQ(manager.PooledSourceCount(), 1u);
  manager.PlaySfxTapButton();
  manager.PlaySfxTapButton();
  EXPECT_EQ(SoundProbe::PlayingClips(manager), (std::vector<std::string>{"tap", "tap"}));
}

TEST_F(SoundManagerTest, VibrationFollowsItsSwitch) {
  std::vector<RumbleCall> rumbles;
  ASSERT_TRUE(world.System<engine::HapticsSystem>().UseDevice(
      std::make_unique<audio_test::RecordingHaptics>(rumbles)));
  manager.PlayVibrate();
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(rumbles[0].Milliseconds, 10);
  // 30 / 255 is about 0.118, with strength on a scale from 0 to 1.
  EXPECT_NEAR(rumbles[0].Strength, 30.0f / 255, 1e-6);
  manager.SetVibrateOn(false);
  manager.PlayVibrate();
  EXPECT_EQ(rumbles.size(), 1u);

  engine::LogCapture log;
  manager.TestVibration();  // the test button ignores the switch
  EXPECT_TRUE(log.Contains("Play Vibrate"));
  ASSERT_EQ(rumbles.size(), 2u);
  EXPECT_EQ(rumbles[1].Milliseconds, engine::HapticsSystem::GenericMilliseconds);
}

TEST_F(SoundManagerTest, VibrationWithoutADeviceIsSaidOnce) {
  engine::LogCapture log;
  // No device was installed in this test, so each call finds none, yet four calls leave a single
  // log line.
  for (int i = 0; i < 4; ++i) manager.PlayVibrate();
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("no vibration device"));
}

TEST_F(SoundManagerTest, WidgetTapPlaysThroughTheManagerWhileItLives) {
  Game::UITapSound::Play();
  EXPECT_EQ(SoundProbe::PlayingClips(manager), std::vector<std::string>{"Sounds/tap.wav"});
  // Destroying the manager's object must also clear the instance, since the widget's tap sound
  // looks for a manager again on its next call.
  world.DestroyImmediate(&manager.Object());
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  Game::UITapSound::Play();  // no manager: silent, and nothing dangles
}

}  // namespace
