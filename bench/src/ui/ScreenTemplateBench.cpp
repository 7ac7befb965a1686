/*
 * Times four operations on one shipped screen, each in a benchmark of its own: parsing its JSON,
 * making it live, copying the live tree and writing it back out. Each benchmark registers the
 * component types, reads the asset and prepares what the measured step depends on before its loop,
 * so those costs stay out of the figure.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/camera/CameraComponents.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "engine/templates/TemplateWriter.h"
#include "src/ui/UIComponents.h"

// The shipped sample screen (canvas, animator, texts, buttons): parse, instantiate, copy, dump.
namespace {

std::string ReadAsset(const char* path) {
  // A file that cannot be opened leaves the text empty, so the failure only shows when the text is
  // parsed.
  std::ifstream in(std::string(VELMOTH_SOURCE_DIR "/assets/") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Called first in each benchmark, as a filter may run just one of them. The library may also enter
// a benchmark function several times while it settles the iteration count, so registering again
// has to be harmless.
void RegisterAll() {
  engine::RegisterCanvasComponents();
  engine::RegisterCameraComponents();
  Velmoth::Common::UI::RegisterUIComponents();
}

// Parsing alone: JSON to a checked Template, the fields checked by a reader pass.
void BM_ParseSampleScreen(benchmark::State& state) {
  RegisterAll();
  const std::string text = ReadAsset("UI/SampleScreen.json");
  for (auto _ : state) {
    auto parsed = engine::Template::Parse(text, "UI/SampleScreen");
    if (!parsed) state.SkipWithError(parsed.ErrorMessage().c_str());
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseSampleScreen)->Unit(benchmark::kMicrosecond);

// A template made live (every field read from JSON), then destroyed.
void BM_InstantiateSampleScreen(benchmark::State& state) {
  RegisterAll();
  auto parsed = engine::Template::Parse(ReadAsset("UI/SampleScreen.json"), "UI/SampleScreen");
  if (!parsed) return state.SkipWithError(parsed.ErrorMessage().c_str());
  engine::World world;
  for (auto _ : state) {
    auto made = engine::Instantiator::Instantiate(*parsed.Value(), nullptr, &world);
    if (!made) return state.SkipWithError(made.ErrorMessage().c_str());
    // Destroyed inside the timed loop, so the figure covers the pair; otherwise the world would
    // gain a screen with each iteration.
    world.DestroyImmediate(made.Value());
  }
}
BENCHMARK(BM_InstantiateSampleScreen)->Unit(benchmark::kMicrosecond);

// A live copy (every field captured and applied, references remapped), then destroyed.
void BM_CopyLiveSampleScreen(benchmark::State& state) {
  RegisterAll();
  auto parsed = engine::Template::Parse(ReadAsset("UI/SampleScreen.json"), "UI/SampleScreen");
  if (!parsed) return state.SkipWithError(parsed.ErrorMessage().c_str());
  engine::World world;
  auto original = engine::Instantiator::Instantiate(*parsed.Value(), nullptr, &world);
  if (!original) return state.SkipWithError(original.ErrorMessage().c_str());
  for (auto _ : state) {
    // Copies the live object, not the template; the original stays in the world throughout as the
    // source of each copy.
    engine::SceneObject* copy = engine::Instantiator::Instantiate(*original.Value(), nullptr);
    world.DestroyImmediate(copy);
  }
}
BENCHMARK(BM_CopyLiveSampleScreen)->Unit(benchmark::kMicrosecond);

// A live tree written back as template JSON.
void BM_DumpSampleScreen(benchmark::State& state) {
  RegisterAll();
  auto parsed = engine::Template::Parse(ReadAsset("UI/SampleScreen.json"), "UI/SampleScreen");
  if (!parsed) return state.SkipWithError(parsed.ErrorMessage().c_str());
  engine::World world;
  auto original = engine::Instantiator::Instantiate(*parsed.Value(), nullptr, &world);
  if (!original) return state.SkipWithError(original.ErrorMessage().c_str());
  // The result goes to DoNotOptimize so that the compiler cannot drop the unused text.
  for (auto _ : state) benchmark::DoNotOptimize(engine::TemplateWriter::Dump(*original.Value()));
}
BENCHMARK(BM_DumpSampleScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
