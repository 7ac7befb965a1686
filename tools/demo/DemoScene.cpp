/*
 * Fills a walled box with falling objects under a camera, a light and a small canvas, and drops
 * another group at each tap of a button. Build does the setup once: camera, light, walls, kinds,
 * then a shuffled grid of objects, and the canvas last. Spawn makes each object and records it in
 * _objects and _kindOfObject, two lists that match index for index; the second points into _kinds,
 * which must stay unchanged once objects exist. A tap runs DropGroup, which spawns and then
 * refreshes the caption. The catalogue, the camera template and the sprites each have a built-in
 * replacement.
 */
#include "tools/demo/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteFiles.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/models/ConvexHull.h"
#include "engine/models/Geometry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/util/UtilComponents.h"

namespace Game {
namespace {

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

// Relative to the assets root in force when Build runs.
constexpr const char* kCataloguePath = "Objects/catalogue.json";
constexpr const char* kCameraTemplate = "Gameplay/GameplayCamera";
constexpr float kWallThickness = 0.3f;
// A little more than the largest object at the board's size: the spacing of dropped objects.
constexpr float kObjectSize = 0.8f * BoardObjectTemplates::ModelScale + 0.1f;
// The walls' colliders reach far above what is drawn, so nothing dropped from above or
// thrown up by the pile can leave the box.
constexpr float kWallColliderTop = 10.0f;

// Computes the bounds while the mesh can still be changed; afterwards it is const and shared by
// all objects that draw it.
std::shared_ptr<const Mesh> Finish(Mesh mesh) {
  mesh.RecalculateBounds();
  return std::make_shared<const Mesh>(std::move(mesh));
}

// Needed for the built-in shapes only, since catalogue models bring their own hull.
std::shared_ptr<const engine::ConvexHull> HullOf(const Mesh& mesh) {
  std::vector<Vector3> points;
  points.reserve(mesh.Vertices.size());
  for (const auto& v : mesh.Vertices) points.push_back(v.Position);
  return std::make_shared<const engine::ConvexHull>(engine::ConvexHull::FromPoints(points));
}

// Vertex colours make the model's look; the stand-in shapes are painted with one colour.
Mesh Painted(Mesh mesh, const char* hex, float gloss) {
  // The result is dereferenced unchecked, so `hex` must be a valid colour; the callers pass
  // literals.
  Color c = *Color::FromHex(hex);
  for (auto& v : mesh.Vertices) {
    v.Color = {c.r, c.g, c.b, 1};
    v.Gloss = gloss;
  }
  return mesh;
}

// Six distinct shapes used when the catalogue cannot be read.
std::vector<Mesh> FallbackShapes() {
  namespace g = engine::geometry;
  std::vector<Mesh> shapes;
  shapes.push_back(Painted(g::RoundedBox({0.7f, 0.7f, 0.7f}, 0.08f, 2), "E5484D", 0.2f));
  std::vector<Vector2> sphere;
  // Half a circle from the bottom pole to the top one, in 13 points: i = 0 gives (0, -0.42), i = 6
  // gives (0.42, 0) and i = 12 gives (0, 0.42). Lathe turns this profile into a ball.
  for (int i = 0; i <= 12; ++i) {
    float a = 3.14159265f * static_cast<float>(i) / 12.0f;
    sphere.push_back({0.42f * std::sin(a), -0.42f * std::cos(a)});
  }
  shapes.push_back(Painted(g::Lathe(sphere, false, 24, 360, 60), "3E8EF7", 0.7f));
  std::vector<Vector2> star;
  // Ten points 36 degrees apart, starting a quarter turn round so that the first tip points up.
  // Even points lie at radius 0.5 and odd ones at 0.22, which makes five tips.
  for (int i = 0; i < 10; ++i) {
    float a = 3.14159265f * 2.0f * static_cast<float>(i) / 10.0f + 1.5707963f;
    float r = i % 2 ? 0.22f : 0.5f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  shapes.push_back(Painted(g::Extrude(star, 0.25f, 0.04f, 30), "F7C62F", 0.4f));
  std::vector<Vector2> hexagon;
  for (int i = 0; i < 6; ++i) {
    float a = 3.14159265f * 2.0f * static_cast<float>(i) / 6.0f;
    hexagon.push_back({0.4f * std::cos(a), 0.4f * std::sin(a)});
  }
  shapes.push_back(Painted(g::DoublePyramid(hexagon, 0.55f), "9B59D0", 0.9f));
  // The profile starts and ends on the axis, x = 0, so turning it closes the can's flat ends as
  // well.
  std::vector<Vector2> can = {{0, -0.35f}, {0.3f, -0.35f}, {0.3f, 0.35f}, {0, 0.35f}};
  shapes.push_back(Painted(g::Lathe(can, false, 24, 360, 45), "34B36B", 0.3f));
  shapes.push_back(Painted(g::RoundedBox({0.9f, 0.35f, 0.5f}, 0.12f, 3), "F08A3C", 0.1f));
  return shapes;
}

// A white rounded rectangle with soft edges; `radius` pixels of corner become the
// nine-slice border.
std::shared_ptr<engine::Sprite> RoundedSprite(int size, int radius) {
  auto image = engine::Image::Create(size, size, Color::Clear());
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // (cx, cy) is the point of the inner square, from radius to size - radius, nearest to the
      // pixel's centre, so d is 0 inside it and grows straight at the sides and in circles at the
      // corners. For size 64 and radius 24, pixel (0, 32) has d = 23.5 and alpha 0.5, while pixel
      // (0, 0) has d = 33.2 and alpha 0. `radius` must not exceed half of `size`, or the clamp's
      // limits would cross.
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
  // A border as wide as the radius keeps the whole curve in the corner slices, so only straight
  // edges are stretched.
  sprite->Border = {b, b, b, b};
  return sprite;
}

// A filled five-point star on a clear square.
std::shared_ptr<engine::Sprite> StarSprite(int size) {
  auto image = engine::Image::Create(size, size, Color::Clear());
  auto half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Maps pixel centres to -1..1 in both directions; rows count downwards, so y is flipped and
      // the star's tip ends up in the first rows.
      float px = (static_cast<float>(x) + 0.5f - half) / half;
      float py = (half - static_cast<float>(y) - 0.5f) / half;
      // The angle is measured from straight up and folded into fifths of a turn, with k running
      // from 0 to 1 within each. The edge lies at radius 0.9 for k = 0 or 1, a tip, and at 0.45
      // for k = 0.5, a notch. Straight down is 180 degrees, which leaves 36 of 72, so k = 0.5 and
      // a notch is there. The jump of atan2 on the left does not show: it turns k = 0.25 into
      // 0.75, which have the same radius.
      float a = std::atan2(py, px) - 1.5707963f;
      float k = std::fmod(std::fabs(a), 1.2566371f) / 1.2566371f;
      float edge = 0.45f + 0.5f * std::fabs(k - 0.5f) * 2.0f * 0.9f;
      if (std::hypot(px, py) < edge) image->SetPixel(x, y, Color{1, 0.82f, 0.25f, 1});
    }
  }
  image->Touch();
  return engine::Sprite::FromImage(image, "star");
}

// The shipped sprite "Sprites/<name>" with its nine-slice borders, or `fallback` when it
// cannot be read (SpriteFiles logs why).
std::shared_ptr<engine::Sprite> LoadSprite(const std::string& name,
                                           const std::shared_ptr<engine::Sprite>& fallback) {
  auto sprite = engine::SpriteFiles::Load("Sprites/" + name);
  return sprite ? sprite : fallback;
}

// Uses one fraction as both anchors and as pivot, so `position` is the offset between matching
// points of parent and child. The drop button's anchor {1, 0.5} with position {-40, 0} puts its
// right edge 40 units inside the panel's. With both anchors equal, `size` is the full size and
// does not follow the parent.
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

// A box drawn with the unit cube scaled to [bottom, top] in Y, whose static collider
// reaches from `bottom` to `colliderTop`.
engine::SceneObject* AddBlock(engine::World& world, const std::string& name, int layer,
                              const std::shared_ptr<const Mesh>& cube, Vector2 centreXZ,
                              Vector2 sizeXZ, float bottom, float top, float colliderTop,
                              Color color) {
  engine::SceneObject* o = world.CreateObject(name);
  o->SetLayer(layer);
  float height = top - bottom;
  float centreY = (bottom + top) * 0.5f;
  o->GetTransform().SetPosition({centreXZ.x, centreY, centreXZ.y});
  o->GetTransform().SetLocalScale({sizeXZ.x, height, sizeXZ.y});
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->SetMesh(cube);
  r->SurfaceMaterial.BaseColor = color;
  // The collider is given in the cube's local units, before the object's scale.
  auto* collider = o->AddComponent<engine::BoxCollider>();
  // Undoes the object's position and scale, so `top` must lie above `bottom`. A block drawn from
  // -0.5 to 1.5 with a collider up to 10 has height 2 and centre 0.5; its collider runs from -0.5
  // to 4.75 in local units, size 5.25 and centre 2.125. When colliderTop equals top, as for the
  // ground, this comes to the plain unit cube.
  float localBottom = (bottom - centreY) / height;
  float localTop = (colliderTop - centreY) / height;
  collider->SetSize({1, localTop - localBottom, 1});
  collider->SetCenter({0, (localTop + localBottom) * 0.5f, 0});
  return o;
}

}  // namespace

