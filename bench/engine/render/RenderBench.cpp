#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/models/Geometry.h"
#include "engine/models/Model.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/platform/Window.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

using engine::Vector2;
using engine::Vector3;

std::shared_ptr<const engine::Mesh> Finish(engine::Mesh mesh) {
  mesh.RecalculateBounds();
  return std::make_shared<const engine::Mesh>(std::move(mesh));
}

// Twenty models spread over the shipped catalogue, as a board shows them, each with
// its coarse shadow caster; empty when the catalogue cannot be read.
struct CatalogueModels {
  std::vector<std::shared_ptr<const engine::Mesh>> Meshes, ShadowMeshes;
};
CatalogueModels CatalogueMeshes() {
  CatalogueModels out;
  auto catalogue = engine::ModelCatalogue::Load(std::string(VELMOTH_SOURCE_DIR) +
                                                "/assets/Objects/catalogue.json");
  if (!catalogue || catalogue->Count() == 0) return out;
  const size_t kinds = std::min<size_t>(20, catalogue->Count());
  for (size_t i = 0; i < kinds; ++i) {
    const size_t index = i * catalogue->Count() / kinds;
    out.Meshes.push_back(std::make_shared<const engine::Mesh>(catalogue->ModelAt(index).Mesh));
    out.ShadowMeshes.push_back(std::make_shared<const engine::Mesh>(
        engine::BuildModel(catalogue->At(index).Recipe, 4, engine::ModelDetail::ShadowCaster())
            .Mesh));
  }
  return out;
}

// A walled board of `count` objects, a tall camera and a light: a board's load. The
// objects take six built-in shapes, or catalogue models when `fromCatalogue` (false when
// the catalogue cannot be read).
bool BuildBoard(engine::World& world, int count, bool fromCatalogue = false) {
  namespace g = engine::geometry;
  auto* cam = world.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 13.5f, -6.8f});
  cam->GetTransform().LookAt({0, 0, 0.4f});
  cam->AddComponent<engine::Camera>()->FieldOfView = 52;
  world.CreateObject("Sun")->AddComponent<engine::Light>()->GetTransform().SetEulerAngles(
      {58, -28, 0});

  std::vector<Vector2> sphere, star, hexagon;
  for (int i = 0; i <= 12; ++i) {
    float a = 3.14159265f * static_cast<float>(i) / 12.0f;
    sphere.push_back({0.42f * std::sin(a), -0.42f * std::cos(a)});
  }
  for (int i = 0; i < 10; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 10.0f;
    float r = i % 2 ? 0.22f : 0.5f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i < 6; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 6.0f;
    hexagon.push_back({0.4f * std::cos(a), 0.4f * std::sin(a)});
  }
  std::vector<engine::Vector2> can = {{0, -0.35f}, {0.3f, -0.35f}, {0.3f, 0.35f}, {0, 0.35f}};
  std::vector<std::shared_ptr<const engine::Mesh>> meshes = {
      Finish(g::RoundedBox({0.7f, 0.7f, 0.7f}, 0.08f, 2)),
      Finish(g::Lathe(sphere, false, 24, 360, 60)),
      Finish(g::Extrude(star, 0.25f, 0.04f, 30)),
      Finish(g::DoublePyramid(hexagon, 0.55f)),
      Finish(g::Lathe(can, false, 24, 360, 45)),
      Finish(g::RoundedBox({0.9f, 0.35f, 0.5f}, 0.12f, 3)),
  };
  std::vector<std::shared_ptr<const engine::Mesh>> shadowMeshes;
  if (fromCatalogue) {
    auto models = CatalogueMeshes();
    if (models.Meshes.empty()) return false;
    meshes = std::move(models.Meshes);
    shadowMeshes = std::move(models.ShadowMeshes);
  }
  auto cube = Finish(g::Box({1, 1, 1}));
  const Vector3 blocks[][2] = {{{0, -0.25f, 0}, {6, 0.5f, 9}},
                               {{-3.15f, 0, 0}, {0.3f, 1.4f, 9.6f}},
                               {{3.15f, 0, 0}, {0.3f, 1.4f, 9.6f}},
                               {{0, 0, -4.65f}, {6, 1.4f, 0.3f}},
                               {{0, 0, 4.65f}, {6, 1.4f, 0.3f}}};
  for (const auto& b : blocks) {
    auto* o = world.CreateObject("Block");
    o->GetTransform().SetPosition(b[0]);
    o->GetTransform().SetLocalScale(b[1]);
    o->AddComponent<engine::MeshRenderer>()->SetMesh(cube);
  }
  for (int i = 0; i < count; ++i) {
    auto* o = world.CreateObject("Object" + std::to_string(i));
    // Layered in the box as a full board would be.
    o->GetTransform().SetPosition({-2.6f + static_cast<float>(i % 10) * 0.58f,
                                   0.4f + static_cast<float>(i / 100) * 0.6f,
                                   -4.0f + static_cast<float>((i / 10) % 10) * 0.85f});
    o->GetTransform().SetEulerAngles(
        {static_cast<float>(i * 37 % 90), static_cast<float>(i * 53), 0});
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetMesh(meshes[static_cast<size_t>(i) % meshes.size()]);
    if (!shadowMeshes.empty())
      r->SetShadowMesh(shadowMeshes[static_cast<size_t>(i) % meshes.size()]);
    if (!fromCatalogue)
      r->SurfaceMaterial.BaseColor = {0.3f + 0.1f * static_cast<float>(i % 6), 0.5f, 0.8f, 1};
    r->Outlined = i == count / 2;
  }
  return true;
}

