#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gfx/Image.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace testing_support {

// A hidden window's OpenGL context with the world's renderer initialised on it, for tests
// that look at drawn pixels. It sits over a fixture that has a `world` and a `host`
// (WorldFixture, or one built on it).
//
// SetUp skips the test, saying why, where no OpenGL 3.3 context can be made (no display
// and no offscreen driver); a subclass calls GlFixture::SetUp first in its own SetUp and
// returns when IsSkipped() or HasFatalFailure(). Set windowWidth / windowHeight in the
// constructor to change the window size. TearDown frees the renderer's GL objects while
// the context still exists, then closes the window, before the world goes.
template <class Base = WorldFixture>
class GlFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    engine::WindowOptions options;
    options.Hidden = true;
    options.VSync = false;
    options.Width = windowWidth;
    options.Height = windowHeight;
    auto window = engine::Window::Create(options);
    if (!window)
      GTEST_SKIP() << "no OpenGL 3.3 context here (no display, or no GL driver; "
                      "scripts/run-tests.sh runs the tests under Xvfb): "
                   << window.ErrorMessage();
    _window = std::move(window.Value());
    _window->PumpEvents(this->world);
    auto& system = this->world.template System<engine::Renderer>();
    auto status = system.InitGraphics();
    ASSERT_TRUE(status.Ok()) << status.ErrorMessage();
    renderer = &system;
  }

  void TearDown() override {
    if (renderer) renderer->ShutdownGraphics();
    renderer = nullptr;
    _window.reset();
    Base::TearDown();
  }

  // The last drawn frame.
  std::shared_ptr<engine::Image> ReadScreen() {
    auto image = renderer->ReadScreen();
    EXPECT_NE(image, nullptr) << "the renderer gave no picture";
    return image;
  }
  // Draws one frame and reads it back.
  std::shared_ptr<engine::Image> RenderFrame() {
    this->host.RunFrame();
    return ReadScreen();
  }

  // The pixel at a screen point (origin bottom-left, as touches and cameras have it),
  // clamped to the picture.
  static engine::Color At(const engine::Image& image, float x, float y) {
    int px = std::clamp(static_cast<int>(x), 0, image.Width() - 1);
    int py = std::clamp(image.Height() - 1 - static_cast<int>(y), 0, image.Height() - 1);
    return image.GetPixel(px, py);
  }

  // Writes the picture as <name>.png into VELMOTH_SCREENSHOT_DIR when set, else into the
  // test's temporary folder, and returns the path written.
  static std::string SaveScreenshot(const engine::Image& image, const std::string& name) {
    const char* dir = std::getenv("VELMOTH_SCREENSHOT_DIR");
    const std::string base = dir && *dir ? std::string(dir) + "/" : ::testing::TempDir();
    const std::string path = base + name + ".png";
    EXPECT_TRUE(image.SavePng(path)) << path;
    return path;
  }

  // The hidden window the frames are drawn into.
  engine::Window& GetWindow() { return *_window; }

  int windowWidth = 270;
  int windowHeight = 480;
  engine::Renderer* renderer = nullptr;

 private:
  std::unique_ptr<engine::Window> _window;
};

}  // namespace testing_support
