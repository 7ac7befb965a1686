/*
 * Splits the command line in one pass: the bot's arguments are parsed into AutoplayOptions and the
 * rest are collected for the game. The mode flag is searched for first, wherever it stands,
 * because it decides which options are recognised and how the value of --levels is read. The
 * caller's list is replaced only after every check has passed, so a failure leaves it as it was.
 */
#include "app/AutoplayOptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Game {
namespace {

// The whole text must be one number: "12x" fails because reading stops at the x, though out
// already holds 12 by then. Empty text, a leading space or plus sign, and a value too large for
// int fail as well.
bool ReadInt(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* AutoplayUsage() {
  return "  --autoplay [--window] [--levels N] [--seed S] [--reaction SECONDS]\n"
         "                    the game plays itself (headless unless --window) through N\n"
         "                    attempts at levels, then prints a summary\n"
         "  --report [--levels A-B] [--generated N] [--runs R] [--seed S] [--reaction SECONDS]\n"
         "           [--out FILE.csv|FILE.md] [--picture FILE.png] [--coins C] [--boosters B]\n"
         "                    the bot plays every shipped level (A to B) and N generated ones\n"
         "                    R times each, headless, and writes the table and the difficulty\n"
         "                    curve\n";
}

engine::Result<std::optional<AutoplayOptions>> TakeAutoplayOptions(std::vector<std::string>& args) {
  using R = engine::Result<std::optional<AutoplayOptions>>;
  const bool autoplay = std::find(args.begin(), args.end(), "--autoplay") != args.end();
  const bool report = std::find(args.begin(), args.end(), "--report") != args.end();
  if (!autoplay && !report) return std::optional<AutoplayOptions>{};
  if (autoplay && report) return R::Fail("--autoplay and --report cannot be used together");
  AutoplayOptions o;
  o.Autoplay = autoplay;
  o.Report = report;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value so that the loop does not read it again as an option. A missing or
    // empty value gives null and leaves i where it is.
    auto value = [&]() -> const std::string* {
      return i + 1 < args.size() && !args[i + 1].empty() ? &args[++i] : nullptr;
    };
    // Returns the error text, or nothing on success. A rejected number may already be in out,
    // which does no harm because the check at the end of the loop body then drops the options.
    auto positive = [&](const char* name, int& out, int min) -> std::optional<std::string> {
      const std::string* v = value();
      if (!v || !ReadInt(*v, out) || out < min)
        return fmt::format("{} needs a whole number of at least {}", name, min);
      return std::nullopt;
    };
    std::optional<std::string> error;
    // Both flags were handled before the loop; the empty branch keeps them out of rest.
    if (a == "--autoplay" || a == "--report") {
    } else if (a == "--window" && autoplay) {
      o.Window = true;
    } else if (a == "--levels") {
      const std::string* v = value();
      if (!v) return R::Fail("--levels needs a number (--autoplay) or a range A-B (--report)");
      if (autoplay) {
        if (!ReadInt(*v, o.Levels) || o.Levels < 1)
          return R::Fail(fmt::format("--levels: '{}' is not a positive whole number", *v));
      } else {
        // "3-7" gives levels 3 to 7, and "5" alone gives 5 to 5. "3-" and "-3" fail, since one
        // side of the dash is empty.
        const size_t dash = v->find('-');
        int first = 0, last = 0;
        const bool ok = dash == std::string::npos ? ReadInt(*v, first) && (last = first, true)
                                                  : ReadInt(v->substr(0, dash), first) &&
                                                        ReadInt(v->substr(dash + 1), last);
        // Refuses "0-4" for its start and "7-3" for its order.
        if (!ok || first < 1 || last < first)
          return R::Fail(fmt::format("--levels: '{}' is not a range A-B of levels from 1", *v));
        o.FirstLevel = first;
        o.LastLevel = last;
      }
    } else if (a == "--seed") {
      int seed = 0;
      error = positive("--seed", seed, 0);
      o.Seed = static_cast<uint32_t>(seed);
    } else if (a == "--reaction") {
      const std::string* v = value();
      // -1 stands for a missing or unreadable value, so one range check below covers every
      // failure.
      float seconds = -1;
      if (v) {
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seconds);
        if (ec != std::errc() || end != v->data() + v->size()) seconds = -1;
      }
      // Written as a negation so that "nan", which from_chars accepts, is refused too.
      if (!(seconds >= 0 && seconds <= 10))
        return R::Fail("--reaction needs seconds from 0 to 10 (e.g. 1.0)");
      o.Reaction = seconds;
    } else if (a == "--generated" && report) {
      error = positive("--generated", o.Generated, 0);
    } else if (a == "--runs" && report) {
      error = positive("--runs", o.Runs, 1);
    } else if (a == "--coins" && report) {
      error = positive("--coins", o.Coins, 0);
    } else if (a == "--boosters" && report) {
      error = positive("--boosters", o.Boosters, 0);
    } else if (a == "--out" && report) {
      const std::string* v = value();
      if (!v) return R::Fail("--out needs a file name (.csv or .md)");
      o.TablePath = *v;
    } else if (a == "--picture" && report) {
      const std::string* v = value();
      if (!v) return R::Fail("--picture needs a file name (.png)");
      o.PicturePath = *v;
    } else {
      // An option of the other mode also lands here, such as --runs with --autoplay or --window
      // with --report.
      rest.push_back(a);
    }
    if (error) return R::Fail(*error);
  }
  // A report run hands nothing on to the game, so leftovers are errors; with --autoplay they stay
  // in the list.
  if (report && !rest.empty())
    return R::Fail(fmt::format("--report: unknown argument '{}'", rest.front()));
  // A --headless already given is not added twice, and one given next to --window is kept.
  if (autoplay && !o.Window && std::find(rest.begin(), rest.end(), "--headless") == rest.end())
    rest.push_back("--headless");
  args = std::move(rest);
  return std::optional<AutoplayOptions>{o};
}

}  // namespace Game
