#pragma once

namespace Game {

// The game program behind `velmoth`: reads the command line (AppOptions, with --level N),
// settles the assets root, opens a window with sound and vibration (SDL devices; a machine
// without them plays silently, said in the log) or runs headless with the silent devices
// (a hidden window when a headless run takes pictures), loads the first scene
// (FirstScene), starts the app services (AppServices: the host, analytics, remote
// configuration, notifications shown as a toast, the web date, the platform store's
// stand-in) and runs the game on the scene (GameFlow over the game's screens, UIFlowScreens,
// with the shop buying through that stand-in): the boot, home, the shop, play and the level
// end, with the host's ad manager over the ad network stand-in. --level N boots through the
// same flow straight into play at level N; --debug-channel PATH answers drivers on a local
// socket (DebugChannel, DebugAnswers) once a frame. `velmoth events ...` and
// `velmoth notices ...` run the service commands instead (RunServiceCommand). It runs on an
// engine::Host until the window closes, the frame limit is spent, the play script ends
// (headless) or a signal arrives; then it writes the screenshot asked for and saves the
// profile. `program` names the executable in messages. Main thread; returns the exit code:
// 0; 1 when the game's data cannot be read, a screenshot could not be written or a script
// step failed; 2 for a bad command line or script, or a debug channel that cannot open.
int RunLevelProgram(const char* program, int argc, char** argv);

}  // namespace Game
