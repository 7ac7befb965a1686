#include "tools/demo/DemoProgram.h"

// The game. Until the level play is in, it opens the demo scene, with the demo's options
// (`velmoth --help`), so `make run` shows something.
int main(int argc, char** argv) {
  return Game::RunDemoProgram("velmoth", argc, argv);
}
