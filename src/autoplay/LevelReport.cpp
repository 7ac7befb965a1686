#include "src/autoplay/LevelReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "src/core/C.h"
#include "src/flow/LevelPlayFlow.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/LevelManager.h"

namespace Game {
namespace {

constexpr float kFrame = 1.0f / 60;
// Game seconds a run may take beyond its countdown and revives before it counts as stuck.
constexpr float kSlackSeconds = 120;
// Game seconds a won run is given for the level end (bonus stars, the next level's load).
constexpr float kLevelEndSeconds = 5;

// Game seconds a level is given to begin after Play (its load step comes 0.2 s later).
constexpr float kLoadSeconds = 2;

// Level `number`'s attempt has begun: loaded, running, its objects coming or there.
bool Begun(const LevelPlayFlow& flow, int number) {
  const GameplayController* c = flow.Controller();
  return c && !c->IsOver() && c->CurrentLevelData().Index == number && c->Board() &&
         (c->Board()->ObjectCount() > 0 || c->PendingDrops() > 0);
}

struct Tally {
  int wins = 0, safe = 0, boosters = 0, revives = 0;
  float left = 0, minLeft = 0, stars = 0, used = 0;
};

void Count(Tally& t, const Autoplayer::Attempt& a, float margin) {
  t.boosters += a.Boosters;
  t.revives += a.Revives;
  if (!a.Won) {
    t.used += a.Duration > 0 ? 1.0f : 0.0f;
    return;
  }
  t.minLeft = t.wins == 0 ? a.SecondsLeft : std::min(t.minLeft, a.SecondsLeft);
  ++t.wins;
  t.left += a.SecondsLeft;
  t.stars += static_cast<float>(a.Stars);
  // Seconds a Time booster or a revive gave back do not hide the time the level took.
  if (a.Duration > 0)
    t.used += std::clamp(a.SecondsPlayed / static_cast<float>(a.Duration), 0.0f, 1.0f);
  const bool inTime = a.Duration <= 0 || a.SecondsLeft >= margin * static_cast<float>(a.Duration);
  if (a.Boosters == 0 && a.Revives == 0 && inTime) ++t.safe;
}

}  // namespace

std::vector<LevelReport::Row> LevelReport::Run(engine::World& world, LevelPlayFlow& flow,
                                               const std::function<void()>& runFrame,
                                               const Options& options,
                                               const std::function<void(int, int)>& progress) {
  std::vector<Row> rows;
  PlayerProfile* profile = flow.Profile();
  LevelManager* levels = flow.Levels();
  if (!profile || !levels) return rows;
  // Each generated level as it was generated first, so that every run plays the same one.
  std::map<int, LevelData> generated;
  const int total = static_cast<int>(options.Levels.size()) * options.Runs;
  int done = 0;
  for (int number : options.Levels) {
    Row row;
    row.Level = number;
    row.Generated = number >= options.FirstGenerated;
    Tally tally;
    for (int run = 0; run < options.Runs; ++run) {
      engine::Random::Seed(options.Seed * 7919u + static_cast<uint32_t>(number) * 131u +
                           static_cast<uint32_t>(run));
      profile->SetCoin(options.StartCoins);
      for (ResourceID type : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
        profile->SetCountBooster(type, options.StartBoosters);
      if (auto it = generated.find(number); it != generated.end())
        levels->SetCurrentLevelGenerate(it->second);

      if (auto played = flow.Play(number); !played) {
        engine::Log::Error("LevelReport: {}", played.ErrorMessage());
        break;
      }
      // The bot comes in once this level's attempt has begun: a load still pending from the
      // run before (the flow's next level after a win) runs first and must not be taken for
      // this run.
      for (float t = 0; t < kLoadSeconds && !Begun(flow, number); t += kFrame) runFrame();
      Autoplayer::Settings settings = options.Bot;
      settings.Seed =
          options.Seed + static_cast<uint32_t>(number) * 1000u + static_cast<uint32_t>(run);
      Autoplayer bot(
          world, [&flow] { return flow.Controller(); }, *profile, settings);
      bool ended = false;
      Autoplayer::Attempt result;
      bot.OnAttemptEnd = [&](const Autoplayer::Attempt& a) {
        ended = true;
        result = a;
      };
      // Between runs the report, not the bot, chooses the level.
      bot.MayStartLevel = [] { return false; };
      const LevelData& level = flow.CurrentLevelData();
      if (row.Generated && !generated.count(number)) generated[number] = level;
      row.Groups = static_cast<int>(level.Board.size());
      row.Duration = level.Duration;
      const float budget = static_cast<float>(std::max(0, level.Duration)) +
                           static_cast<float>(settings.MaxRevives) * C::GameConfig::BonusTime +
                           kSlackSeconds;
      for (float t = 0; t < budget && !ended; t += kFrame) {
        bot.Step(kFrame);
        runFrame();
      }
      if (!ended) {
        // Stuck: the attempt neither ended nor was given up; it is a loss.
        result.Level = number;
        result.Duration = level.Duration;
        result.Won = false;
        engine::Log::Warning("LevelReport: level {} run {} did not end in {:.0f} s", number, run,
                             budget);
      }
      // The flow goes on by itself (the next level after a win, the same one after a loss);
      // the next run starts once that load has run, so that no load is left pending.
      const int before = profile->CurrentLevel();
      for (float t = 0; t < kLevelEndSeconds; t += kFrame) {
        const int next = profile->CurrentLevel();
        if ((!result.Won || next != before) && Begun(flow, next)) break;
        runFrame();
      }
      Count(tally, result, options.Margin);
      ++row.Runs;
      if (progress) progress(++done, total);
    }
    row.Wins = tally.wins;
    row.SafeWins = tally.safe;
    if (tally.wins > 0) {
      row.MeanSecondsLeft = tally.left / static_cast<float>(tally.wins);
      row.MinSecondsLeft = tally.minLeft;
      row.MeanStars = tally.stars / static_cast<float>(tally.wins);
    }
    if (row.Runs > 0) {
      row.MeanBoosters = static_cast<float>(tally.boosters) / static_cast<float>(row.Runs);
      row.MeanRevives = static_cast<float>(tally.revives) / static_cast<float>(row.Runs);
      row.Used = tally.used / static_cast<float>(row.Runs);
    }
    row.NotWonInTime = row.SafeWins < row.Runs;
    rows.push_back(row);
  }
  FlagSpikes(rows, options);
  return rows;
}

void LevelReport::FlagSpikes(std::vector<Row>& rows, const Options& options) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].Spike = false;
    const size_t from = i >= static_cast<size_t>(options.SpikeWindow)
                            ? i - static_cast<size_t>(options.SpikeWindow)
                            : 0;
    // The levels before it that have a countdown (the tutorial's 0 says nothing).
    float sum = 0;
    int counted = 0;
    for (size_t j = from; j < i; ++j)
      if (rows[j].Duration > 0) {
        sum += rows[j].Used;
        ++counted;
      }
    if (counted == 0) continue;
    const float mean = sum / static_cast<float>(counted);
    rows[i].Spike = rows[i].Duration > 0 && rows[i].Used - mean >= options.SpikeRise;
  }
}

