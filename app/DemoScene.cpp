/*
 * Builds a walled box, falling objects and a small canvas out of meshes and sprites computed here,
 * without loading an asset. Build sets up camera and light, makes floor and walls from one scaled
 * unit cube, then gives each object a mesh kind in turn, a random pose and a DemoDrop that later
 * brings it down to the resting height measured here. One object is outlined and carries the
 * particle burst that DemoDrop plays on landing. The canvas comes last and depends on none of the
 * rest.
 */
#include "app/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/DemoDrop.h"
#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Random.h"
#include "engine/gfx/Sprite.h"
#include "engine/models/Geometry.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {
namespace {

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

constexpr float kHalfWidth = 3.0f;  // inner half size of the box along X
constexpr float kHalfDepth = 4.5f;  // along Z

// Computes the bounds while the mesh can still be changed; afterwards it is shared as const, and
// Build measures resting heights from the renderer's bounds.
std::shared_ptr<const Mesh> Finish(Mesh mesh) {
  mesh.RecalculateBounds();
  return std::make_shared<const Mesh>(std::move(mesh));
}

struct Kind {
  std::shared_ptr<const Mesh> Shape;
  Color Tint;
  float Gloss;
};

// Build hands the kinds out by index modulo their count, so 36 objects come as six of each. The
// colours are dereferenced unchecked, so each literal must stay a valid hex colour.
std::vector<Kind> MakeKinds() {
  namespace g = engine::geometry;
  std::vector<Kind> kinds;
  kinds.push_back(
      {Finish(g::RoundedBox({0.7f, 0.7f, 0.7f}, 0.08f, 2)), *Color::FromHex("E5484D"), 0.2f});
  std::vector<Vector2> sphere;
  // Half a circle from pole to pole: i = 0 gives (0, -0.42), i = 6 gives (0.42, 0) and i = 12
  // about (0, 0.42), so the turned surface closes on the axis at both ends.
  for (int i = 0; i <= 12; ++i) {
    float a = 3.14159265f * static_cast<float>(i) / 12.0f;
    sphere.push_back({0.42f * std::sin(a), -0.42f * std::cos(a)});
  }
  kinds.push_back({Finish(g::Lathe(sphere, false, 24, 360, 60)), *Color::FromHex("3E8EF7"), 0.7f});
  std::vector<Vector2> star;
  // Ten points 36 degrees apart, starting straight up: even ones are tips at radius 0.5, odd ones
  // notches at 0.22.
  for (int i = 0; i < 10; ++i) {
    float a = 3.14159265f * 2.0f * static_cast<float>(i) / 10.0f + 1.5707963f;
    float r = i % 2 ? 0.22f : 0.5f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  kinds.push_back({Finish(g::Extrude(star, 0.25f, 0.04f, 30)), *Color::FromHex("F7C62F"), 0.4f});
  std::vector<Vector2> hexagon;
  for (int i = 0; i < 6; ++i) {
    float a = 3.14159265f * 2.0f * static_cast<float>(i) / 6.0f;
    hexagon.push_back({0.4f * std::cos(a), 0.4f * std::sin(a)});
  }
  kinds.push_back({Finish(g::DoublePyramid(hexagon, 0.55f)), *Color::FromHex("9B59D0"), 0.9f});
  std::vector<Vector2> can = {{0, -0.35f}, {0.3f, -0.35f}, {0.3f, 0.35f}, {0, 0.35f}};
  kinds.push_back({Finish(g::Lathe(can, false, 24, 360, 45)), *Color::FromHex("34B36B"), 0.3f});
  kinds.push_back(
      {Finish(g::RoundedBox({0.9f, 0.35f, 0.5f}, 0.12f, 3)), *Color::FromHex("F08A3C"), 0.1f});
  return kinds;
}

// The scale equals the block's size in world units only because the cube passed in measures 1 on
// each side.
engine::SceneObject* AddBlock(engine::World& world, const std::string& name,
                              const std::shared_ptr<const Mesh>& cube, Vector3 position,
                              Vector3 size, Color color) {
  engine::SceneObject* o = world.CreateObject(name);
  o->SetLayer(engine::Layers::Ground);
  o->GetTransform().SetPosition(position);
  o->GetTransform().SetLocalScale(size);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->SetMesh(cube);
  r->SurfaceMaterial.BaseColor = color;
  return o;
}

// A white rounded rectangle with soft edges; `radius` pixels of corner become the
// nine-slice border.
std::shared_ptr<engine::Sprite> RoundedSprite(int size, int radius) {
  auto image = engine::Image::Create(size, size, Color::Clear());
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Clamping finds the nearest point of the square inset by radius, and d is the distance to
      // it. For size 64 and radius 24 that square spans 24 to 40: corner pixel (0, 0) has d about
      // 33.2 and stays clear, the middle has d 0. std::clamp needs ordered bounds, so radius may
      // be at most half of size.
      float cx = std::clamp(static_cast<float>(x) + 0.5f, static_cast<float>(radius),
                            static_cast<float>(size - radius));
      float cy = std::clamp(static_cast<float>(y) + 0.5f, static_cast<float>(radius),
                            static_cast<float>(size - radius));
      float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      float alpha = std::clamp(static_cast<float>(radius) - d, 0.0f, 1.0f);
      // A darker rim gives the button an edge the slicing must keep thin.
      float shade = d > static_cast<float>(radius) - 4.0f ? 0.75f : 1.0f;
      image->SetPixel(x, y, Color{shade, shade, shade, alpha});
    }
  }
  image->Touch();
  auto sprite = engine::Sprite::FromImage(image, "rounded");
  auto b = static_cast<float>(radius);
  // The border takes in the whole corner arc and the rim; at size 64 and radius 24 it leaves 16
  // pixels in the middle to stretch.
  sprite->Border = {b, b, b, b};
  return sprite;
}

