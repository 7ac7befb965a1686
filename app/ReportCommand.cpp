/*
 * Has the bot play a chosen list of levels and turns the resulting rows into a table, a chart and
 * a printed summary. RunReportCommand first settles the assets and the level list, then translates
 * the options into a report, and plays it in an inner scope on a temporary profile. Only the rows
 * leave that scope; everything after it works from them alone. Failures before play end the
 * command at once, while a failed output file only changes the exit code.
 */
#include "app/ReportCommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ProgressBar.h"
#include "app/ReportServices.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "src/autoplay/DifficultyChart.h"
#include "src/autoplay/LevelReport.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/flow/LevelPlayFlow.h"
#include "src/levels/AssetLevelList.h"
#include "tools/launch/AssetsRoot.h"

namespace Game {
namespace {

// A path that cannot be opened leaves the stream failed, so the result covers that case without a
// separate check.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Without a path of its own the picture takes the table's: out/report.csv gives out/report.png.
std::string PicturePath(const AutoplayOptions& options) {
  if (!options.PicturePath.empty()) return options.PicturePath;
  return std::filesystem::path(options.TablePath).replace_extension(".png").string();
}

}  // namespace

int RunReportCommand(const char* program, const AutoplayOptions& options) {
  auto assets = SettleAssetsRoot();
  if (!assets) {
    std::fprintf(stderr, "%s: %s\n", program, assets.ErrorMessage().c_str());
    return 1;
  }
  // The play flow logs every level it loads; the report says what matters itself.
  engine::Log::SetEnabled(false);
  engine::ModelCatalogue::StartLoading((*assets / "Objects" / "catalogue.json").string());
  auto list = AssetLevelList::LoadFolder(*assets / "Levels");
  if (!list) {
    std::fprintf(stderr, "%s: %s\n", program, list.ErrorMessage().c_str());
    return 1;
  }
  // Entry 0 of the list is not played. With a count of 101 the hand-made levels are 1 to 100, and
  // the generated ones follow from 101.
  const int handMade = list->Count();
  LevelReport::Options report;
  report.FirstGenerated = handMade;
  report.Runs = options.Runs;
  report.Seed = options.Seed;
  report.Bot.ReactionSeconds = options.Reaction;
  // A quarter of the reaction time, capped at 0.2 s: a reaction of 0.4 gives 0.1, and from 0.8
  // upwards it stays at 0.2.
  report.Bot.ReactionJitter = std::min(0.2f, options.Reaction / 4);
  report.StartCoins = options.Coins;
  report.StartBoosters = options.Boosters;
  // The bounds asked for are cut to the levels that exist. A range that is reversed or wholly
  // outside them adds no hand-made level, which is an error only if no generated levels were asked
  // for either.
  const int first = std::max(1, options.FirstLevel.value_or(1));
  const int last = std::min(handMade - 1, options.LastLevel.value_or(handMade - 1));
  for (int n = first; n <= last; ++n) report.Levels.push_back(n);
  for (int i = 0; i < options.Generated; ++i) report.Levels.push_back(handMade + i);
  if (report.Levels.empty()) {
    std::fprintf(stderr, "%s: --report: no levels to play (%d hand-made levels, 1 to %d)\n",
                 program, handMade - 1, handMade - 1);
    return 2;
  }

  // mkdtemp replaces the X's in this buffer, so the string must be writable and holds the real
  // folder name afterwards.
  std::string folder = (std::filesystem::temp_directory_path() / "velmoth-report-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::fprintf(stderr, "%s: no temporary folder for the report's profile\n", program);
    return 1;
  }
  std::vector<LevelReport::Row> rows;
  {
    // The inner scope destroys the flow, the host and the world before the folder holding their
    // profile is removed.
    RegisterFlowComponents();
    engine::World world;
    world.SetScreenSize(540, 960);
    auto scene = FirstScene::Load(world);
    if (!scene) {
      std::fprintf(stderr, "%s: %s\n", program, scene.ErrorMessage().c_str());
      return 1;
    }
    ReportServices services;
    LevelPlayFlow::Options flowOptions;
    flowOptions.PrefsFile = std::filesystem::path(folder) / "prefs.sqlite";
    // One services object fills all three roles. The flow is given pointers to it, so it is
    // declared first and destroyed after the flow.
    LevelPlayFlow flow(world, *scene, {&services, &services, &services}, flowOptions);
    if (auto started = flow.Start(); !started) {
      std::fprintf(stderr, "%s: %s\n", program, started.ErrorMessage().c_str());
      return 1;
    }
    engine::Host host(world);
    std::printf("Level report: %zu levels (%d generated) x %d runs, seed %u, %.1f s a pick\n",
                report.Levels.size(), options.Generated, report.Runs, report.Seed,
                options.Reaction);
    ProgressBar bar;
    // The report decides when a frame runs, through the first callback; the second only redraws
    // the bar.
    rows = LevelReport::Run(
        world, flow, [&host] { host.RunFrame(); }, report,
        [&](int done, int total) { bar.Show(done, total, "runs"); });
    bar.Finish();
  }
  // With an error code the removal reports failure instead of throwing, and a folder left behind
  // does not affect the result.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  // The comparison is exact, so a name ending in .CSV gets Markdown.
  const bool csv = std::filesystem::path(options.TablePath).extension() == ".csv";
  int code = 0;
  if (!WriteText(options.TablePath,
                 csv ? LevelReport::ToCsv(rows) : LevelReport::ToMarkdown(rows))) {
    std::fprintf(stderr, "%s: the table %s could not be written\n", program,
                 options.TablePath.c_str());
    code = 1;
  }
  const std::string picture = PicturePath(options);
  // Tried even when the table failed, so that one bad path does not cost the other result of a
  // long run.
  if (!DifficultyChart::Write(rows, picture)) {
    std::fprintf(stderr, "%s: the picture %s could not be written\n", program, picture.c_str());
    code = 1;
  }
  int runs = 0, wins = 0;
  std::string notInTime, spikes;
  for (const LevelReport::Row& r : rows) {
    runs += r.Runs;
    wins += r.Wins;
    if (r.NotWonInTime) notInTime += fmt::format(" {}", r.Level);
    if (r.Spike) spikes += fmt::format(" {}", r.Level);
  }
  // The percentage is taken over the runs summed from the rows, and no runs at all prints 0
  // instead of dividing by zero.
  std::printf("%zu levels, %d runs, %d won (%.0f%%).\n", rows.size(), runs, wins,
              runs > 0 ? 100.0 * wins / runs : 0.0);
  std::printf("Not won safely in time:%s\n", notInTime.empty() ? " none" : notInTime.c_str());
  std::printf("Spikes:%s\n", spikes.empty() ? " none" : spikes.c_str());
  std::printf("Table: %s; difficulty curve: %s\n", options.TablePath.c_str(), picture.c_str());
  return code;
}

}  // namespace Game
