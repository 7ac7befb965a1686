#pragma once

namespace Game {

// The whole demo program behind `velmoth_demo` (and, until the level play is in, behind
// `velmoth`): reads the command line (AppOptions), settles the assets root, opens a window
// or runs headless (a hidden window when a headless run takes pictures), builds the
// DemoScene and runs it on an engine::Host until it quits, the frame limit is spent, the
// play script ends (headless) or a signal arrives; then writes the screenshot asked for.
// `program` names the executable in messages. Main thread; returns the exit code: 0, 1
// when a screenshot could not be written or a script step failed, 2 for a bad command line
// or script.
int RunDemoProgram(const char* program, int argc, char** argv);

}  // namespace Game