std::unique_ptr<engine::Window> OpenWindow() {
  engine::WindowOptions options;
  options.Hidden = true;
  options.VSync = false;
  auto w = engine::Window::Create(options);
  return w ? std::move(w.Value()) : nullptr;
}

// One frame of a 200-object board at 540 x 960: the world step (the renderer draws in it)
// and the present. Real time per frame gives frames per second; CPU time is the main
// thread's share (llvmpipe rasterises on worker threads too).
void BM_BoardFrame(benchmark::State& state) {
  auto window = OpenWindow();
  if (!window) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  {
    engine::World world;
    window->PumpEvents(world);
    auto& renderer = world.System<engine::Renderer>();
    if (!renderer.InitGraphics()) {
      state.SkipWithError("renderer did not start");
      return;
    }
    if (!BuildBoard(world, static_cast<int>(state.range(0)), state.range(2) != 0)) {
      state.SkipWithError("the model catalogue cannot be read");
      return;
    }
    if (state.range(1) == 0)
      for (auto* r : renderer.MeshRenderers()) r->CastShadows = false;
    world.Step(1.0f / 60);
    window->Present();
    // With `moving`, every object turns a little each frame, as a shaken pile would.
    const bool moving = state.range(3) != 0;
    int frame = 0;
    for (auto _ : state) {
      if (moving) {
        ++frame;
        for (auto* r : renderer.MeshRenderers())
          if (r->Object().Name().starts_with("Object"))
            r->GetTransform().SetEulerAngles(r->GetTransform().EulerAngles() +
                                             Vector3(0, frame % 2 ? 1.0f : -1.0f, 0));
      }
      world.Step(1.0f / 60);
      window->Present();
    }
    // Reading the frame back waits for the GPU, so the last frames are counted in full.
    benchmark::DoNotOptimize(renderer.ReadScreen());
    state.counters["draw_calls"] = renderer.LastFrameStats().DrawCalls;
    // Every pass of the last frame (a resting board skips the shadow map).
    state.counters["triangles"] = renderer.LastFrameStats().Triangles;
    size_t meshTriangles = 0;
    for (auto* r : renderer.MeshRenderers())
      if (r->GetMesh()) meshTriangles += r->GetMesh()->TriangleCount();
    state.counters["mesh_triangles"] = static_cast<double>(meshTriangles);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    renderer.ShutdownGraphics();
  }
}
BENCHMARK(BM_BoardFrame)
    ->ArgNames({"objects", "shadows", "catalogue", "moving"})
    ->Args({200, 1, 0, 0})
    ->Args({200, 0, 0, 0})
    ->Args({200, 1, 1, 0})
    ->Args({200, 0, 1, 0})
    ->Args({200, 1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Per-frame samples in nanoseconds, reported in microseconds at p50 / p90 / max.
class Samples {
 public:
  void Add(int64_t nanos) { _values.push_back(nanos); }
  double Micros(double q) const {
    if (_values.empty()) return 0;
    std::vector<int64_t> sorted = _values;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return static_cast<double>(sorted[std::min(rank, sorted.size() - 1)]) / 1000.0;
  }
  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "_p50_us"] = Micros(0.5);
    state.counters[prefix + "_p90_us"] = Micros(0.9);
    state.counters[prefix + "_max_us"] = Micros(1.0);
  }

 private:
  std::vector<int64_t> _values;
};