// Nothing is created until Build, so the world can still be set up in between. The world must
// outlive the scene, which keeps a reference to it.
DemoScene::DemoScene(engine::World& world) : _world(world) {}

DemoScene::~DemoScene() = default;

// The box is centred on x = 0 but on CentreZ in depth. The upper limit is the top of the
// colliders, not of the drawn walls, so an object still falling counts as inside.
bool DemoScene::InsideBox(Vector3 p, float slack) {
  return std::fabs(p.x) <= HalfWidth + slack && std::fabs(p.z - CentreZ) <= HalfDepth + slack &&
         p.y >= -slack && p.y <= kWallColliderTop + slack;
}

// A linear search by address; a pointer that Spawn never recorded gives an empty string.
std::string DemoScene::IdOf(const engine::SceneObject* object) const {
  for (size_t i = 0; i < _objects.size(); ++i)
    if (_objects[i] == object) return _kinds[_kindOfObject[i]].Id;
  return {};
}

// Adds at most `count` kinds, and at least one when `count` is positive: a missing root, a failed
// load and an empty catalogue are each logged and end in the built-in shapes. Build depends on
// this when it picks an object to highlight.
void DemoScene::LoadKinds(int count) {
  auto root = engine::Resources::Root();
  if (root) {
    auto loaded = engine::ModelCatalogue::Load((root.Value() / kCataloguePath).string());
    if (loaded && loaded->Count() > 0) {
      _catalogue = std::move(loaded.Value());
    } else {
      engine::Log::Error(
          "Demo: {}; using built-in shapes",
          loaded ? std::string(kCataloguePath) + " has no usable entries" : loaded.ErrorMessage());
    }
  } else {
    engine::Log::Error("Demo: {}; using built-in shapes", root.ErrorMessage());
  }

  if (_catalogue) {
    // Spread over the whole catalogue so every group shows.
    size_t total = _catalogue->Count();
    size_t wanted = std::min<size_t>(static_cast<size_t>(count), total);
    for (size_t i = 0; i < wanted; ++i) {
      // Even steps rounded down: 20 kinds out of 50 entries take 0, 2, 5, 7 and so on up to 47. As
      // `wanted` is at most `total`, a step is at least 1 and no entry is taken twice.
      size_t index = i * total / wanted;
      const engine::Model& model = _catalogue->ModelAt(index);
      Kind kind;
      kind.Id = _catalogue->At(index).Id;
      kind.Shape = std::make_shared<const Mesh>(model.Mesh);
      kind.ShadowShape = _catalogue->ShadowMeshAt(index);
      kind.Hull = std::make_shared<const engine::ConvexHull>(model.Hull);
      _kinds.push_back(std::move(kind));
    }
    return;
  }
  auto shapes = FallbackShapes();
  for (size_t i = 0; i < shapes.size() && _kinds.size() < static_cast<size_t>(count); ++i) {
    Kind kind;
    // Numbered from 1, so the first is "[demo]001". ShadowShape is left unset for these kinds,
    // which Spawn checks.
    kind.Id = fmt::format("[demo]{:03}", i + 1);
    kind.Shape = Finish(std::move(shapes[i]));
    kind.Hull = HullOf(*kind.Shape);
    _kinds.push_back(std::move(kind));
  }
}

