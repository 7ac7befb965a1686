#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/gfx/GfxScene.h"
#include "engine/host/Host.h"
#include "engine/models/Geometry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "tests/support/GlFixture.h"

namespace testing_support {

// The pixel-test fixture (a hidden window's GL context, an initialised renderer) with a
// camera looking straight down at the origin (screen up = world +Z) and helpers to build
// plain boxes and read pixels at world points. Skips the test when no OpenGL 3.3 context
// can be made here.
class RenderFixture : public GlFixture<> {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::SceneObject* camObject = world.CreateObject("Camera");
    camObject->SetTag("MainCamera");
    camObject->GetTransform().SetPosition({0, 10, 0});
    camObject->GetTransform().SetEulerAngles({90, 0, 0});
    camera = camObject->AddComponent<engine::Camera>();
    camera->FieldOfView = 40;
    camera->BackgroundColor = {0.0f, 0.0f, 0.5f, 1};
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

  engine::Camera* camera = nullptr;

 private:
  std::shared_ptr<const engine::Mesh> _box;
};

}  // namespace testing_support
