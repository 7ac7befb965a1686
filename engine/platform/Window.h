#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/host/HostWindow.h"
#include "engine/platform/WindowPlacement.h"

struct SDL_Window;

namespace engine {

class World;

// How to open the window. Sizes are in window points; on high-DPI screens the drawable
// (and so the world's screen) has more pixels.
struct WindowOptions {
  std::string Title = "Velmoth";
  int Width = 540;
  int Height = 960;
  bool Resizable = true;
  // A hidden window still has a working OpenGL context: tests and headless screenshots
  // draw into it without showing anything.
  bool Hidden = false;
  bool VSync = true;
  // The size and place the window had in an earlier run; when given, it replaces Width and
  // Height, validated against the displays attached now (WindowPlacement::Validated), so a
  // bad or off-screen one opens the default window instead.
  std::optional<WindowPlacement> Remembered;
};

// An SDL window with an OpenGL 3.3 core context, and the pump that turns SDL events into
// the world's input and application events. Made by the program (or a test) on the main
// thread, before the renderer; the context is current on that thread for the window's
// whole life. Destroying it destroys the context, so the renderer must let go first. A
// windowed engine::Host runs the frames: it pumps, steps and presents through this window.
class Window : public HostWindow {
 public:
  // Opens the window. Tries the platform's video driver first, then SDL's offscreen
  // driver (EGL, no X server needed); fails with a message saying why when neither gives
  // an OpenGL 3.3 context, so the caller can run headless instead.
  static Result<std::unique_ptr<Window>> Create(const WindowOptions& options = {});
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable in pixels (what OpenGL renders into).
  int DrawableWidth() const;
  int DrawableHeight() const;
  // SDL's name for the video driver in use ("x11", "offscreen", ...).
  std::string VideoDriver() const;
  // Dots per inch (diagonal) of the display the window is on; 0 when the driver does not
  // know (the offscreen driver, some X servers).
  float DisplayDpi() const;

  // Reads every pending event and hands it on: mouse and touch to Input as pointer
  // events of finger 0 (bottom-left origin, drawable pixels), Escape and Android back as
  // the back key, minimise and restore as application pause, focus changes as
  // application focus, size changes as the world's screen size, and a quit request as
  // World::Quit(). Also sets the world's screen size to the drawable size, and the world's
  // Dpi to DisplayDpi() on the first pump and when the window moves to another display
  // (where the driver knows it; a headless world keeps the Dpi it was given).
  void PumpEvents(World& world) override;
  // Shows the frame drawn since the last call.
  void Present() override;
  // The pixels drawn into the window since the last Present (its back buffer), RGBA, row
  // 0 at the top, DrawableWidth() × DrawableHeight(); for tests that check what the window
  // would show.
  std::vector<uint8_t> ReadDrawnFrame() const;
  bool Minimized() const override { return _minimized; }
  // False from a focus loss until the focus comes back; a new window counts as focused
  // (some window managers never report a first focus gain).
  bool Focused() const override { return _focused; }

  // The window's picture in the desktop's task bar and title bar: RGBA, row 0 at the top,
  // width × height × 4 bytes; a wrong size is ignored.
  void SetIcon(int width, int height, const std::vector<uint8_t>& rgba);
  // Full screen on the window's display at the desktop's resolution, or back to the window
  // it was. F11 toggles it while the events are pumped.
  void SetFullscreen(bool fullscreen);
  bool Fullscreen() const;
  // The window's size and place as the player last left it in the normal state: while it is
  // full screen, maximised or minimised, the window it had before; for remembering it
  // between runs.
  WindowPlacement Placement() const { return _placement; }
  // The usable areas of the displays attached (without task bars, where the driver knows).
  static std::vector<DesktopRect> UsableDisplays();

 private:
  Window(SDL_Window* window, void* context);
  // The engine finger of an SDL finger; with `create` a free one is taken; -1 when none.
  int FingerFor(long long sdlFinger, bool create);
  // Takes the window's size and place into _placement while it is in the normal state.
  void RecordPlacement();

  SDL_Window* _window;
  void* _context;
  bool _minimized = false;
  bool _focused = true;
  WindowPlacement _placement;
  // SDL finger ids of the fingers down now, by engine finger id (-1 free). The first finger
  // down becomes finger 0, like the mouse.
  static constexpr int MaxFingers = 10;
  long long _fingers[MaxFingers];
  bool _mouseDown = false;
  bool _dpiRead = false;
};

}  // namespace engine