// A filled five-point star on a clear square.
std::shared_ptr<engine::Sprite> StarSprite(int size) {
  auto image = engine::Image::Create(size, size, Color::Clear());
  auto half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float px = (static_cast<float>(x) + 0.5f - half) / half;
      float py = (half - static_cast<float>(y) - 0.5f) / half;
      float a = std::atan2(py, px) - 1.5707963f;
      // 1.2566371 is a fifth of a turn, so k runs from 0 to 1 between neighbouring tips, with one
      // tip straight up.
      float k = std::fmod(std::fabs(a), 1.2566371f) / 1.2566371f;
      // Gives 0.9 at a tip (k = 0), 0.675 at k = 0.25 and 0.45 in the notch (k = 0.5), so the tips
      // stop short of the sprite's edge.
      float edge = 0.45f + 0.5f * std::fabs(k - 0.5f) * 2.0f * 0.9f;
      if (std::hypot(px, py) < edge) image->SetPixel(x, y, Color::White());
    }
  }
  image->Touch();
  return engine::Sprite::FromImage(image, "star");
}

// One point serves as both anchors and as pivot, so position is the offset from that point of the
// parent to the same point of the rect.
engine::RectTransform* AddRect(engine::World& world, const std::string& name,
                               engine::SceneObject* parent, Vector2 anchor, Vector2 position,
                               Vector2 size) {
  engine::SceneObject* o = world.CreateObject(name, parent);
  o->SetLayer(engine::Layers::UI);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->AnchorMin = rt->AnchorMax = rt->Pivot = anchor;
  rt->AnchoredPosition = position;
  rt->SizeDelta = size;
  return rt;
}

void BuildCanvas(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("Canvas");
  root->SetLayer(engine::Layers::UI);
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>();
  auto rounded = RoundedSprite(64, 24);

  auto* panel = AddRect(world, "TopPanel", root, {0.5f, 1}, {0, -40}, {1000, 200});
  auto* panelImage = panel->Object().AddComponent<engine::UiImage>();
  panelImage->SetSprite(rounded);
  panelImage->Type = engine::UiImage::ImageType::Sliced;
  panelImage->SetColor(Color{0.12f, 0.16f, 0.28f, 0.85f});

  auto* icon = AddRect(world, "Icon", &panel->Object(), {0, 0.5f}, {110, 0}, {140, 140});
  auto* iconImage = icon->Object().AddComponent<engine::UiImage>();
  iconImage->SetSprite(StarSprite(64));
  iconImage->SetColor(*Color::FromHex("FFD23F"));

  auto* button = AddRect(world, "PlayButton", &panel->Object(), {1, 0.5f}, {-230, 0}, {380, 130});
  auto* buttonImage = button->Object().AddComponent<engine::UiImage>();
  buttonImage->SetSprite(rounded);
  buttonImage->Type = engine::UiImage::ImageType::Sliced;
  buttonImage->SetColor(*Color::FromHex("43C463"));
}

}  // namespace

