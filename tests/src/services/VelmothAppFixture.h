#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/services/VelmothApp.h"
#include "tests/src/services/ScriptedAppAnalytics.h"
#include "tests/src/services/ScriptedRemoteConfigService.h"
#include "tests/support/WorldFixture.h"

namespace services_test {

// An app host on a headless world with a fake clock (local day 5 March 2027, 12:00 UTC, no
// offset), a preferences store in a temporary folder, the scripted analytics manager and
// remote configuration service, and the shipped "app_configs" with the values a test
// replaces (SetConfig; nullopt removes the key line). Make() adds the host to its own
// object "VelmothApp".
class VelmothAppFixture : public testing_support::WorldFixture {
 protected:
  using App = Velmoth::GameOps::VelmothApp;

  VelmothAppFixture() {
    static int counter = 0;
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_app_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    engine::Preferences::SetInstance(prefs.get());
    SetLocal(std::chrono::year(2027) / 3 / 5, std::chrono::hours(12));
    auto shipped = engine::Resources::LoadText("app_configs");
    EXPECT_TRUE(shipped.Ok()) << shipped.ErrorMessage();
    if (shipped.Ok()) configText = *shipped;
  }

  ~VelmothAppFixture() override {
    for (engine::ObjectId id : objects) world.DestroyImmediate(world.FindById(id));
    engine::Preferences::SetInstance(nullptr);
    prefs.reset();
    std::filesystem::remove_all(folder);
  }

  // Puts the fake clock at `time` past midnight of `day`, local time = UTC + `offset`.
  void SetLocal(std::chrono::year_month_day day, std::chrono::seconds time,
                std::chrono::seconds offset = {}) {
    clock->SetLocalOffset(offset);
    clock->SetUtc(engine::TimePoint(std::chrono::sys_days(day)) + time - offset);
  }

  // Replaces the value of `key` in the configuration text (every section), or removes the
  // line with nullopt.
  void SetConfig(const std::string& key, std::optional<std::string> value) {
    const std::regex line("(^|\n)" + key + " =[^\n]*");
    configText = std::regex_replace(configText, line,
                                    value ? "$1" + key + " = " + *value : std::string("$1"));
  }

  Velmoth::GameOps::VelmothAppSetup MakeSetup() {
    Velmoth::GameOps::VelmothAppSetup setup;
    setup.LoadText = [this](std::string_view name) -> engine::Result<std::string> {
      ++configLoads;
      if (name != "app_configs") return engine::Result<std::string>::Fail("unknown resource");
      return configText;
    };
    setup.RemoteConfigs = &service;
    setup.MakeAnalytics = [this](int32_t timeout, Velmoth::GameOps::IMainAppService&) {
      auto made = std::make_unique<ScriptedAppAnalytics>(timeout);
      analytics = made.get();
      return made;
    };
    return setup;
  }

  App* Make() { return Make(MakeSetup()); }
  App* Make(Velmoth::GameOps::VelmothAppSetup setup) {
    App* app = App::Create(world, std::move(setup));
    objects.push_back(app->Object().Id());
    return app;
  }

  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  std::string configText;
  int configLoads = 0;
  ScriptedRemoteConfigService service;
  ScriptedAppAnalytics* analytics = nullptr;
  std::vector<engine::ObjectId> objects;
};

}  // namespace services_test