void DemoScene::BuildCamera() {
  // The game's own view of the board; a camera like it when the template cannot be read.
  engine::SceneObject* camObject = nullptr;
  // The component types have to be registered before the template that may use them is
  // instantiated.
  engine::RegisterCameraComponents();
  RegisterUtilComponents();
  auto made = engine::Resources::InstantiateTemplate(kCameraTemplate, nullptr, &_world);
  if (made && (*made)->GetComponent<engine::Camera>()) {
    camObject = *made;
  } else {
    engine::Log::Warning(
        "Demo: {}; using a built-in top-down camera",
        made ? std::string(kCameraTemplate) + " has no camera" : made.ErrorMessage());
    // A template without a camera was still created in the world; it is removed so that only the
    // replacement remains.
    if (made) _world.DestroyImmediate(*made);
    camObject = _world.CreateObject("GameplayCamera");
    camObject->GetTransform().SetPosition({0, 20, 0});
    camObject->GetTransform().SetEulerAngles({90, 0, 0});
    auto* built = camObject->AddComponent<engine::Camera>();
    built->Orthographic = true;
    built->OrthographicSize = ViewHalfHeight;
    built->FarClipPlane = 60;
  }
  // From here on both cameras are treated alike, so the template's own tag, background and culling
  // mask are overridden. Leaving out the UI layer keeps this camera from drawing the canvas
  // objects.
  camObject->SetTag("MainCamera");
  auto* camera = camObject->GetComponent<engine::Camera>();
  camera->BackgroundColor = *Color::FromHex("BFD8EE");
  camera->CullingMask = engine::Layers::All & ~engine::Layers::Mask(engine::Layers::UI);
}