DemoScene::Contents DemoScene::Build(engine::World& world, int objectCount) {
  Contents out;
  engine::SceneObject* camObject = world.CreateObject("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->GetTransform().SetPosition({0, 13.5f, -6.8f});
  camObject->GetTransform().LookAt({0, 0, 0.4f});
  auto* camera = camObject->AddComponent<engine::Camera>();
  camera->FieldOfView = 52;
  camera->BackgroundColor = *Color::FromHex("BFD8EE");
  // The canvas objects are all put on the UI layer, so masking it out keeps this camera from
  // drawing them.
  camera->CullingMask = engine::Layers::All & ~engine::Layers::Mask(engine::Layers::UI);

  engine::SceneObject* sun = world.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({58, -28, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->Intensity = 0.85f;
  light->ShadowStrength = 0.65f;

  auto cube = Finish(engine::geometry::Box({1, 1, 1}));
  const float wall = 0.3f, wallHeight = 0.9f;
  // The top face lies at y = 0, the floor level that the resting heights below assume.
  AddBlock(world, "Ground", cube, {0, -0.25f, 0}, {2 * kHalfWidth, 0.5f, 2 * kHalfDepth},
           *Color::FromHex("F2E6D0"));
  Color wallColor = *Color::FromHex("7FA7C9");
  // Moving the centre out by half the thickness puts the inner face at x = -3. The side walls are
  // 9.6 long and cover the corners; the near and far ones, 6 wide, fit between them.
  AddBlock(world, "WallLeft", cube, {-kHalfWidth - wall / 2, wallHeight / 2 - 0.5f, 0},
           {wall, wallHeight + 0.5f, 2 * kHalfDepth + 2 * wall}, wallColor);
  AddBlock(world, "WallRight", cube, {kHalfWidth + wall / 2, wallHeight / 2 - 0.5f, 0},
           {wall, wallHeight + 0.5f, 2 * kHalfDepth + 2 * wall}, wallColor);
  AddBlock(world, "WallNear", cube, {0, wallHeight / 2 - 0.5f, -kHalfDepth - wall / 2},
           {2 * kHalfWidth, wallHeight + 0.5f, wall}, wallColor);
  AddBlock(world, "WallFar", cube, {0, wallHeight / 2 - 0.5f, kHalfDepth + wall / 2},
           {2 * kHalfWidth, wallHeight + 0.5f, wall}, wallColor);

  auto kinds = MakeKinds();
  // At least one object keeps the grid divisions valid and gives Highlighted something to point
  // at.
  objectCount = std::max(objectCount, 1);
  // Spread the objects over a grid so they land side by side rather than inside each other.
  int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(objectCount * 0.66f))));
  // 36 objects give sqrt(23.76), rounded up to 5 columns, and (36 + 4) / 5 = 8 rows. With half a
  // unit kept free along each wall, a cell is then 1 by 1.
  int rows = (objectCount + columns - 1) / columns;
  float cellX = 2 * (kHalfWidth - 0.5f) / static_cast<float>(columns);
  float cellZ = 2 * (kHalfDepth - 0.5f) / static_cast<float>(rows);
  for (int i = 0; i < objectCount; ++i) {
    const Kind& kind = kinds[static_cast<size_t>(i) % kinds.size()];
    engine::SceneObject* o = world.CreateObject("Object" + std::to_string(i));
    o->SetLayer(engine::Layers::IdleObject);
    int cx = i % columns, cz = i / columns;
    // Jitter of at most 0.15 of a cell keeps each centre inside its own cell. With 36 objects, i =
    // 7 falls in column 2, row 1, around x = 0 and z = -2.5.
    Vector3 position{-kHalfWidth + 0.5f + (static_cast<float>(cx) + 0.5f) * cellX +
                         engine::Random::Range(-0.15f, 0.15f) * cellX,
                     engine::Random::Range(2.0f, 7.0f),
                     -kHalfDepth + 0.5f + (static_cast<float>(cz) + 0.5f) * cellZ +
                         engine::Random::Range(-0.15f, 0.15f) * cellZ};
    o->GetTransform().SetPosition(position);
    // Tipped over at random, then only turning about Y, so the resting height is known.
    Vector3 tilt{engine::Random::Range(0, 1) ? 90.0f : 0.0f, engine::Random::Range(0.0f, 360.0f),
                 0};
    o->GetTransform().SetEulerAngles(tilt);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetMesh(kind.Shape);
    r->SurfaceMaterial.BaseColor = kind.Tint;
    r->SurfaceMaterial.Gloss = kind.Gloss;
    // Read after mesh, position and rotation are set, since the world bounds depend on all three.
    // An untilted 0.7 cube gives -0.35, so its centre rests 0.35 above the floor.
    float lowest = r->WorldBounds().Min.y - position.y;
    auto* drop = o->AddComponent<DemoDrop>();
    drop->RestHeight = -lowest;
    drop->Spin = {0, engine::Random::Range(-90.0f, 90.0f), 0};
    out.Objects.push_back(o);
  }
  out.Highlighted = out.Objects[out.Objects.size() / 2]->GetComponent<engine::MeshRenderer>();
  out.Highlighted->Outlined = true;
  out.Highlighted->OutlineColor = *Color::FromHex("FFF36B");
  out.Highlighted->OutlineWidth = 5;
  // DemoDrop looks the burst up when it lands, so it may be added after the drop; the other
  // objects have none.
  auto* burst = out.Highlighted->Object().AddComponent<engine::ParticleBurst>();
  burst->StartColor = *Color::FromHex("FFE27A");
  burst->Count = 40;

  BuildCanvas(world);
  return out;
}

}  // namespace Game