int64_t ProcessCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One world's frames in the shared window: events pumped, the world stepped (the renderer
// draws in it), presented; wall time and the CPU time of every thread (llvmpipe
// rasterises on threads of its own).
struct WindowFrames {
  Samples Wall, ProcessCpu;
  void Run(engine::Window& window, engine::World& world) {
    const auto w0 = std::chrono::steady_clock::now();
    const int64_t c0 = ProcessCpuNanos();
    window.PumpEvents(world);
    world.Step(1.0f / 60);
    window.Present();
    Wall.Add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - w0)
            .count());
    ProcessCpu.Add(ProcessCpuNanos() - c0);
  }
};

// The 200-object board of catalogue models at 540 x 960 beside the floor of the same
// window: an empty world whose renderer clears its target and presents it. Both worlds
// share the window and its context, and their frames alternate one for one, so a change
// in the shared machine's load falls on both. One iteration is one board frame and one
// empty frame. With `moving` 1, every object turns a little each frame (the batch is
// re-baked and the shadow map redrawn); with 2, three objects slide while the rest rests
// (the parts of the scene they cross are drawn again); with 0, the board rests as a
// settled pile does.
// board_per_empty_p50 is the ratio of the medians of wall time. With
// VELMOTH_BENCH_SCREENSHOT=FILE.png the last board frame is written there.
void BM_BoardFrameVsEmpty(benchmark::State& state) {
  auto window = OpenWindow();
  if (!window) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  {
    engine::World empty, board;
    window->PumpEvents(empty);
    window->PumpEvents(board);
    auto& emptyRenderer = empty.System<engine::Renderer>();
    auto& boardRenderer = board.System<engine::Renderer>();
    if (!emptyRenderer.InitGraphics() || !boardRenderer.InitGraphics()) {
      state.SkipWithError("renderer did not start");
      return;
    }
    if (!BuildBoard(board, 200, true)) {
      state.SkipWithError("the model catalogue cannot be read");
      return;
    }
    // 1: every object turns; 2: three objects slide to and fro (about a pixel and a half
    // a frame) while the rest of the pile rests.
    const int64_t moving = state.range(0);
    WindowFrames emptyFrames, boardFrames;
    int frame = 0;
    double drawnShare = 0;
    auto turn = [&] {
      if (!moving) return;
      ++frame;
      int sliding = 0;
      for (auto* r : boardRenderer.MeshRenderers()) {
        if (!r->Object().Name().starts_with("Object")) continue;
        if (moving == 1) {
          r->GetTransform().SetEulerAngles(r->GetTransform().EulerAngles() +
                                           Vector3(0, frame % 2 ? 1.0f : -1.0f, 0));
        } else if (sliding++ < 3) {
          const float step = (frame / 20) % 2 ? -0.025f : 0.025f;
          r->GetTransform().SetPosition(r->GetTransform().Position() + Vector3(step, 0, 0));
        }
      }
    };
    for (int i = 0; i < 20; ++i) {
      turn();
      emptyFrames.Run(*window, empty);
      boardFrames.Run(*window, board);
    }
    emptyFrames = {};
    boardFrames = {};
    for (auto _ : state) {
      turn();
      emptyFrames.Run(*window, empty);
      boardFrames.Run(*window, board);
      drawnShare += boardRenderer.LastFrameStats().RegionShare;
    }
    // The mean share of the board's pixels a frame drew again (1: every frame whole).
    state.counters["board_drawn_share"] = drawnShare / static_cast<double>(state.iterations());
    emptyFrames.Wall.Report(state, "empty_wall");
    boardFrames.Wall.Report(state, "board_wall");
    state.counters["empty_proc_cpu_p50_us"] = emptyFrames.ProcessCpu.Micros(0.5);
    state.counters["board_proc_cpu_p50_us"] = boardFrames.ProcessCpu.Micros(0.5);
    const double emptyP50 = emptyFrames.Wall.Micros(0.5);
    state.counters["board_per_empty_p50"] =
        emptyP50 > 0 ? boardFrames.Wall.Micros(0.5) / emptyP50 : 0;
    state.counters["triangles"] = boardRenderer.LastFrameStats().Triangles;
    if (const char* path = std::getenv("VELMOTH_BENCH_SCREENSHOT")) {
      // A frame of the board alone, so the picture is the board's whatever ran last.
      boardFrames.Run(*window, board);
      if (auto image = boardRenderer.ReadScreen(); !image || !image->SavePng(path))
        state.SkipWithError("the screenshot could not be written");
    }
    emptyRenderer.ShutdownGraphics();
    boardRenderer.ShutdownGraphics();
  }
}
BENCHMARK(BM_BoardFrameVsEmpty)
    ->ArgName("moving")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From nothing to the first presented frame: window, GL context, shaders, a 200-object
