/*
 * Hands the command line on unchanged and returns the demo program's result as the exit status.
 */
#include "tools/demo/DemoProgram.h"

int main(int argc, char** argv) {
  return Game::RunDemoProgram("velmoth_demo", argc, argv);
}