namespace {

std::string Flags(const LevelReport::Row& r) {
  std::string f;
  if (r.NotWonInTime) f += "not won in time";
  if (r.Spike) f += f.empty() ? "spike" : "; spike";
  return f;
}

}  // namespace

std::string LevelReport::ToCsv(const std::vector<Row>& rows) {
  std::string out =
      "level,generated,groups,duration_s,runs,wins,win_rate,safe_wins,mean_seconds_left,"
      "min_seconds_left,mean_stars,mean_boosters,mean_revives,time_used,flags\n";
  for (const Row& r : rows)
    out += fmt::format("{},{},{},{},{},{},{:.2f},{},{:.1f},{:.1f},{:.1f},{:.2f},{:.2f},{:.2f},{}\n",
                       r.Level, r.Generated ? 1 : 0, r.Groups, r.Duration, r.Runs, r.Wins,
                       r.WinRate(), r.SafeWins, r.MeanSecondsLeft, r.MinSecondsLeft, r.MeanStars,
                       r.MeanBoosters, r.MeanRevives, r.Used, Flags(r));
  return out;
}

std::string LevelReport::ToMarkdown(const std::vector<Row>& rows) {
  std::string out =
      "| level | groups | countdown (s) | runs | win rate | safe wins | seconds left (mean / min) "
      "| stars | boosters | revives | time used | flags |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
  for (const Row& r : rows)
    out += fmt::format(
        "| {}{} | {} | {} | {} | {:.0f}% | {} | {:.1f} / {:.1f} | {:.1f} | {:.2f} | {:.2f} | "
        "{:.0f}% | {} |\n",
        r.Level, r.Generated ? " (gen.)" : "", r.Groups, r.Duration > 0 ? r.Duration : 0, r.Runs,
        r.WinRate() * 100, r.SafeWins, r.MeanSecondsLeft, r.MinSecondsLeft, r.MeanStars,
        r.MeanBoosters, r.MeanRevives, r.Used * 100, Flags(r));
  return out;
}

}  // namespace Game