// board (with catalogue models: reading the catalogue and building twenty models), one
// drawn frame read back.
void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto window = OpenWindow();
    if (!window) {
      state.SkipWithError("no OpenGL 3.3 context");
      return;
    }
    engine::World world;
    window->PumpEvents(world);
    auto& renderer = world.System<engine::Renderer>();
    if (!renderer.InitGraphics()) {
      state.SkipWithError("renderer did not start");
      return;
    }
    if (!BuildBoard(world, 200, state.range(0) != 0)) {
      state.SkipWithError("the model catalogue cannot be read");
      return;
    }
    world.Step(1.0f / 60);
    window->Present();
    benchmark::DoNotOptimize(renderer.ReadScreen());
    renderer.ShutdownGraphics();
  }
}
// The renderer's own share of a start-up whose first frame shows no 3D scene (the game's
// first frame is its user interface): InitGraphics in a window that is already open (the
// shaders compiled before the first frame), then that first frame (clear, copy, present,
// read back). init_ms is InitGraphics alone, median of the iterations; init_first_ms the
// first iteration's, the one a start-up pays (later ones find the driver's compiles made).
void BM_RendererStartToEmptyFrame(benchmark::State& state) {
  auto window = OpenWindow();
  if (!window) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  std::vector<double> init;
  for (auto _ : state) {
    engine::World world;
    window->PumpEvents(world);
    auto& renderer = world.System<engine::Renderer>();
    const auto start = std::chrono::steady_clock::now();
    if (!renderer.InitGraphics()) {
      state.SkipWithError("renderer did not start");
      return;
    }
    init.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    world.Step(1.0f / 60);
    window->Present();
    benchmark::DoNotOptimize(renderer.ReadScreen());
    renderer.ShutdownGraphics();
  }
  // The first is the one a start-up pays: the process's first compiles.
  state.counters["init_first_ms"] = init.empty() ? 0 : init.front();
  std::sort(init.begin(), init.end());
  state.counters["init_ms"] = init.empty() ? 0 : init[init.size() / 2];
}
BENCHMARK(BM_RendererStartToEmptyFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

BENCHMARK(BM_StartupToFirstFrame)
    ->ArgName("catalogue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
