/*
 * Owns an SDL window with its OpenGL context and carries system events into a World. Create opens
 * the window through TryOpen and, when that fails and the environment names no video driver, tries
 * once more with SDL's offscreen driver. PumpEvents reads the sizes afresh on each call, then
 * drains the SDL queue: pointer positions become drawable pixels counted from the bottom and go to
 * Input, typed text goes to TextInput, and pause, focus and quit go to the World. The last
 * ordinary size and position is kept in _placement, which full screen, maximised and minimised
 * states leave alone.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Opens video, the window and a 3.3 core context with the current driver; null and a
// message on failure (video is shut down again then).
SDL_Window* TryOpen(const WindowOptions& options, SDL_GLContext& context, std::string& error) {
  // Each failure below undoes what was opened before it, in reverse order, so that Create can try
  // again with another driver.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when the window and context are created, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  WindowPlacement place;
  place.Width = options.Width;
  place.Height = options.Height;
  // The displays can be listed only once video is initialised, which is why the remembered
  // placement is checked here and not by the caller.
  if (options.Remembered)
    place = WindowPlacement::Validated(options.Remembered, Window::UsableDisplays());
  // X and Y are tested for presence, not for value, so a coordinate of 0 is honoured; each missing
  // one is centred on its own.
  SDL_Window* window = SDL_CreateWindow(
      options.Title.c_str(), place.X ? *place.X : static_cast<int>(SDL_WINDOWPOS_CENTERED),
      place.Y ? *place.Y : static_cast<int>(SDL_WINDOWPOS_CENTERED), place.Width, place.Height,
      flags);
  if (!window) {
    error = fmt::format("no window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  context = SDL_GL_CreateContext(window);
  if (!context) {
    error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33. It reads
  // the current context, which SDL_GL_CreateContext has just set.
  if (epoxy_gl_version() < 33) {
    error = fmt::format("OpenGL {} is below 3.3", epoxy_gl_version());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return window;
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Create(const WindowOptions& options) {
  // Otherwise SDL would also send mouse events for touches, and one finger would arrive as two
  // pointers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Makes Android's back button arrive as a key, which PumpEvents turns into a back press, instead
  // of leaving the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_GLContext context = nullptr;
  std::string firstError;
  SDL_Window* window = TryOpen(options, context, firstError);
  std::string tried = SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "default";
  // Without a display (no X server), SDL's offscreen driver still gives a context via EGL.
  if (!window && !SDL_getenv("SDL_VIDEODRIVER")) {
    // The hint matters only while video is being initialised. It is cleared right after the
    // attempt, so a later choice of driver does not inherit it.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string secondError;
    window = TryOpen(options, context, secondError);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (!window)
      return Result<std::unique_ptr<Window>>::Fail(
          fmt::format("no display: the default video driver failed ({}) and the offscreen "
                      "driver failed ({})",
                      firstError, secondError));
  } else if (!window) {
    return Result<std::unique_ptr<Window>>::Fail(
        fmt::format("no display: video driver '{}' failed ({})", tried, firstError));
  }
  // Acts on the current context, so it has to follow TryOpen. Missing vsync is not fatal, and is
  // logged only when it was asked for.
  if (SDL_GL_SetSwapInterval(options.VSync ? 1 : 0) != 0 && options.VSync)
    Log::Info("Window: vsync unavailable ({})", SDL_GetError());
  return std::unique_ptr<Window>(new Window(window, context));
}

Window::Window(SDL_Window* window, void* context) : _window(window), _context(context) {
  // -1 marks a free slot; FingerFor relies on it.
  for (auto& f : _fingers) f = -1;
  // Takes the opening placement, so there can be one before events are first pumped.
  RecordPlacement();
}

std::vector<DesktopRect> Window::UsableDisplays() {
  std::vector<DesktopRect> displays;
  // SDL returns a negative count on error; the loop then does not run and the list is empty.
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    // Usable bounds leave out areas such as taskbars. When they cannot be read the full bounds
    // serve, and a display that gives neither is skipped.
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  return displays;
}

void Window::RecordPlacement() {
  // In these states the window's size and position are not the ones to go back to, so the last
  // ordinary placement is kept.
  const Uint32 flags = SDL_GetWindowFlags(_window);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
               SDL_WINDOW_MINIMIZED))
    return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(_window, &w, &h);
  SDL_GetWindowPosition(_window, &x, &y);
  if (w <= 0 || h <= 0) return;
  _placement.Width = w;
  _placement.Height = h;
  _placement.X = x;
  _placement.Y = y;
}

void Window::SetIcon(int width, int height, const std::vector<uint8_t>& rgba) {
  // Four bytes per pixel: a 32 by 32 icon needs exactly 4096. A mismatch returns quietly, before
  // SDL could read past the pixels.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return;
  // SDL copies the pixels; the surface only borrows them for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warning("Window: no icon ({})", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(_window, surface);
  SDL_FreeSurface(surface);
}

bool Window::Fullscreen() const {
  return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) !=
         0;
}

void Window::SetFullscreen(bool fullscreen) {
  if (fullscreen == Fullscreen()) return;
  // Must come before the switch: once the window is full screen RecordPlacement returns early, and
  // a move since the last PumpEvents would be lost.
  RecordPlacement();
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning("Window: full screen {} failed ({})", fullscreen ? "on" : "off", SDL_GetError());
}

Window::~Window() {
  // The context is deleted before the window it was created for.
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  SDL_DestroyWindow(_window);
  // Video stays initialised until the process ends: shutting it down unloads the GL
  // driver, and a later window would pay for loading it again.
}

// Counts pixels, which can outnumber the window's points on a high-density display; use this for
// rendering, not the window size.
int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return h;
}

std::string Window::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

float Window::DisplayDpi() const {
  const int display = SDL_GetWindowDisplayIndex(_window);
  float diagonal = 0;
  // 0 stands for an unknown density, and readDpi in PumpEvents then leaves the world's value as it
  // is.
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return 0;
  return diagonal > 0 ? diagonal : 0;
}

void Window::Present() {
  SDL_GL_SwapWindow(_window);
}

// Call after drawing and before Present, as the back buffer's contents are undefined after a swap.
// The result is tightly packed RGBA, top row first.
std::vector<uint8_t> Window::ReadDrawnFrame() const {
  const int w = DrawableWidth(), h = DrawableHeight();
  std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  GLint readFbo = 0;
  // The read binding is saved so that a caller with its own framebuffer bound finds it in place
  // afterwards.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
  // GL rows run bottom to top.
  std::vector<uint8_t> out(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // With a height of 3, output rows 0, 1 and 2 come from raw rows 2, 1 and 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(raw.data() + static_cast<size_t>(h - 1 - y) * row, row,
                out.data() + static_cast<size_t>(y) * row);
  return out;
}

// Maps SDL's finger id to a small slot number that serves as the pointer id. The whole table is
// searched for the finger before a free slot is given out, so a repeated down event gets the same
// slot. Returns -1 for an unknown finger when create is false, or when every slot is taken.
int Window::FingerFor(long long sdlFinger, bool create) {
  for (int i = 0; i < MaxFingers; ++i)
    if (_fingers[i] == sdlFinger) return i;
  if (!create) return -1;
  for (int i = 0; i < MaxFingers; ++i) {
    if (_fingers[i] == -1) {
      _fingers[i] = sdlFinger;
      return i;
    }
  }
  return -1;
}

void Window::PumpEvents(World& world) {
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  SDL_GL_GetDrawableSize(_window, &drawW, &drawH);
  SDL_GetWindowSize(_window, &winW, &winH);
  world.SetScreenSize(drawW, drawH);
  auto readDpi = [&] {
    // Set even when the density is unknown, so a failed query is not repeated on each call; a
    // change of display asks again.
    _dpiRead = true;
    if (const float dpi = DisplayDpi(); dpi > 0) world.SetDpi(dpi);
  };
  if (!_dpiRead) readDpi();
  // Mouse coordinates are window points, top-down; the engine wants drawable pixels,
  // bottom-up.
  float scaleX = winW > 0 ? static_cast<float>(drawW) / winW : 1.0f;
  float scaleY = winH > 0 ? static_cast<float>(drawH) / winH : 1.0f;
  // The added half aims at the centre of the point. In a window 100 points high drawn with 200
  // pixels, y = 0 becomes 200 - 0.5 * 2 = 199.
  auto fromMouse = [&](int x, int y) {
    return Vector2((static_cast<float>(x) + 0.5f) * scaleX,
                   static_cast<float>(drawH) - (static_cast<float>(y) + 0.5f) * scaleY);
  };
  // SDL gives touches as fractions of the window, so only the drawable size is needed: y = 0.25 at
  // a height of 800 becomes 600.
  auto fromTouch = [&](float x, float y) {
    return Vector2(x * static_cast<float>(drawW), (1.0f - y) * static_cast<float>(drawH));
  };
  Input& input = world.System<Input>();
  // SDL's text input (the on-screen keyboard on phones) is on exactly while a text field
  // has the focus; desktop SDL starts with it on.
  TextInput& text = world.System<TextInput>();
  if (text.Active() != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (text.Active())
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_TEXTINPUT:
        // Text may still be queued after the field has lost the focus; it is dropped then.
        if (text.Active()) text.PushText(e.text.text);
        break;
      case SDL_QUIT:
        // The loop carries on, so events queued behind the quit are still handled.
        world.Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        world.SetApplicationPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        world.SetApplicationPaused(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            // The flag lets only the first of several minimise events pause the world.
            if (!_minimized) {
              _minimized = true;
              world.SetApplicationPaused(true);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Maximising can also bring a minimised window back. The flag keeps maximising a
            // visible window from sending a resume that no pause came before.
            if (_minimized) {
              _minimized = false;
              world.SetApplicationPaused(false);
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            world.SetApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            world.SetApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            readDpi();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Asked for again because the event carries window points, not pixels. The touch
            // conversion captures drawW and drawH by reference, so later touches in this loop use
            // the new size.
            SDL_GL_GetDrawableSize(_window, &drawW, &drawH);
            world.SetScreenSize(drawW, drawH);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, so holding the key counts as one back press.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
          input.PushBack();
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) SetFullscreen(!Fullscreen());
        // Editing keys reach the focused text field; a held backspace repeats.
        if (text.Active() && e.key.keysym.sym == SDLK_BACKSPACE) text.PushBackspace();
        if (text.Active() && !e.key.repeat &&
            (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
          text.PushSubmit();
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events made from touches are skipped here, as the finger cases report those. The
        // mouse itself is sent as pointer 0.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        _mouseDown = true;
        input.Push({PointerEvent::Kind::Down, 0, fromMouse(e.button.x, e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        // Movement without the button held is not sent, so a mouse Move comes only between a Down
        // and its Up.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        input.Push({PointerEvent::Kind::Move, 0, fromMouse(e.motion.x, e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // A release whose press was not seen here, such as one begun outside the window, is
        // dropped.
        if (!_mouseDown) break;
        _mouseDown = false;
        input.Push({PointerEvent::Kind::Up, 0, fromMouse(e.button.x, e.button.y)});
        break;
      case SDL_FINGERDOWN: {
        // A finger beyond the last slot gets -1 and stays ignored until it is lifted, since motion
        // and release do not claim a slot.
        int id = FingerFor(e.tfinger.fingerId, true);
        if (id >= 0)
          input.Push({PointerEvent::Kind::Down, id, fromTouch(e.tfinger.x, e.tfinger.y)});
        break;
      }
      case SDL_FINGERMOTION: {
        int id = FingerFor(e.tfinger.fingerId, false);
        if (id >= 0)
          input.Push({PointerEvent::Kind::Move, id, fromTouch(e.tfinger.x, e.tfinger.y)});
        break;
      }
      case SDL_FINGERUP: {
        int id = FingerFor(e.tfinger.fingerId, false);
        if (id >= 0) {
          input.Push({PointerEvent::Kind::Up, id, fromTouch(e.tfinger.x, e.tfinger.y)});
          // Freed only after the Up has been sent with this id; the next finger to touch may then
          // reuse it.
          _fingers[id] = -1;
        }
        break;
      }
      default:
        break;
    }
  }
  // Done once the queue is empty, so the placement includes the moves and resizes just handled.
  RecordPlacement();
}

}  // namespace engine
