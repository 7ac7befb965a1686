#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
#include "engine/render/DirtyRegions.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Groups outlined instances by mesh so each mesh costs one draw call per pass.
class BatchBuilder {
 public:
  MeshInstance& Add(const std::shared_ptr<const Mesh>& mesh) {
    auto [it, added] = _index.try_emplace(mesh.get(), _batches.size());
    if (added) _batches.push_back({mesh, {}});
    return _batches[it->second].Instances.emplace_back();
  }
  std::vector<MeshBatch>& Batches() { return _batches; }

 private:
  std::unordered_map<const Mesh*, size_t> _index;
  std::vector<MeshBatch> _batches;
};

// Writes everything the camera passes of a frame depend on into a key, as raw words: two
// frames with equal keys draw the same scene pixels, so the second may keep the first's.
class SceneKeyWriter {
 public:
  explicit SceneKeyWriter(std::vector<uint32_t>& words) : _words(words) { _words.clear(); }
  void Add(uint32_t word) { _words.push_back(word); }
  void Add(uint64_t word) {
    Add(static_cast<uint32_t>(word));
    Add(static_cast<uint32_t>(word >> 32));
  }
  void Add(int value) { Add(static_cast<uint32_t>(value)); }
  void Add(bool value) { Add(value ? 1u : 0u); }
  void Add(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
  }
  void Add(const void* pointer) {
    Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
  }
  // A value made of floats only (vectors, matrices, colours, instances).
  template <typename T>
  void AddFloats(const T& value) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    float f[sizeof(T) / sizeof(float)];
    std::memcpy(f, &value, sizeof f);
    for (float v : f) Add(v);
  }

 private:
  std::vector<uint32_t>& _words;
};

Vector4 ToVec(Color c) {
  return {c.r, c.g, c.b, c.a};
}

void FillLit(MeshInstance& inst, const MeshRenderer& r, const Matrix4& model) {
  const Mesh& mesh = *r.GetMesh();
  inst.Model = model;
  inst.Color = ToVec(r.SurfaceMaterial.BaseColor);
  inst.Color2 = ToVec(r.SurfaceMaterial.HasSecondColor ? r.SurfaceMaterial.SecondColor
                                                       : r.SurfaceMaterial.BaseColor);
  float bottom = mesh.Bounds.IsEmpty() ? 0.0f : mesh.Bounds.Min.y;
  float height = mesh.Bounds.IsEmpty() ? 0.0f : mesh.Bounds.Max.y - mesh.Bounds.Min.y;
  inst.Params = {std::clamp(r.SurfaceMaterial.Gloss, 0.0f, 1.0f),
                 r.SurfaceMaterial.HasSecondColor ? 1.0f : 0.0f, bottom,
                 height > 1e-6f ? 1.0f / height : 0.0f};
  Vector3 center = mesh.Bounds.IsEmpty() ? Vector3(0) : mesh.Bounds.Center();
  inst.Center = {center, r.ReceiveShadows ? 1.0f : 0.0f};
}

// A camera's projection onto the target's pixels.
struct ScreenProjection {
  Matrix4 ViewProj;
  float X, Y, Width, Height;
};

Vector4 EmptyBox() {
  const float big = std::numeric_limits<float>::max();
  return {big, big, -big, -big};
}

Vector4 UnionBox(const Vector4& a, const Vector4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

Aabb TransformBounds(const Aabb& b, const Matrix4& m) {
  Aabb out;
  if (b.IsEmpty()) return out;
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                   (i & 4) ? b.Max.z : b.Min.z};
    out.Encapsulate(Vector3(m * Vector4(corner, 1.0f)));
  }
  return out;
}

// The pixel a world point falls on, in a box grown by `pad` pixels; a point at or behind
// the camera's plane cannot be placed, so its box is the whole viewport (and beyond).
Vector4 ProjectPoint(const ScreenProjection& p, const Vector3& world, float pad) {
  Vector4 c = p.ViewProj * Vector4(world, 1.0f);
  if (!(c.w > 1e-4f)) {
    const float big = 1e9f;
    return {-big, -big, big, big};
  }
  float x = p.X + (c.x / c.w * 0.5f + 0.5f) * p.Width;
  float y = p.Y + (c.y / c.w * 0.5f + 0.5f) * p.Height;
  return {x - pad, y - pad, x + pad, y + pad};
}

