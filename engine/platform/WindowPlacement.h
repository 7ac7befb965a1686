#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// A rectangle of the desktop in window points (SDL's screen coordinates, origin top-left).
struct DesktopRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The window's size, and its place on the desktop when known, kept between runs in a small
// text file of `key=value` lines (width, height, and x, y when placed). What is read back is
// never trusted: Validated() falls back to the default (540 × 960, centred) for a size out
// of range, one no display can hold, or a place where no display shows the window's top
// edge, so a file from another machine, another monitor layout or a damaged disk never
// opens a window the player cannot see or reach. Plain data; any thread.
class WindowPlacement {
 public:
  static constexpr int DefaultWidth = 540;
  static constexpr int DefaultHeight = 960;
  // Smaller than this the play area and its buttons are unusable.
  static constexpr int MinSide = 200;
  // What must be visible of a placed window: this much of its top edge, on one display.
  static constexpr int MinVisible = 64;

  int Width = DefaultWidth;
  int Height = DefaultHeight;
  // Empty: centred on the first display.
  std::optional<int> X;
  std::optional<int> Y;

  // Reads the text Serialize() writes; empty when a line is not `key=value`, a key is
  // unknown or repeated, a number is not a whole number, width or height is missing, or
  // only one of x and y is given.
  static std::optional<WindowPlacement> Parse(std::string_view text);
  std::string Serialize() const;

  // Reads a file; empty when it is missing, unreadable or does not Parse.
  static std::optional<WindowPlacement> Load(const std::filesystem::path& file);
  // Writes beside the file and renames over it, so a crash never leaves half a file;
  // makes the folder when missing.
  [[nodiscard]] Status Save(const std::filesystem::path& file) const;

  // What to open with, from what was saved (empty: nothing) and the usable areas of the
  // displays now attached. A size of MinSide to the largest display's usable size is kept;
  // a place is kept when one display shows MinVisible points of the window's top edge
  // (where the title bar is). Anything else is the default, centred. With no displays
  // known, a size in range is kept and the place dropped.
  static WindowPlacement Validated(const std::optional<WindowPlacement>& saved,
                                   const std::vector<DesktopRect>& displays);

  bool operator==(const WindowPlacement&) const = default;
};

}  // namespace engine
