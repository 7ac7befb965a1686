/*
 * Checks the remote switch for the time challenge mode: it is registered with the host as off,
 * read again when the host reports an update, and kept unchanged in between. A fake service stands
 * under both the host and the settings, and tests put fetched values into it at will. Calling
 * ShouldApplyFetchedConfigs on the host is what makes it report, so a new value shows only after
 * that call.
 */
#include "src/flow/remote/GameRemoteSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "src/services/IRemoteConfigService.h"
#include "tests/src/services/VelmothAppFixture.h"

namespace {

// A remote configuration service holding fetched booleans by key; a key without one reads
// as its registered default, as the real service does.
class FetchedBooleans : public Velmoth::GameOps::IRemoteConfigService {
 public:
  void SetDefaultsAsync(const Velmoth::GameOps::RemoteConfigDefaults& defaults,
                        std::function<void()> done) override {
    Defaults = defaults;
    // The callbacks run before these methods return, so tests need no waiting for the service.
    done();
  }
  void FetchAsync(uint64_t, std::function<void()> done) override { done(); }
  void ActivateAsync(std::function<void(bool)> done) override { done(false); }
  sdk::ConfigInfo Info() const override { return {}; }
  bool GetBoolean(std::string_view key) const override {
    // A fetched value wins over the default. A key with neither, or with a default of another
    // type, reads as false.
    if (auto found = Fetched.find(std::string(key)); found != Fetched.end()) return found->second;
    auto preset = Defaults.find(std::string(key));
    return preset != Defaults.end() && std::holds_alternative<bool>(preset->second) &&
           std::get<bool>(preset->second);
  }
  int64_t GetLong(std::string_view) const override { return 0; }
  std::string GetString(std::string_view) const override { return ""; }

  Velmoth::GameOps::RemoteConfigDefaults Defaults;
  std::map<std::string, bool> Fetched;
};

class GameRemoteSettingsTest : public services_test::VelmothAppFixture {
 protected:
  Velmoth::GameOps::VelmothApp* MakeHost() {
    auto setup = MakeSetup();
    // The host gets the same service object that most tests hand to the settings, so one entry in
    // Fetched is seen by both.
    setup.RemoteConfigs = &remote;
    return Make(std::move(setup));
  }

  FetchedBooleans remote;
};

TEST_F(GameRemoteSettingsTest, RegistersTheSwitchOffWithTheHost) {
  auto* host = MakeHost();
  Game::GameRemoteSettings settings(*host, &remote);
  const auto& defaults = host->DefaultRemoteConfigs();
  auto entry = defaults.find("active_time_challenge_mode");
  // Fatal, because the lines below dereference the entry.
  ASSERT_NE(entry, defaults.end());
  ASSERT_TRUE(std::holds_alternative<bool>(entry->second));
  EXPECT_FALSE(std::get<bool>(entry->second));
}

TEST_F(GameRemoteSettingsTest, SwitchFollowsTheFetchedValueOnlyWhenTheHostReportsIt) {
  auto* host = MakeHost();
  Game::GameRemoteSettings settings(*host, &remote);
  remote.Fetched["active_time_challenge_mode"] = true;
  EXPECT_FALSE(settings.IsTimeChallengeModeActive()) << "no update reported yet";

  host->ShouldApplyFetchedConfigs();
  EXPECT_TRUE(settings.IsTimeChallengeModeActive());

  remote.Fetched["active_time_challenge_mode"] = false;
  EXPECT_TRUE(settings.IsTimeChallengeModeActive()) << "kept until the next report";
  host->ShouldApplyFetchedConfigs();
  EXPECT_FALSE(settings.IsTimeChallengeModeActive());
}

TEST_F(GameRemoteSettingsTest, AnUpdateWithoutAFetchedValueReadsTheDefault) {
  auto* host = MakeHost();
  Game::GameRemoteSettings settings(*host, &remote);
  // An update is reported, but for another key, so the switch must not take it for its own.
  remote.Fetched["some_other_switch"] = true;
  host->ShouldApplyFetchedConfigs();
  EXPECT_FALSE(settings.IsTimeChallengeModeActive());
}

TEST_F(GameRemoteSettingsTest, WithoutAServiceTheSwitchStaysAtItsDefault) {
  auto* host = MakeHost();
  Game::GameRemoteSettings settings(*host, nullptr);
  // The value is there in the host's service, but the settings were given no service to read it
  // from, so the report changes nothing.
  remote.Fetched["active_time_challenge_mode"] = true;
  host->ShouldApplyFetchedConfigs();
  EXPECT_FALSE(settings.IsTimeChallengeModeActive());
}

TEST_F(GameRemoteSettingsTest, AGoneSettingNoLongerListensToTheHost) {
  auto* host = MakeHost();
  // Compared with a count taken beforehand, since the host may have listeners of its own.
  const size_t before = host->OnRemoteConfigsUpdated.Count();
  {
    Game::GameRemoteSettings settings(*host, &remote);
    EXPECT_EQ(host->OnRemoteConfigsUpdated.Count(), before + 1);
  }
  EXPECT_EQ(host->OnRemoteConfigsUpdated.Count(), before);
  // Under the sanitizers a listener left behind would touch the dead object here.
  host->ShouldApplyFetchedConfigs();
}

}  // namespace
