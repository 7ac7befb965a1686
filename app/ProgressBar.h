#pragma once

#include <cstdio>
#include <string>

namespace Game {

// A progress bar on a terminal: one line redrawn in place ("[#####.....] 5/10 label"); where
// the output is not a terminal (a log, a pipe) a line is written at every tenth instead.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out = stdout);
  void Show(int done, int total, const std::string& label);
  // Ends the line a terminal bar is drawn on.
  void Finish();

  static std::string Bar(int done, int total, int width = 30);

 private:
  std::FILE* _out;
  bool _terminal;
  int _lastTenth = -1;
  bool _drawn = false;
};

}  // namespace Game
