#pragma once

#include <memory>
#include <string>
#include <vector>

#include "src/autoplay/LevelReport.h"

namespace engine {
class Image;
}

namespace Game {

// The difficulty curve of a level report as a picture, drawn pixel by pixel: one bar per
// row, left to right in row order, as high as the share of the countdown the bot used
// (grid lines at 25 % steps, a loss reaches the top), green for a level always won safely,
// orange for one won but only with boosters, revives or little time left, red for one the
// bot lost; a black dot marks the win rate on the same scale, a magenta triangle over a bar
// a spike, and a blue line the start of the generated levels. Level numbers label every
// tenth bar.
class DifficultyChart {
 public:
  static std::shared_ptr<engine::Image> Draw(const std::vector<LevelReport::Row>& rows,
                                             int width = 1000, int height = 420);
  // Draws and writes a PNG; false (logged) when it cannot be written.
  static bool Write(const std::vector<LevelReport::Row>& rows, const std::string& path);
};

}  // namespace Game
