#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/gfx/GfxScene.h"
#include "engine/host/Host.h"
#include "engine/models/Geometry.h"
#include "engine/platform/Window.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace testing_support {

// A world with a hidden window's GL context and an initialised renderer, a camera
// looking straight down at the origin (screen up = world +Z) and helpers to read pixels
// at screen points. Skips the test when no OpenGL 3.3 context can be made here.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WindowOptions options;
    options.Hidden = true;
    options.VSync = false;
    options.Width = 270;
    options.Height = 480;
    auto window = engine::Window::Create(options);
    if (!window) GTEST_SKIP() << "no OpenGL 3.3 context here: " << window.ErrorMessage();
    _window = std::move(window.Value());
    _window->PumpEvents(world);
    auto status = world.System<engine::Renderer>().InitGraphics();
    ASSERT_TRUE(status.Ok()) << status.ErrorMessage();
    renderer = &world.System<engine::Renderer>();

    engine::SceneObject* camObject = world.CreateObject("Camera");
    camObject->SetTag("MainCamera");
    camObject->GetTransform().SetPosition({0, 10, 0});
    camObject->GetTransform().SetEulerAngles({90, 0, 0});
    camera = camObject->AddComponent<engine::Camera>();
    camera->FieldOfView = 40;
    camera->BackgroundColor = {0.0f, 0.0f, 0.5f, 1};
  }

  void TearDown() override {
    if (renderer) renderer->ShutdownGraphics();
  }

  // A box-shaped object with a plain colour.
  engine::MeshRenderer* AddBox(const std::string& name, engine::Vector3 position,
                               engine::Vector3 size, engine::Color color) {
    if (!_box) {
      auto mesh = std::make_shared<engine::Mesh>(engine::geometry::Box({1, 1, 1}));
      mesh->RecalculateBounds();
      _box = mesh;
    }
    engine::SceneObject* o = world.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetLocalScale(size);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetMesh(_box);
    r->SurfaceMaterial.BaseColor = color;
    return r;
  }

  // Draws one frame and reads it back.
  std::shared_ptr<engine::Image> Frame() {
    host.RunFrame();
    auto image = renderer->ReadScreen();
    EXPECT_TRUE(image != nullptr);
    return image;
  }

  // The pixel at a screen point (origin bottom-left).
  static engine::Color At(const engine::Image& image, float x, float y) {
    int px = std::clamp(static_cast<int>(x), 0, image.Width() - 1);
    int py = std::clamp(image.Height() - 1 - static_cast<int>(y), 0, image.Height() - 1);
    return image.GetPixel(px, py);
  }
  engine::Color AtWorld(const engine::Image& image, engine::Vector3 world) const {
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    return At(image, s.x, s.y);
  }

  // A colour test loose enough for lighting and filtering differences: the channel that
  // should lead does so clearly.
  static bool IsMostly(engine::Color c, char channel) {
    float lead = channel == 'r' ? c.r : channel == 'g' ? c.g : c.b;
    float other1 = channel == 'r' ? c.g : c.r;
    float other2 = channel == 'b' ? c.g : c.b;
    return lead > 0.25f && lead > other1 * 1.8f + 0.05f && lead > other2 * 1.8f + 0.05f;
  }

  // Declared first so the GL context outlives the world's renderer.
  std::unique_ptr<engine::Window> _window;
  engine::World world;
  engine::Host host{world};
  engine::Renderer* renderer = nullptr;
  engine::Camera* camera = nullptr;

 private:
  std::shared_ptr<const engine::Mesh> _box;
};

}  // namespace testing_support
