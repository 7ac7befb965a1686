#include "tools/demo/DemoProgram.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/GfxScene.h"
#include "engine/host/Host.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tools/demo/DemoScene.h"
#include "tools/launch/AppOptions.h"
#include "tools/launch/AssetsRoot.h"
#include "tools/launch/PlayScript.h"

namespace Game {
namespace {

// Headless runs without a frame limit or script stop after this many frames (10 s).
constexpr int64_t kDefaultHeadlessFrames = 600;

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

// One line of the first objects' positions (as physics left them) and how many bodies
// are still moving.
void PrintPositions(engine::World& world, const DemoScene& scene, float time) {
  const auto& objects = scene.Objects();
  std::string line =
      fmt::format("t={:5.2f}s awake {:3}/{}", time,
                  world.System<engine::PhysicsWorld>().AwakeBodyCount(), objects.size());
  size_t shown = std::min<size_t>(objects.size(), 4);
  for (size_t i = 0; i < shown; ++i) {
    auto p = objects[i]->GetTransform().Position();
    line += fmt::format("  {} ({:.2f}, {:.2f}, {:.2f})", objects[i]->Name(), p.x, p.y, p.z);
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int RunDemoProgram(const char* program, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = ParseAppOptions(args);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n%s", program, parsed.ErrorMessage().c_str(), AppUsage());
    return 2;
  }
  const AppOptions options = parsed.Value();
  if (options.Help) {
    std::printf("%s", AppUsage());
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
  if (options.Autoplay) std::printf("--autoplay: not available yet; showing the demo scene.\n");

  if (auto assets = SettleAssetsRoot(); !assets)
    std::fprintf(stderr, "%s: %s; the demo uses built-in shapes.\n", program,
                 assets.ErrorMessage().c_str());
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  // The window must outlive the world: the renderer frees its GL objects first.
  std::unique_ptr<engine::Window> window;
  engine::World world;
  bool headless = options.Headless;
  // A headless run that has to take pictures still draws, into a hidden window.
  bool wantsPictures = !options.ScreenshotPath.empty() ||
                       (script && std::any_of(script->Steps().begin(), script->Steps().end(),
                                              [](const ScriptStep& s) {
                                                return s.Type == ScriptStep::Kind::Screenshot;
                                              }));
  if (!headless || wantsPictures) {
    engine::WindowOptions windowOptions;
    windowOptions.Hidden = headless;
    windowOptions.VSync = !headless;
    auto created = engine::Window::Create(windowOptions);
    if (created) {
      window = std::move(created.Value());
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
  if (!headless && window)
    std::printf("Velmoth: %dx%d window (video driver %s). Close it or press Ctrl+C to quit.\n",
                window->DrawableWidth(), window->DrawableHeight(), window->VideoDriver().c_str());
  if (headless) world.SetScreenSize(540, 960);

  // Declared after the world and so destroyed before it; the button calls into it only
  // while frames run.
  DemoScene scene(world);
  scene.Build();

  auto screenshot = [&](const std::string& file) { return WriteScreenshot(world, file); };
  engine::HostOptions hostOptions;
  hostOptions.FrameLimit = options.Frames;
  if (headless && hostOptions.FrameLimit == 0 && !script)
    hostOptions.FrameLimit = kDefaultHeadlessFrames;
  hostOptions.QuitOnSignal = true;
  // A headless run draws into the hidden window it may have, but runs on fixed frames.
  engine::Host host = headless || !window ? engine::Host(world, hostOptions)
                                          : engine::Host(world, *window, hostOptions);
  const bool printPositions = headless && options.ScreenshotPath.empty();
  float nextPrint = 0;
  if (printPositions)
    std::printf("Headless: %s, %.0f frames per second of game time.\n",
                hostOptions.FrameLimit > 0
                    ? fmt::format("{} frames", hostOptions.FrameLimit).c_str()
                    : "until the script ends",
                1.0 / host.FrameTime());
  host.Run(
      [&](float frameTime) {
        if (!script) return true;
        script->Advance(world, frameTime, screenshot);
        // Headless, a finished script ends the run unless a frame count was asked for.
        return !(headless && script->Finished() && options.Frames == 0);
      },
      [&] {
        if (printPositions && world.GetTime().Time >= nextPrint) {
          PrintPositions(world, scene, world.GetTime().Time);
          nextPrint += 0.5f;
        }
      });

  int code = 0;
  if (!options.ScreenshotPath.empty() && !WriteScreenshot(world, options.ScreenshotPath)) {
    std::fprintf(stderr, "%s: the screenshot %s could not be written\n", program,
                 options.ScreenshotPath.c_str());
    code = 1;
  }
  if (script && script->Failures() > 0) code = 1;
  // Quitting tells every component and system (preferences save here).
  world.Quit();
  world.System<engine::Renderer>().ShutdownGraphics();
  return code;
}

}  // namespace Game