// A box of pixels (x0, y0, x1, y1) reaches into a box of whole pixels.
bool Touches(const Vector4& b, const PixelBox& box) {
  return b.x < static_cast<float>(box.X1) && b.z > static_cast<float>(box.X0) &&
         b.y < static_cast<float>(box.Y1) && b.w > static_cast<float>(box.Y0);
}

// The corners of `local` carried by `model`: an oriented box round the object.
std::array<Vector3, 8> Corners(const Aabb& local, const Matrix4& model) {
  std::array<Vector3, 8> out;
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? local.Max.x : local.Min.x, (i & 2) ? local.Max.y : local.Min.y,
                   (i & 4) ? local.Max.z : local.Min.z};
    out[static_cast<size_t>(i)] = Vector3(model * Vector4(corner, 1.0f));
  }
  return out;
}

Vector4 ProjectCorners(const ScreenProjection& p, const std::array<Vector3, 8>& corners,
                       float pad) {
  Vector4 box = EmptyBox();
  for (const Vector3& c : corners) box = UnionBox(box, ProjectPoint(p, c, pad));
  return box;
}

// Where a caster's shadow may fall on screen: its box, grown by the shadow filter's reach,
// drawn out along the light down to the lowest thing drawn (nothing below can receive it).
// A light that does not shine downwards may throw it anywhere.
Vector4 ProjectShadow(const ScreenProjection& p, const Aabb& local, const Matrix4& model,
                      const Vector3& lightDir, float reach, float floorY) {
  if (local.IsEmpty()) return EmptyBox();
  if (lightDir.y > -0.05f) {
    const float big = 1e9f;
    return {-big, -big, big, big};
  }
  // Growing the local box by the reach in world units: scale it back by the model's
  // smallest axis scale, so a shrunk object's margin still covers the filter.
  const float scale =
      std::max(std::min({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                         glm::length(Vector3(model[2]))}),
               1e-6f);
  Aabb grown = local;
  grown.Min -= Vector3(reach / scale);
  grown.Max += Vector3(reach / scale);
  const auto corners = Corners(grown, model);
  Vector4 box = ProjectCorners(p, corners, 1.5f);
  for (const Vector3& c : corners) {
    float t = std::max(c.y - (floorY - reach), 0.0f) / -lightDir.y;
    box = UnionBox(box, ProjectPoint(p, c + lightDir * t, 1.5f));
  }
  return box;
}

// How far, in pixels, any corner of `local` moves on screen from placement `from` to `to`;
// a corner at or behind the camera's plane counts as a move of any size.
float ScreenShift(const ScreenProjection& p, const Aabb& local, const Matrix4& from,
                  const Matrix4& to) {
  if (local.IsEmpty()) return std::numeric_limits<float>::max();
  float shift = 0;
  for (int i = 0; i < 8; ++i) {
    Vector4 corner{(i & 1) ? local.Max.x : local.Min.x, (i & 2) ? local.Max.y : local.Min.y,
                   (i & 4) ? local.Max.z : local.Min.z, 1.0f};
    Vector4 a = p.ViewProj * (from * corner);
    Vector4 b = p.ViewProj * (to * corner);
    if (!(a.w > 1e-4f) || !(b.w > 1e-4f)) return std::numeric_limits<float>::max();
    float dx = (a.x / a.w - b.x / b.w) * 0.5f * p.Width;
    float dy = (a.y / a.w - b.y / b.w) * 0.5f * p.Height;
    shift = std::max(shift, std::sqrt(dx * dx + dy * dy));
  }
  return shift;
}

}  // namespace

Renderer::Renderer(World& world) : _world(world) {}

bool Renderer::LightFit::Holds(const Aabb& bounds) const {
  if (bounds.IsEmpty()) return true;
  const float limit = Radius * (1.0f + 1e-5f);
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? bounds.Max.x : bounds.Min.x, (i & 2) ? bounds.Max.y : bounds.Min.y,
                   (i & 4) ? bounds.Max.z : bounds.Min.z};
    if (glm::length(corner - Center) > limit) return false;
  }
  return true;
}

Renderer::~Renderer() {
  ShutdownGraphics();
}

Status Renderer::InitGraphics() {
  if (_device) return {};
  auto device = std::make_unique<GlDevice>();
  Status status = device->Init();
  if (!status) return status;
  _device = std::move(device);
  _world.System<GfxScene>().SetRendererPresent(true);
  return {};
}

