#include "app/LevelProgram.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppServices.h"
#include "app/AutoplayOptions.h"
#include "app/AutoplaySession.h"
#include "app/DebugAnswers.h"
#include "app/DebugChannel.h"
#include "app/DesktopWindow.h"
#include "app/EventsCommand.h"
#include "app/NoticeToast.h"
#include "app/ReportCommand.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"
#include "engine/haptics/HapticsSystem.h"
#include "engine/haptics/SdlHapticDevice.h"
#include "engine/host/Host.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "src/analytics/AnalyticsManager.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/flow/GameFlow.h"
#include "src/flow/UIFlowScreens.h"
#include "src/flow/remote/WebDateTime.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GameplayController.h"
#include "src/services/VelmothApp.h"
#include "tools/launch/AppOptions.h"
#include "tools/launch/AssetsRoot.h"
#include "tools/launch/PlayScript.h"

namespace Game {
namespace {

// Headless runs without a frame limit or script stop after this many frames (10 s).
constexpr int64_t kDefaultHeadlessFrames = 600;

// The build's version, set by the build (app/CMakeLists.txt).
#ifndef VELMOTH_VERSION
#define VELMOTH_VERSION "0.0.0"
#endif
constexpr const char* kAppVersion = VELMOTH_VERSION;

// Writes the last drawn frame; without graphics a blank picture of the screen size, as
// captures give headless.
bool WriteScreenshot(engine::World& world, const std::string& path) {
  auto image = world.System<engine::Renderer>().ReadScreen();
  if (!image)
    image =
        engine::Image::Create(world.ScreenWidth(), world.ScreenHeight(), engine::Color::Black());
  if (!image->SavePng(path)) return false;
  std::printf("Screenshot written: %s (%dx%d)\n", path.c_str(), image->Width(), image->Height());
  return true;
}

// Sound and vibration on the machine's own devices. Either may be missing (no sound
// server, no rumble device): the system logs why and keeps its silent device.
void UsePlatformDevices(engine::World& world, const char* program) {
  if (!world.System<engine::AudioSystem>().UseDevice(std::make_unique<engine::SdlAudioDevice>()))
    std::fprintf(stderr, "%s: no sound device could be opened (see the log); playing silently.\n",
                 program);
  // Most desktops have no rumble device; the haptics system says so in the log once.
  (void)world.System<engine::HapticsSystem>().UseDevice(
      std::make_unique<engine::SdlHapticDevice>());
}

// One line of where the game stands: what the summary and a headless run's progress show.
std::string PlayLine(const GameFlow& flow) {
  const auto state = flow.CurrentState();
  const PlayerProfile* profile = flow.Profile();
  if (!state || *state == GameFlow::GameState::Init) return "booting";
  if (*state == GameFlow::GameState::Home)
    return fmt::format("home: level {}, {} coins, {} stars", profile->CurrentLevel(),
                       profile->Coin(), profile->Star());
  const GameplayController* c = flow.Controller();
  if (!c) return "no level is being played";
  const size_t board = c->Board() ? c->Board()->Objects().size() : 0;
  const size_t holder = c->Holder() ? c->Holder()->GetHolderObjects().size() : 0;
  // The level being played, or the one about to be (before the controller's load step).
  const LevelData& level = flow.CurrentLevelData();
  const std::string clock =
      level.Duration > 0 ? fmt::format(", {:.0f} s left", c->CurrentTimer()) : std::string();
  return fmt::format("level {}: {} objects on the board, {} in the holder, {} stars{}{}",
                     level.Index, board, holder, c->Stars(), clock,
                     c->IsOver()    ? ", over"
                     : c->IsPause() ? ", paused"
                                    : "");
}

// Where the SDK stand-ins keep their settings, log and state: beside the preferences file;
// a store that has no file (no data folder) puts them in the temporary folder.
std::filesystem::path DataFolder(const engine::Preferences& prefs) {
  if (!prefs.File().empty()) return std::filesystem::path(prefs.File()).parent_path();
  return std::filesystem::temp_directory_path() / "velmoth";
}

}  // namespace

int RunLevelProgram(const char* program, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && IsServiceCommand(args[0])) return RunServiceCommand(program, args);
  // The bot's own arguments go first; the game's stay for ParseAppOptions.
  auto bot = TakeAutoplayOptions(args);
  if (!bot) {
    std::fprintf(stderr, "%s: %s\n%s%s", program, bot.ErrorMessage().c_str(), AppUsage(),
                 AutoplayUsage());
    return 2;
  }
  if (*bot && (*bot)->Report) return RunReportCommand(program, **bot);
  const std::optional<AutoplayOptions> autoplay = *bot;
  auto parsed = ParseAppOptions(args);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n%s", program, parsed.ErrorMessage().c_str(), AppUsage());
    return 2;
  }
  const AppOptions options = parsed.Value();
  if (options.Help) {
    std::printf("%s%s", AppUsage(), AutoplayUsage());
    return 0;
  }
  if (options.Version) {
    std::printf("%s %s\n", program, kAppVersion);
    return 0;
  }
  std::optional<PlayScript> script;
  if (!options.ScriptPath.empty()) {
    auto loaded = PlayScript::Load(options.ScriptPath);
    if (!loaded) {
      std::fprintf(stderr, "%s: %s\n", program, loaded.ErrorMessage().c_str());
      return 2;
    }
    script = std::move(loaded.Value());
  }
  if (const char* level = std::getenv("VELMOTH_LOG_LEVEL");
      level && std::strcmp(level, "debug") == 0)
    engine::Log::SetMinLevel(engine::LogLevel::Debug);

  if (auto assets = SettleAssetsRoot(); !assets) {
    std::fprintf(stderr, "%s: %s\n", program, assets.ErrorMessage().c_str());
    return 1;
  }
  // The catalogue's models take a while to build; they build on other cores while the
  // window opens, and the play flow's start takes them.
  if (auto root = engine::Resources::Root())
    engine::ModelCatalogue::StartLoading((*root / "Objects" / "catalogue.json").string());
  RegisterFlowComponents();
  // The window must outlive the world: the renderer frees its GL objects first.
  std::unique_ptr<engine::Window> window;
  engine::World world;
  bool headless = options.Headless;
  // A headless run that has to take pictures still draws, into a hidden window.
  const bool wantsPictures = !options.ScreenshotPath.empty() ||
                             (script && std::any_of(script->Steps().begin(), script->Steps().end(),
                                                    [](const ScriptStep& s) {
                                                      return s.Type == ScriptStep::Kind::Screenshot;
                                                    }));
  if (!headless || wantsPictures) {
    engine::WindowOptions windowOptions;
    windowOptions.Hidden = headless;
    windowOptions.VSync = !headless;
    // A player's window opens as it was left; a hidden one for pictures keeps its size.
    if (!headless) windowOptions.Remembered = DesktopWindow::LoadPlacement();
    auto created = engine::Window::Create(windowOptions);
    // Without a display only SDL's offscreen driver opens a window, which nobody sees: a
    // player's run then goes headless, as it says, unless that driver was asked for.
    const bool unseen = created && !headless && created.Value()->VideoDriver() == "offscreen" &&
                        !std::getenv("SDL_VIDEODRIVER");
    if (unseen) {
      std::fprintf(stderr,
                   "%s: no display (only SDL's offscreen driver has a window); running "
                   "headless.\n",
                   program);
      headless = true;
    }
    if (unseen && !wantsPictures) {
      // The window goes unused: the run is headless and takes no pictures.
    } else if (created) {
      window = std::move(created.Value());
      if (!headless) DesktopWindow::SetIcon(*window);
      window->PumpEvents(world);
      auto status = world.System<engine::Renderer>().InitGraphics();
      if (!status) {
        std::fprintf(stderr, "%s: the renderer cannot start (%s); running headless.\n", program,
                     status.ErrorMessage().c_str());
        window.reset();
        headless = true;
      }
    } else {
      std::fprintf(stderr, "%s: %s; running headless%s.\n", program, created.ErrorMessage().c_str(),
                   wantsPictures ? " and screenshots will be blank" : "");
      headless = true;
    }
  }
  // Sound and vibration devices open after the first frame is on the screen: opening them
  // (probing sound servers) is not needed to show it. What plays meanwhile goes through the
  // silent device, which keeps the mixer's time, so sounds go on from where they are.
  const bool platformDevices = !headless && window;
  if (platformDevices) {
    std::printf("Velmoth: %dx%d window (video driver %s). Close it or press Ctrl+C to quit.\n",
                window->DrawableWidth(), window->DrawableHeight(), window->VideoDriver().c_str());
  }
  if (!window) world.SetScreenSize(540, 960);

  auto scene = FirstScene::Load(world);
  if (!scene) {
    std::fprintf(stderr, "%s: %s\n", program, scene.ErrorMessage().c_str());
    return 1;
  }
  // Declared after the world and so destroyed before it; the store outlives the services,
  // which end the app host (and the analytics that write to the store) first.
  engine::Preferences prefs;
  // The services read it from their first frame; play sets it again when it starts.
  engine::Preferences::SetInstance(&prefs);
  const std::filesystem::path dataFolder = DataFolder(prefs);
  NoticeToast* toast = NoticeToast::Create(world);
  AppServices::Options serviceOptions{dataFolder, kAppVersion, toast};
  // A player sees the test ads and closes them; runs without one let them play out.
  serviceOptions.DrawAdsInWindow = !headless && window;
  AppServices services(world, std::move(serviceOptions));
  if (auto started = services.Start(prefs); !started) {
    std::fprintf(stderr, "%s: %s\n", program, started.ErrorMessage().c_str());
    return 1;
  }
  int code = 0;
  {
    UIFlowScreens screens;
    GameFlow::Setup setup;
    setup.Scene = *scene;
    setup.Screens = &screens;
    setup.App = services.Host();
    // The host's ad manager over the ad network stand-in; none plays the game without ads.
    setup.Ads = services.AdManager();
    setup.Analytics =
        services.Host()
            ? dynamic_cast<Velmoth::GameOps::AnalyticsManager*>(services.Host()->AnalyticsManager())
            : nullptr;
    setup.Events = &services.Events();
    // The shop buys through the platform store's stand-in: it is the store of this build.
    setup.ShopStore = services.ShopStore();
    setup.ShopScreens = &screens.ShopScreens();
    setup.WebTimeOffsetSeconds = [&services] {
      const WebDateTime* date = services.DateTime();
      return date ? date->DeltaTotalSeconds() : 0.0;
    };
    setup.RequestWebDate = [&services] { services.StartWebDate(); };
    setup.Store = &prefs;
    setup.StartLevel = options.Level;
    setup.EnableCheat = options.Cheats;
    // Start-up timing to the home screen (bench/app/run-startup.sh): no app-open ad, no wait.
    const bool exitAtHome = std::getenv("VELMOTH_EXIT_AT_HOME_FRAME") != nullptr;
    if (exitAtHome) setup.AppOpenAd = false;
    auto created = GameFlow::Create(world, std::move(setup));
    if (!created) {
      std::fprintf(stderr, "%s: %s\n", program, created.ErrorMessage().c_str());
      return 1;
    }
    GameFlow& flow = *created.Value();
    // Drivers read the game through it (tests/e2e); it goes before the flow it reads.
    std::optional<DebugAnswers> answers;
    std::unique_ptr<DebugChannel> channel;
    if (!options.DebugChannelPath.empty()) {
      answers.emplace(world, flow);
      auto opened = DebugChannel::Open(
          options.DebugChannelPath, [&answers](std::string_view r) { return answers->Answer(r); });
      if (!opened) {
        std::fprintf(stderr, "%s: %s\n", program, opened.ErrorMessage().c_str());
        world.DestroyImmediate(&flow.Object());
        return 2;
      }
      channel = std::move(opened.Value());
      std::printf("Debug channel: %s\n", channel->Path().c_str());
      std::fflush(stdout);
    }
    std::unique_ptr<AutoplaySession> session;
    if (autoplay) session = std::make_unique<AutoplaySession>(world, flow, *autoplay);

    auto screenshot = [&](const std::string& file) { return WriteScreenshot(world, file); };
    engine::HostOptions hostOptions;
    hostOptions.FrameLimit = options.Frames;
    if (headless && hostOptions.FrameLimit == 0 && !script && !autoplay)
      hostOptions.FrameLimit = kDefaultHeadlessFrames;
    hostOptions.QuitOnSignal = true;
    // Start-up timing (bench/app/run-startup.sh): the process ends once the first frame is
    // presented, without the end of the run (its summary, saving, tear-down).
    const bool exitAfterFirstFrame = std::getenv("VELMOTH_EXIT_AFTER_FIRST_FRAME") != nullptr;
    if (exitAfterFirstFrame) hostOptions.FrameLimit = 1;
    // A player who leaves the window pauses the game; a run a script or a frame count
    // drives keeps going, whichever window the display focuses.
    hostOptions.PauseWithoutFocus = !script && hostOptions.FrameLimit == 0;
    // A headless run draws into the hidden window it may have, but runs on fixed frames.
    engine::Host host = headless || !window ? engine::Host(world, hostOptions)
                                            : engine::Host(world, *window, hostOptions);
    // Headless, where the game stands is printed once a second of game time.
    float nextPrint = 1;
    // Set after the step that entered the home state; the next pass begins once that frame
    // has been presented.
    bool homeShown = false;
    host.Run(
        [&](float frameTime) {
          if (exitAtHome && homeShown) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(0);
          }
          if (platformDevices && host.FramesRun() == 1) UsePlatformDevices(world, program);
          if (session && !session->Step(frameTime)) return false;
          if (!script) return true;
          script->Advance(world, frameTime, screenshot);
          // Headless, a finished script ends the run unless a frame count was asked for.
          return !(headless && script->Finished() && options.Frames == 0);
        },
        [&] {
          services.Update();
          if (channel) channel->Poll();
          if (exitAtHome && flow.CurrentState() == GameFlow::GameState::Home) homeShown = true;
          if (!headless || session || world.GetTime().Time < nextPrint) return;
          std::printf("t=%5.1fs %s\n", world.GetTime().Time, PlayLine(flow).c_str());
          std::fflush(stdout);
          nextPrint += 1;
        });

    if (exitAfterFirstFrame) {
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(0);
    }
    if (session) session->PrintSummary();
    std::printf("After %llu frames, %s.\n", static_cast<unsigned long long>(host.FramesRun()),
                PlayLine(flow).c_str());
    if (!options.ScreenshotPath.empty() && !WriteScreenshot(world, options.ScreenshotPath)) {
      std::fprintf(stderr, "%s: the screenshot %s could not be written\n", program,
                   options.ScreenshotPath.c_str());
      code = 1;
    }
    if (script && script->Failures() > 0) code = 1;
    if (platformDevices) DesktopWindow::SavePlacement(*window);
    // Quitting tells every component and system (the preferences save here).
    world.Quit();
    std::printf("Profile: level %d, %d stars, %d coins (%s).\n", flow.Profile()->CurrentLevel(),
                flow.Profile()->Star(), flow.Profile()->Coin(),
                prefs.IsPersistent() ? prefs.File().c_str() : "not saved: see the log");
    channel.reset();
    // The flow goes before the screens, the services and the store it uses.
    world.DestroyImmediate(&flow.Object());
  }
  services.Shutdown();
  world.System<engine::Renderer>().ShutdownGraphics();
  std::fflush(stdout);
  return code;
}

}  // namespace Game
