#include "app/LevelProgram.h"

// The game: plays level after level from the saved (or the asked) level; `velmoth --help`.
int main(int argc, char** argv) {
  return Game::RunLevelProgram("velmoth", argc, argv);
}