// Each wall's centre is moved outwards by half its thickness, so the inner faces lie exactly at
// HalfWidth and HalfDepth, the limits InsideBox tests. The side walls run past the corners by one
// thickness at each end and the near and far walls fit between them, so the walls meet without
// overlapping.
void DemoScene::BuildBox() {
  auto cube = Finish(engine::geometry::Box({1, 1, 1}));
  const float w = kWallThickness;
  AddBlock(_world, "Ground", engine::Layers::Ground, cube, {0, CentreZ},
           {2 * HalfWidth + 2 * w, 2 * HalfDepth + 2 * w}, -0.5f, 0, 0, *Color::FromHex("E6D6BA"));
  Color wallColor = *Color::FromHex("7FA7C9");
  const int wallLayer = engine::Layers::Default;
  AddBlock(_world, "WallLeft", wallLayer, cube, {-HalfWidth - w / 2, CentreZ},
           {w, 2 * HalfDepth + 2 * w}, -0.5f, WallHeight, kWallColliderTop, wallColor);
  AddBlock(_world, "WallRight", wallLayer, cube, {HalfWidth + w / 2, CentreZ},
           {w, 2 * HalfDepth + 2 * w}, -0.5f, WallHeight, kWallColliderTop, wallColor);
  AddBlock(_world, "WallNear", wallLayer, cube, {0, CentreZ - HalfDepth - w / 2},
           {2 * HalfWidth, w}, -0.5f, WallHeight, kWallColliderTop, wallColor);
  AddBlock(_world, "WallFar", wallLayer, cube, {0, CentreZ + HalfDepth + w / 2}, {2 * HalfWidth, w},
           -0.5f, WallHeight, kWallColliderTop, wallColor);
}

engine::SceneObject* DemoScene::Spawn(const Kind& kind, Vector3 position) {
  engine::SceneObject* o = _world.CreateObject("Object" + std::to_string(_objects.size()));
  o->SetLayer(engine::Layers::IdleObject);
  o->GetTransform().SetPosition(position);
  o->GetTransform().SetEulerAngles({engine::Random::Range(0.0f, 360.0f),
                                    engine::Random::Range(0.0f, 360.0f),
                                    engine::Random::Range(0.0f, 360.0f)});
  // At the size the board shows its objects; the collider scales with the object.
  o->GetTransform().SetLocalScale(Vector3(BoardObjectTemplates::ModelScale));
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->SetMesh(kind.Shape);
  // Only catalogue kinds come with a separate shadow mesh.
  if (kind.ShadowShape) r->SetShadowMesh(kind.ShadowShape);
  r->SurfaceMaterial.Gloss = kind.Gloss;
  o->AddComponent<engine::ConvexHullCollider>()->SetHull(kind.Hull);
  auto* body = o->AddComponent<engine::RigidBody>();
  // A little damping so round objects stop rolling and the pile falls asleep in seconds.
  body->SetDrag(0.2f);
  body->SetAngularDrag(1.0f);
  // Both lists grow together, since IdOf reads them by the same index. The kind's index is worked
  // out from its address, so `kind` must refer to an element of _kinds and not to a copy: the
  // third element gives 2.
  _objects.push_back(o);
  _kindOfObject.push_back(static_cast<size_t>(&kind - _kinds.data()));
  return o;
}

