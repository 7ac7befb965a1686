#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/autoplay/Autoplayer.h"

namespace engine {
class World;
}

namespace Game {

class LevelPlayFlow;

// The bot's verdict on levels: each level played a number of times from a fixed start
// (coins, boosters), one table row per level. Run drives a started LevelPlayFlow through
// the Autoplayer on the caller's frames (`runFrame` steps the world by one frame; headless
// it runs as fast as the CPU allows). Generated levels (numbers past the hand-made list)
// are generated once, in order, and every run of one plays that same level. Main thread.
class LevelReport {
 public:
  struct Options {
    // Level numbers, in play order.
    std::vector<int> Levels;
    // The first generated level number: the count of hand-made levels.
    int FirstGenerated = 0;
    int Runs = 3;
    uint32_t Seed = 1;
    Autoplayer::Settings Bot;
    // What each run starts with: coins (revives cost coins) and the stock of every booster.
    int StartCoins = 0;
    int StartBoosters = 0;
    // A win counts as safe with at least this share of the countdown left.
    float Margin = 0.1f;
    // A level whose share of the countdown used rises this much above the mean of the
    // SpikeWindow levels before it (those with a countdown) is a spike.
    float SpikeRise = 0.2f;
    int SpikeWindow = 5;
  };

  struct Row {
    int Level = 0;
    bool Generated = false;
    int Groups = 0;
    int Duration = 0;
    int Runs = 0;
    int Wins = 0;
    // Won with no booster and no revive, with at least the margin left.
    int SafeWins = 0;
    float MeanSecondsLeft = 0;  // over the wins
    float MinSecondsLeft = 0;   // over the wins
    float MeanStars = 0;        // over the wins
    float MeanBoosters = 0;     // over all runs
    float MeanRevives = 0;      // over all runs
    // Share of the countdown the runs played, seconds given back by boosters and revives
    // not taken off (1 for a loss); 0 without a countdown.
    float Used = 0;
    bool Spike = false;
    // Some run was not won within the countdown without a revive or a booster.
    bool NotWonInTime = false;

    float WinRate() const { return Runs > 0 ? static_cast<float>(Wins) / Runs : 0; }
  };

  // Plays every level of `options` Runs times; `progress(done, total)` after each run.
  static std::vector<Row> Run(engine::World& world, LevelPlayFlow& flow,
                              const std::function<void()>& runFrame, const Options& options,
                              const std::function<void(int, int)>& progress = {});
  // Marks the spikes of `rows` (in level order) by Options' rule.
  static void FlagSpikes(std::vector<Row>& rows, const Options& options);
  static std::string ToCsv(const std::vector<Row>& rows);
  static std::string ToMarkdown(const std::vector<Row>& rows);
};

}  // namespace Game