void Renderer::ShutdownGraphics() {
  if (!_device) return;
  _device.reset();
  _drewFrame = false;
  _compiledAll = false;
  _shown.clear();
  _lastParticleBoxes.clear();
  _lightFit.reset();
  if (auto* gfx = _world.FindSystem<GfxScene>()) gfx->SetRendererPresent(false);
}

std::shared_ptr<Image> Renderer::ReadScreen() const {
  if (!_device || !_drewFrame) return nullptr;
  return _device->ReadPixels(true);
}

void Renderer::Add(MeshRenderer* r) {
  if (std::find(_meshRenderers.begin(), _meshRenderers.end(), r) == _meshRenderers.end())
    _meshRenderers.push_back(r);
}
void Renderer::Remove(MeshRenderer* r) {
  std::erase(_meshRenderers, r);
}
void Renderer::Add(Light* l) {
  if (std::find(_lights.begin(), _lights.end(), l) == _lights.end()) _lights.push_back(l);
}
void Renderer::Remove(Light* l) {
  std::erase(_lights, l);
}
void Renderer::Add(ParticleBurst* b) {
  if (std::find(_bursts.begin(), _bursts.end(), b) == _bursts.end()) _bursts.push_back(b);
}
void Renderer::Remove(ParticleBurst* b) {
  std::erase(_bursts, b);
}

void Renderer::OnRender() {
  if (!_device) return;
  // The programs the first frame did not draw with are compiled before the second, so the
  // first frame is shown without waiting for them.
  if (_drewFrame && !_compiledAll) {
    _device->CompileRemainingPrograms();
    _compiledAll = true;
  }
  DrawFrame();
}

