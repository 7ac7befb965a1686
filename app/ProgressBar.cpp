/*
 * Formats progress as a text bar and writes it to a stream, choosing between redrawing and
 * separate lines by a terminal check made once, at construction.
 */
#include "app/ProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace Game {

ProgressBar::ProgressBar(std::FILE* out) : _out(out), _terminal(isatty(fileno(out)) != 0) {}

// 5 of 10 at width 30 fills 15 cells. A total of zero or less draws an empty bar, and the clamp
// keeps both string lengths from going negative.
std::string ProgressBar::Bar(int done, int total, int width) {
  const int filled = total > 0 ? std::clamp(done * width / total, 0, width) : 0;
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(width - filled), '.') + "]";
}

void ProgressBar::Show(int done, int total, const std::string& label) {
  const std::string line =
      Bar(done, total) + " " + std::to_string(done) + "/" + std::to_string(total) + " " + label;
  if (_terminal) {
    // The escape sequence clears to the end of the line, so a shorter label leaves nothing of a
    // longer one behind.
    std::fprintf(_out, "\r%s\033[K", line.c_str());
    _drawn = true;
  } else {
    const int tenth = total > 0 ? done * 10 / total : 10;
    // The final count is written even when its tenth has already been reported.
    if (tenth == _lastTenth && done != total) return;
    _lastTenth = tenth;
    std::fprintf(_out, "%s\n", line.c_str());
  }
  std::fflush(_out);
}

void ProgressBar::Finish() {
  if (_terminal && _drawn) std::fprintf(_out, "\n");
  _drawn = false;
  std::fflush(_out);
}

}  // namespace Game
