// Saves rounds of values in a loop and reports each round's number on a pipe once its
// Save has returned, until the parent kills it. Arguments: <prefs file> <report fd>.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/prefs/Preferences.h"
#include "tests/engine/prefs/kill_child/KillRound.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <prefs file> <report fd>\n", argv[0]);
    return 1;
  }
  const int fd = std::atoi(argv[2]);
  engine::Preferences prefs(argv[1]);
  if (!prefs.IsPersistent()) return 2;

  int32_t round = prefs.GetInt("ROUND", 0);
  for (;;) {
    ++round;
    prefs.SetInt("ROUND", round);
    prefs.SetFloat("ROUND_F", killtest::FloatValue(round));
    for (int k = 0; k < killtest::StringKeyCount; ++k) {
      prefs.SetString(killtest::StringKey(k), killtest::StringValue(round, k));
    }
    prefs.DeleteKey(killtest::MarkerKey(round - 1));
    prefs.SetInt(killtest::MarkerKey(round), round);
    if (!prefs.Save()) return 3;
    if (write(fd, &round, sizeof round) != static_cast<ssize_t>(sizeof round)) return 4;
  }
}