void Renderer::DrawFrame() {
  const int width = _world.ScreenWidth();
  const int height = _world.ScreenHeight();
  _device->BeginFrame(width, height);
  _stats = {};
  ++_frame;

  std::vector<Camera*> cameras;
  for (Camera* c : Camera::AllCameras())
    if (&c->GetWorld() == &_world) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->Depth < b->Depth; });

  // What each camera shows, gathered first: a frame draws again only the parts of the kept
  // scene where something changed (a resting board costs a copy).
  struct View {
    Camera* Source;
    int X, Y, Width, Height;
    bool ClearColor, ClearDepth;
    uint32_t Mask;
    Matrix4 ViewProj;
    std::vector<uint32_t> Visible;
    std::vector<MeshBatch> Outlines;
    std::vector<ParticleVertex> Particles;
  };
  std::vector<View> views;
  for (Camera* camera : cameras) {
    ScreenRect rect = camera->PixelRect();
    View v{camera,
           static_cast<int>(std::lround(rect.X)),
           static_cast<int>(std::lround(rect.Y)),
           static_cast<int>(std::lround(rect.Width)),
           static_cast<int>(std::lround(rect.Height)),
           camera->ClearFlags == CameraClearFlags::SolidColor ||
               camera->ClearFlags == CameraClearFlags::Skybox,
           camera->ClearFlags != CameraClearFlags::Nothing,
           camera->CullingMask,
           camera->ViewProjectionMatrix(),
           {},
           {},
           {}};
    if (v.Width <= 0 || v.Height <= 0) continue;
    views.push_back(std::move(v));
  }
  std::vector<ScreenProjection> projections;
  for (const View& v : views)
    projections.push_back({v.ViewProj, static_cast<float>(v.X), static_cast<float>(v.Y),
                           static_cast<float>(v.Width), static_cast<float>(v.Height)});

  struct Drawn {
    const MeshRenderer* Renderer;
    Matrix4 Model;
    int Layer;
    ShownObject* Shown;
    // Not drawn last frame: nothing of it shows yet.
    bool Fresh;
  };
  std::vector<Drawn> drawn;
  drawn.reserve(_meshRenderers.size());
  Aabb sceneBounds;
  for (const MeshRenderer* r : _meshRenderers) {
    if (!r->GetMesh() || r->GetMesh()->Indices.empty() || !r->IsActiveAndEnabled()) continue;
    const Matrix4 model = r->GetTransform().LocalToWorldMatrix();
    const int layer = r->Object().Layer();
    auto [it, added] = _shown.try_emplace(r);
    ShownObject& shown = it->second;
    // A renderer not drawn last frame starts afresh (its address may be a new one's).
    const bool fresh = added || shown.Frame + 1 != _frame;
    if (fresh) {
      shown = {};
      shown.Shown = model;
    } else if (model != shown.Shown) {
      const Aabb& local = r->GetMesh()->Bounds;
      float moved = 0;
      for (const ScreenProjection& p : projections)
        moved = std::max(moved, ScreenShift(p, local, shown.Shown, model));
      // Drawn anew once it moved far enough to see, and where it stopped.
      if (moved >= MotionThresholdPixels || model == shown.Seen) shown.Shown = model;
    }
    shown.Seen = model;
    drawn.push_back({r, shown.Shown, layer, &shown, fresh});
    sceneBounds.Encapsulate(TransformBounds(r->GetMesh()->Bounds, shown.Shown));
  }

  // Every lit object in one world-space batch: each pass draws its share in one call.
  std::vector<BatchObject> objects(drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    const MeshRenderer& r = *drawn[i].Renderer;
    BatchObject& o = objects[i];
    o.Source = r.GetMesh();
    o.ShadowSource = r.GetShadowMesh();
    o.Model = drawn[i].Model;
    o.Color = ToVec(r.SurfaceMaterial.BaseColor);
    o.HasSecondColor = r.SurfaceMaterial.HasSecondColor;
    o.Color2 = ToVec(r.SurfaceMaterial.SecondColor);
    o.Gloss = r.SurfaceMaterial.Gloss;
    o.ReceiveShadows = r.ReceiveShadows;
  }
  _batch.Update(objects);
  _stats.UpdatedObjects = _batch.UpdatedObjects();
  _device->UploadBatch(_batch);

  // The light: the first enabled one, or a default sun from above and behind the left.
  LightingParams lighting;
  lighting.Ambient = {AmbientColor.r, AmbientColor.g, AmbientColor.b};
  lighting.ShadowSoftness = ShadowSoftness;
  Light* light = _lights.empty() ? nullptr : _lights.front();
  if (light) {
    lighting.Direction = glm::normalize(light->GetTransform().Forward());
    float k = std::max(light->Intensity, 0.0f);
    lighting.Color = Vector3(light->LightColor.r, light->LightColor.g, light->LightColor.b) * k;
    lighting.Shadows = light->Shadows;
    lighting.ShadowStrength = std::clamp(light->ShadowStrength, 0.0f, 1.0f);
  } else {
    lighting.Direction = glm::normalize(math::Euler(50, 30, 0) * math::Forward);
    lighting.Color = Vector3(0.75f);
  }

  // How far, in world units, a shadow reaches past its caster's bounds: the filter's
  // taps and their bilinear texels.
  float shadowReach = 0;
  if (lighting.Shadows && !sceneBounds.IsEmpty()) {
    // An orthographic light view around the bounding sphere of everything drawn: stable
    // as the camera moves, tight enough for a board-sized scene.
    const LightFit need{sceneBounds.Center(), std::max(glm::length(sceneBounds.Extents()), 0.01f)};
    bool still = _batch.UpdatedObjects() == 0;
    for (const ParticleBurst* burst : _bursts)
      still &= !burst->IsActiveAndEnabled() || burst->Particles().empty();
    // The fit moves only when something leaves it, with room to spare while things move,
    // or, fitted tight again, once everything is still: a new fit changes every shadow on
    // screen, so the whole scene is drawn again.
    if (!_lightFit || !_lightFit->Holds(sceneBounds))
      _lightFit = LightFit{need.Center, need.Radius * (_lightFit && !still ? 1.1f : 1.0f)};
    else if (still && !(_lightFit->Center == need.Center && _lightFit->Radius == need.Radius))
      _lightFit = need;
    const Vector3 center = _lightFit->Center;
    const float radius = _lightFit->Radius;
    Vector3 dir = lighting.Direction;
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Matrix4 view = glm::lookAtLH(center - dir * (radius * 2.0f), center, up);
    Matrix4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    lighting.LightViewProjection = proj * view;
    const float texel = 2.0f * radius / static_cast<float>(GlDevice::ShadowMapSide(ShadowMapSize));
    shadowReach = texel * (std::max(ShadowSoftness, 0.0f) + 2.0f);
  } else {
    lighting.Shadows = false;
  }

  for (View& v : views) {
    const uint32_t mask = v.Mask;
    v.Visible.reserve(drawn.size());
    BatchBuilder outlines;
    for (uint32_t i = 0; i < drawn.size(); ++i) {
      const Drawn& d = drawn[i];
      if (!(Layers::Mask(d.Layer) & mask)) continue;
      v.Visible.push_back(i);
      if (d.Renderer->Outlined && d.Renderer->OutlineWidth > 0) {
        MeshInstance& o = outlines.Add(d.Renderer->GetMesh());
        FillLit(o, *d.Renderer, d.Model);
        o.Color = ToVec(d.Renderer->OutlineColor);
        o.Params = {d.Renderer->OutlineWidth, 0, 0, 0};
      }
    }
    v.Outlines = std::move(outlines.Batches());

    Vector3 right = v.Source->GetTransform().Right();
    Vector3 up = v.Source->GetTransform().Up();
    for (const ParticleBurst* burst : _bursts) {
      if (!burst->IsActiveAndEnabled() || !(Layers::Mask(burst->Object().Layer()) & mask)) continue;
      for (const auto& p : burst->Particles()) {
        float t = p.Lifetime > 0 ? std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f) : 1.0f;
        float half = burst->Size * 0.5f * (1.0f - 0.5f * t);
        Vector4 color = ToVec(burst->StartColor);
        color.w *= 1.0f - t;
        const Vector2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const Vector2& c : corners)
          v.Particles.push_back({p.Position + (right * c.x + up * c.y) * half, color, c});
      }
    }
  }

  // Everything every pixel of the scene depends on besides its objects and particles: a
  // change here draws the scene whole.
  SceneKeyWriter key(_sceneKey);
  key.Add(width);
  key.Add(height);
  key.AddFloats(lighting.Direction);
  key.AddFloats(lighting.Color);
  key.AddFloats(lighting.Ambient);
  key.Add(lighting.ShadowStrength);
  key.Add(lighting.Shadows);
  key.AddFloats(lighting.LightViewProjection);
  key.Add(lighting.ShadowSoftness);
  key.Add(ShadowMapSize);
  for (const View& v : views) {
    key.Add(v.X);
    key.Add(v.Y);
    key.Add(v.Width);
    key.Add(v.Height);
    key.Add(v.ClearColor);
    key.Add(v.ClearDepth);
    key.Add(v.Mask);
    key.AddFloats(v.Source->BackgroundColor);
    key.AddFloats(v.ViewProj);
    key.AddFloats(v.Source->GetTransform().Position());
  }
  DirtyRegions dirty(width, height);
  const bool keyChanged = _sceneKey != _lastSceneKey;
  if (keyChanged || _device->SceneFresh()) dirty.AddWhole();
  std::swap(_sceneKey, _lastSceneKey);
  // The same for the shadow map, in its texels: a caster that moved, came or went draws
  // again where it was and where it is; a new light view draws the map whole.
  const int shadowSide = GlDevice::ShadowMapSide(ShadowMapSize);
  const ScreenProjection lightTexels{lighting.LightViewProjection, 0, 0,
                                     static_cast<float>(shadowSide),
                                     static_cast<float>(shadowSide)};
  DirtyRegions shadowDirty(shadowSide, shadowSide);
  if (lighting.Shadows && !_device->ShadowMapHolds(lighting.LightViewProjection, ShadowMapSize))
    shadowDirty.AddWhole();
  std::vector<Vector4> casterBoxes(drawn.size(), EmptyBox());
  auto markShadow = [&](const Vector4& b) {
    if (b.z > b.x && b.w > b.y) shadowDirty.Add(b.x, b.y, b.z, b.w);
  };

  // Each object's screen box this frame; those whose look or place changed mark where they
  // were and where they are, and so do those that came or went.
  std::vector<Vector4> ownBoxes(drawn.size());
  auto mark = [&](const Vector4& b) {
    if (b.z > b.x && b.w > b.y) dirty.Add(b.x, b.y, b.z, b.w);
  };
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    const MeshRenderer& r = *d.Renderer;
    ShownObject& shown = *d.Shown;
    const bool outlined = r.Outlined && r.OutlineWidth > 0;
    const bool casts = lighting.Shadows && r.CastShadows;
    const bool same =
        !d.Fresh && objects[i].SameLook(shown.Look) && objects[i].Source == shown.Look.Source &&
        objects[i].ShadowSource == shown.Look.ShadowSource && d.Layer == shown.Layer &&
        casts == shown.Casts && outlined == shown.Outlined &&
        (!outlined ||
         (r.OutlineWidth == shown.OutlineWidth && r.OutlineColor.r == shown.OutlineColor.r &&
          r.OutlineColor.g == shown.OutlineColor.g && r.OutlineColor.b == shown.OutlineColor.b &&
          r.OutlineColor.a == shown.OutlineColor.a));
    // Boxes depend on the object, the cameras, the light and the lowest thing drawn (where
    // shadows end): a still object under the same keeps last frame's.
    const float floorY = sceneBounds.IsEmpty() ? 0.0f : sceneBounds.Min.y;
    Vector4 own = shown.Own, box = shown.Box;
    if (!same || keyChanged || floorY != shown.FloorY) {
      const Aabb& local = r.GetMesh()->Bounds;
      // A pixel of margin: rasterising at pixel centres, and the outline's own.
      const float pad = 1.5f + (outlined ? r.OutlineWidth : 0.0f);
      own = box = EmptyBox();
      for (size_t k = 0; k < views.size(); ++k) {
        if (!(Layers::Mask(d.Layer) & views[k].Mask)) continue;
        Vector4 b = ProjectCorners(projections[k], Corners(local, d.Model), pad);
        own = UnionBox(own, b);
        box = UnionBox(box, b);
        if (casts)
          box = UnionBox(box, ProjectShadow(projections[k], local, d.Model, lighting.Direction,
                                            shadowReach, floorY));
      }
      if (casts) {
        const Mesh& caster = r.GetShadowMesh() ? *r.GetShadowMesh() : *r.GetMesh();
        casterBoxes[i] = ProjectCorners(lightTexels, Corners(caster.Bounds, d.Model), 1.5f);
      }
    } else if (casts) {
      casterBoxes[i] = shown.ShadowBox;
    }
    ownBoxes[i] = own;
    if (!same) {
      if (!d.Fresh) mark(shown.Box);
      mark(box);
    }
    const bool sameShadow =
        !d.Fresh && casts == shown.Casts &&
        (!casts || (d.Model == shown.Look.Model && objects[i].Source == shown.Look.Source &&
                    objects[i].ShadowSource == shown.Look.ShadowSource));
    if (!sameShadow) {
      if (!d.Fresh && shown.Casts) markShadow(shown.ShadowBox);
      if (casts) markShadow(casterBoxes[i]);
    }
    shown.ShadowBox = casterBoxes[i];
    if (!same) shown.Look = objects[i];
    shown.Layer = d.Layer;
    shown.Casts = casts;
    shown.Outlined = outlined;
    shown.OutlineColor = r.OutlineColor;
    shown.OutlineWidth = r.OutlineWidth;
    shown.Box = box;
    shown.Own = own;
    shown.FloorY = floorY;
    shown.Frame = _frame;
  }
  // Renderers not drawn this frame: gone from where they were.
  for (auto it = _shown.begin(); it != _shown.end();) {
    if (it->second.Frame == _frame) {
      ++it;
      continue;
    }
    if (it->second.Frame + 1 == _frame) {
      mark(it->second.Box);
      if (it->second.Casts) markShadow(it->second.ShadowBox);
    }
    it = _shown.erase(it);
  }
  shadowDirty.Finish();
  if (lighting.Shadows && !shadowDirty.Empty()) {
    std::vector<uint32_t> casters;
    for (uint32_t i = 0; i < drawn.size(); ++i)
      if (drawn[i].Renderer->CastShadows) casters.push_back(i);
    _stats.ShadowMapDrawn = true;
    if (shadowDirty.Whole()) {
      _device->RenderShadowMap(_batch, casters, lighting.LightViewProjection, ShadowMapSize,
                               nullptr);
    } else {
      std::vector<uint32_t> inBox;
      for (const PixelBox& box : shadowDirty.Boxes()) {
        ++_stats.ShadowRegions;
        inBox.clear();
        for (uint32_t i : casters)
          if (Touches(casterBoxes[i], box)) inBox.push_back(i);
        _device->RenderShadowMap(_batch, inBox, lighting.LightViewProjection, ShadowMapSize, &box);
      }
    }
  }
  std::vector<Vector4> particleBoxes;
  for (size_t k = 0; k < views.size(); ++k) {
    if (views[k].Particles.empty()) continue;
    Vector4 b = EmptyBox();
    for (const ParticleVertex& p : views[k].Particles)
      b = UnionBox(b, ProjectPoint(projections[k], p.Position, 1.5f));
    particleBoxes.push_back(b);
  }
  for (const Vector4& b : _lastParticleBoxes) mark(b);
  for (const Vector4& b : particleBoxes) mark(b);
  _lastParticleBoxes = std::move(particleBoxes);
  dirty.Finish();

  for (View& v : views) {
    ++_stats.Cameras;
    _stats.MeshInstances += static_cast<int>(v.Visible.size());
  }
  if (dirty.Whole()) {
    _stats.SceneDrawn = _device->BeginScene(true);
    _stats.RegionShare = 1;
    for (View& v : views) {
      _device->BeginView(v.X, v.Y, v.Width, v.Height, v.ClearColor, v.ClearDepth,
                         v.Source->BackgroundColor);
      _device->DrawBatch(_batch, v.Visible, v.ViewProj, v.Source->GetTransform().Position(),
                         lighting);
      _device->DrawOutlines(v.Outlines, v.ViewProj, v.Width, v.Height);
      _device->DrawParticles(v.Particles, v.ViewProj);
    }
  } else if (dirty.Empty()) {
    _stats.SceneDrawn = _device->BeginScene(false);
  } else {
    // Each box again as a whole frame would draw it, scissored to the box: the cameras in
    // order, each clearing its part of the box, then whatever of theirs reaches into it.
    _stats.SceneDrawn = true;
    _stats.Regions = static_cast<int>(dirty.Boxes().size());
    long long area = 0;
    std::vector<uint32_t> inBox;
    for (const PixelBox& box : dirty.Boxes()) {
      area += box.Area();
      _device->BeginRegion(box);
      for (View& v : views) {
        const PixelBox viewBox{v.X, v.Y, v.X + v.Width, v.Y + v.Height};
        if (!viewBox.Overlaps(box)) continue;
        inBox.clear();
        for (uint32_t i : v.Visible)
          if (Touches(ownBoxes[i], box)) inBox.push_back(i);
        _device->BeginView(v.X, v.Y, v.Width, v.Height, v.ClearColor, v.ClearDepth,
                           v.Source->BackgroundColor);
        _device->DrawBatch(_batch, inBox, v.ViewProj, v.Source->GetTransform().Position(),
                           lighting);
        _device->DrawOutlines(v.Outlines, v.ViewProj, v.Width, v.Height);
        _device->DrawParticles(v.Particles, v.ViewProj);
      }
    }
    _device->EndRegions();
    _stats.RegionShare =
        static_cast<float>(static_cast<double>(area) / (static_cast<double>(std::max(width, 1)) *
                                                        static_cast<double>(std::max(height, 1))));
  }
  _device->ComposeScene();

  GfxScene& gfx = _world.System<GfxScene>();
  auto captures = gfx.TakeCaptureRequests();
  std::vector<std::pair<GfxScene::CaptureCallback, std::shared_ptr<Image>>> answers;
  std::shared_ptr<Image> sceneOnly;
  for (auto& c : captures) {
    if (c.IncludeUi) continue;
    if (!sceneOnly) sceneOnly = _device->ReadPixels(true);
    answers.emplace_back(std::move(c.Callback), sceneOnly);
  }

  UiDrawList list;
  for (IUiLayer* layer : gfx.UiLayers()) {
    list.Clear();
    layer->BuildDrawList(list, width, height);
    _stats.UiCommands += static_cast<int>(list.Commands.size());
    _device->DrawUi(list);
  }

  std::shared_ptr<Image> withUi;
  for (auto& c : captures) {
    if (!c.IncludeUi || !c.Callback) continue;
    if (!withUi) withUi = _device->ReadPixels(true);
    answers.emplace_back(std::move(c.Callback), withUi);
  }

  if (gfx.Overlay.Visible) {
    list.Clear();
    auto w = static_cast<float>(width), h = static_cast<float>(height);
    const Vector2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.AddQuad(gfx.Overlay.Texture, corners, uvs, gfx.Overlay.Tint);
    _device->DrawUi(list);
  }

  _device->PresentToWindow();
  _device->CollectGarbage();
  _stats.DrawCalls = _device->DrawCalls();
  _stats.Triangles = _device->Triangles();
  _drewFrame = true;
  // Each capture gets its own copy, so one caller editing its picture cannot change
  // another's.
  for (size_t i = 0; i < answers.size(); ++i) {
    auto& [callback, image] = answers[i];
    bool shared = false;
    for (size_t k = i + 1; k < answers.size(); ++k) shared |= answers[k].second == image;
    callback(shared ? std::make_shared<Image>(*image) : image);
  }
}

}  // namespace engine
