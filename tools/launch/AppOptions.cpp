/*
 * Turns a list of arguments into an AppOptions value in one pass from left to right, and holds the
 * help text. Plain flags set a bool, while options with a value take the following argument
 * through a shared lambda that moves the loop index on. The first bad argument ends the pass with
 * an error, and the options gathered so far are dropped. A repeated option overwrites its earlier
 * value. Help and version are only recorded, so the arguments after them are still checked.
 */
#include "tools/launch/AppOptions.h"

#include <charconv>

#include <fmt/format.h>

namespace Game {

const char* AppUsage() {
  return "usage: velmoth [--headless] [--frames N] [--screenshot FILE.png] [--script FILE.json] "
         "[--autoplay] [--level N] [--cheats] [--debug-channel PATH]\n"
         "  --headless        no window, fixed 1/60 s frames, as fast as possible\n"
         "  --frames N        stop after N frames\n"
         "  --screenshot FILE write a PNG of the last frame\n"
         "  --script FILE     play the steps of a JSON script (wait, down, move, up, "
         "screenshot)\n"
         "  --autoplay        the game plays itself (the bot's options below)\n"
         "  --level N         play level N (1 is the tutorial; default: the saved current "
         "level)\n"
         "  --cheats          the settings screen leads to the cheat screen (level, coins, "
         "boosters), for testing\n"
         "  --debug-channel PATH  answer drivers on a local socket at PATH (screens, state, "
         "board, holder), for end-to-end tests\n"
         "  --version         print the version and exit\n"
         "  --help            print this list and exit\n";
}

engine::Result<AppOptions> ParseAppOptions(const std::vector<std::string>& args) {
  using R = engine::Result<AppOptions>;
  AppOptions options;
  // Reading starts at index 0, so the caller must leave the program's own name out; it would be
  // refused as an unknown argument.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value it returns, so the loop's own ++i then skips it instead of reading it
    // as an option. A missing or empty value gives null and leaves i alone.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size() || args[i + 1].empty()) return nullptr;
      (void)what;
      return &args[++i];
    };
    if (a == "--headless") {
      options.Headless = true;
    } else if (a == "--autoplay") {
      options.Autoplay = true;
    } else if (a == "--cheats") {
      options.Cheats = true;
    } else if (a == "--help" || a == "-h") {
      options.Help = true;
    } else if (a == "--version") {
      options.Version = true;
    } else if (a == "--frames") {
      const std::string* v = value("N");
      if (!v) return R::Fail("--frames needs a number of frames");
      int64_t n = 0;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // from_chars stops at the first character it cannot use, so the end must be checked too:
      // "12x" yields 12 but stops at the x. Zero is refused because a Frames of 0 already means no
      // limit.
      if (ec != std::errc() || end != v->data() + v->size() || n <= 0)
        return R::Fail(fmt::format("--frames: '{}' is not a positive whole number", *v));
      options.Frames = n;
    } else if (a == "--screenshot") {
      const std::string* v = value("FILE");
      if (!v) return R::Fail("--screenshot needs a file name");
      options.ScreenshotPath = *v;
    } else if (a == "--script") {
      const std::string* v = value("FILE");
      if (!v) return R::Fail("--script needs a file name");
      options.ScriptPath = *v;
    } else if (a == "--debug-channel") {
      const std::string* v = value("PATH");
      if (!v) return R::Fail("--debug-channel needs a socket path");
      options.DebugChannelPath = *v;
    } else if (a == "--level") {
      const std::string* v = value("N");
      if (!v) return R::Fail("--level needs a level number");
      int n = 0;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // Tested first so that a number too big for int, such as 99999999999, gets its own message
      // instead of being called not whole.
      if (ec == std::errc::result_out_of_range)
        return R::Fail(fmt::format("--level: '{}' is too large for a level number", *v));
      if (ec != std::errc() || end != v->data() + v->size())
        return R::Fail(fmt::format("--level: '{}' is not a whole number", *v));
      // 0 and -3 parse as whole numbers and are stopped here, so a Level that is set is at least
      // 1.
      if (n < 1) return R::Fail(fmt::format("--level: there is no level {}; levels start at 1", n));
      options.Level = n;
    } else {
      return R::Fail(fmt::format("unknown argument '{}'", a));
    }
  }
  return options;
}

}  // namespace Game