void DemoScene::Build(const Settings& settings) {
  VELMOTH_ASSERT(!_built, "DemoScene::Build runs once");
  _built = true;
  // At least one copy, and below at least one kind, so there is always an object for the
  // highlight.
  _copies = std::max(settings.Copies, 1);

  BuildCamera();

  engine::SceneObject* sun = _world.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({58, -28, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->Intensity = 0.85f;
  light->ShadowStrength = 0.65f;

  BuildBox();
  LoadKinds(std::max(settings.Kinds, 1));

  // Every identifier `_copies` times, shuffled, so equal objects land apart as on a board.
  std::vector<size_t> order;
  // Holds indices into _kinds: two kinds with three copies give 0 0 0 1 1 1 before the shuffle.
  for (size_t k = 0; k < _kinds.size(); ++k)
    for (int c = 0; c < _copies; ++c) order.push_back(k);
  // Draws from the engine's own generator, so a test's seed governs the order as well as the
  // positions.
  std::shuffle(order.begin(), order.end(), engine::Random::Engine());
  // Layers of a loose grid, a little more than an object apart, so no two objects start
  // inside each other.
  const float size = kObjectSize;
  // The counts are rounded down and the full width is then shared among them, so a cell is never
  // narrower than an object: a width of 5 with objects of 0.9 gives 5 columns of 1.0. Both counts
  // must be at least 1, because the loop divides by their product.
  const int columns = static_cast<int>(2 * HalfWidth / size);
  const int rows = static_cast<int>(2 * HalfDepth / size);
  const float cellX = 2 * HalfWidth / static_cast<float>(columns);
  const float cellZ = 2 * HalfDepth / static_cast<float>(rows);
  for (size_t i = 0; i < order.size(); ++i) {
    // With 5 columns and 4 rows, object 27 gets cell 7 in layer 1, which is column 2 of row 1. The
    // random shifts, up to 0.1 sideways and 0.4 upwards, break up the regular grid.
    int cell = static_cast<int>(i) % (columns * rows);
    int layer = static_cast<int>(i) / (columns * rows);
    Vector3 position{-HalfWidth + (static_cast<float>(cell % columns) + 0.5f) * cellX +
                         engine::Random::Range(-0.1f, 0.1f),
                     1.0f + size * static_cast<float>(layer) + engine::Random::Range(0.0f, 0.4f),
                     CentreZ - HalfDepth + (static_cast<float>(cell / columns) + 0.5f) * cellZ +
                         engine::Random::Range(-0.1f, 0.1f)};
    Spawn(_kinds[order[i]], position);
  }
  _nextKind = 0;

  _highlighted = _objects[_objects.size() / 2]->GetComponent<engine::MeshRenderer>();
  _highlighted->Outlined = true;
  _highlighted->OutlineColor = *Color::FromHex(OutlineColorHex);
  _highlighted->OutlineWidth = OutlineWidth;

  // Comes after the spawning because the caption counts the objects as it is created.
  if (settings.Canvas) BuildCanvas();
}

void DemoScene::DropGroup() {
  VELMOTH_ASSERT(!_kinds.empty(), "DemoScene::DropGroup before Build");
  // Goes through the kinds in turn: with 20 of them, the 21st drop uses the first again.
  const Kind& kind = _kinds[_nextKind % _kinds.size()];
  ++_nextKind;
  // Side by side across X above a random spot, high enough to clear the pile.
  float spacing = kObjectSize;
  // Distance between the first and last centres: three copies at spacing 1 span 2 and sit at -1, 0
  // and 1. The limits then keep the outer copies off the walls. If the row is wider than the box,
  // limitX is held at 0 and the row is centred, instead of passing Range a reversed interval.
  float span = spacing * static_cast<float>(_copies - 1);
  float limitX = std::max(0.0f, HalfWidth - spacing / 2 - span / 2);
  float limitZ = HalfDepth - spacing / 2;
  Vector3 centre{engine::Random::Range(-limitX, limitX), 5.0f,
                 CentreZ + engine::Random::Range(-limitZ, limitZ)};
  // Each further copy starts 0.3 higher, so the group does not land all at once.
  for (int c = 0; c < _copies; ++c)
    Spawn(kind, centre + Vector3{-span / 2 + spacing * static_cast<float>(c), 0.3f * c, 0});
  UpdateCaption();
}

void DemoScene::UpdateCaption() {
  // A scene built without the canvas has no caption, and DropGroup may still be called on it.
  if (_caption) _caption->SetText(fmt::format("{} objects in the box", _objects.size()));
}

void DemoScene::BuildCanvas() {
  engine::SceneObject* events = _world.CreateObject("EventSystem");
  events->AddComponent<engine::EventSystem>();

  engine::SceneObject* root = _world.CreateObject("Canvas");
  root->SetLayer(engine::Layers::UI);
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>();

  // One white sprite serves the slots directly and stands in for the panel and the button when
  // their files cannot be read.
  auto rounded = RoundedSprite(64, 24);
  auto panelSprite = LoadSprite("panel", rounded);
  auto buttonSprite = LoadSprite("button_green", rounded);
  auto starSprite = LoadSprite("star", StarSprite(64));
  // By full path, so the font is found whatever the working folder.
  auto assets = engine::Resources::Root();
  auto font = engine::Font::Get(assets ? (assets.Value() / "Fonts/Comfortaa-Bold.ttf").string()
                                       : std::string("Comfortaa-Bold"));

  auto* panel = AddRect(_world, "TopPanel", root, {0.5f, 1}, {0, -40}, {1000, 220});
  auto* panelImage = panel->Object().AddComponent<engine::UiImage>();
  panelImage->SetSprite(panelSprite);
  panelImage->Type = engine::UiImage::ImageType::Sliced;
  if (panelSprite == rounded) panelImage->SetColor(*Color::FromHex("FFF6E5"));

  // The holder bar along the bottom quarter: seven slots, as the play screen shows them.
  const float barHeight = 1920 * HolderBar;
  auto* bar = AddRect(_world, "HolderBar", root, {0.5f, 0}, {0, 30}, {1040, barHeight - 90});
  auto* barImage = bar->Object().AddComponent<engine::UiImage>();
  barImage->SetSprite(panelSprite);
  barImage->Type = engine::UiImage::ImageType::Sliced;
  if (panelSprite == rounded) barImage->SetColor(*Color::FromHex("FFF6E5"));
  for (int i = 0; i < 7; ++i) {
    // Slot centres run from -420 to 420 in steps of 140. At 128 wide they leave gaps of 12 and
    // take up 968 of the bar's 1040 units.
    auto* slot = AddRect(_world, fmt::format("Slot{}", i), &bar->Object(), {0.5f, 0.5f},
                         {static_cast<float>(i - 3) * 140.0f, 0}, {128, 128});
    auto* slotImage = slot->Object().AddComponent<engine::UiImage>();
    slotImage->SetSprite(rounded);
    slotImage->Type = engine::UiImage::ImageType::Sliced;
    slotImage->SetColor(*Color::FromHex("E3D2B4"));
    // The slots are only for show and must not catch the pointer.
    slotImage->RaycastTarget = false;
  }

  auto* caption = AddRect(_world, "Caption", &panel->Object(), {0, 0.5f}, {50, 0}, {520, 160});
  _caption = caption->Object().AddComponent<engine::Text>();
  _caption->SetFont(font);
  _caption->FontSize = 52;
  _caption->Alignment = engine::TextAnchor::MiddleLeft;
  _caption->SetColor(*Color::FromHex("5A3B1E"));
  // Needs _caption to be set, and gives it the count of the objects Build has already spawned.
  UpdateCaption();

  auto* button = AddRect(_world, "DropButton", &panel->Object(), {1, 0.5f}, {-40, 0}, {360, 150});
  auto* buttonImage = button->Object().AddComponent<engine::UiImage>();
  buttonImage->SetSprite(buttonSprite);
  buttonImage->Type = engine::UiImage::ImageType::Sliced;
  if (buttonSprite == rounded) buttonImage->SetColor(*Color::FromHex("43C463"));
  _button = button->Object().AddComponent<engine::Button>();
  // The scene outlives every frame that can deliver a tap (see the class comment).
  _button->OnClick.Subscribe([this] { DropGroup(); });

  auto* icon = AddRect(_world, "Icon", &button->Object(), {0, 0.5f}, {30, 4}, {100, 100});
  auto* iconImage = icon->Object().AddComponent<engine::UiImage>();
  iconImage->SetSprite(starSprite);
  iconImage->PreserveAspect = true;
  // The icon, like the label below, lies on top of the button; as a raycast target it would be hit
  // in place of the button's own image.
  iconImage->RaycastTarget = false;

  auto* label = AddRect(_world, "Label", &button->Object(), {1, 0.5f}, {-30, 4}, {200, 120});
  auto* labelText = label->Object().AddComponent<engine::Text>();
  labelText->SetFont(font);
  labelText->SetText("Drop 3");
  labelText->FontSize = 56;
  labelText->Alignment = engine::TextAnchor::MiddleCenter;
  labelText->SetColor(Color::White());
  labelText->RaycastTarget = false;
}

}  // namespace Game
