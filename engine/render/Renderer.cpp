#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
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

}  // namespace

Renderer::Renderer(World& world) : _world(world) {}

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
  DrawFrame();
}

void Renderer::DrawFrame() {
  const int width = _world.ScreenWidth();
  const int height = _world.ScreenHeight();
  _device->BeginFrame(width, height);
  _stats = {};

  struct Drawn {
    const MeshRenderer* Renderer;
    Matrix4 Model;
    int Layer;
  };
  std::vector<Drawn> drawn;
  drawn.reserve(_meshRenderers.size());
  Aabb sceneBounds;
  for (const MeshRenderer* r : _meshRenderers) {
    if (!r->GetMesh() || r->GetMesh()->Indices.empty() || !r->IsActiveAndEnabled()) continue;
    drawn.push_back({r, r->GetTransform().LocalToWorldMatrix(), r->Object().Layer()});
    sceneBounds.Encapsulate(r->WorldBounds());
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

  if (lighting.Shadows && !sceneBounds.IsEmpty()) {
    // An orthographic light view around the bounding sphere of everything drawn: stable
    // as the camera moves, tight enough for a board-sized scene.
    Vector3 center = sceneBounds.Center();
    float radius = std::max(glm::length(sceneBounds.Extents()), 0.01f);
    Vector3 dir = lighting.Direction;
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Matrix4 view = glm::lookAtLH(center - dir * (radius * 2.0f), center, up);
    Matrix4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    lighting.LightViewProjection = proj * view;
    std::vector<uint32_t> casters;
    for (uint32_t i = 0; i < drawn.size(); ++i)
      if (drawn[i].Renderer->CastShadows) casters.push_back(i);
    _stats.ShadowMapDrawn =
        _device->RenderShadowMap(_batch, casters, lighting.LightViewProjection, ShadowMapSize);
  } else {
    lighting.Shadows = false;
  }

  std::vector<Camera*> cameras;
  for (Camera* c : Camera::AllCameras())
    if (&c->GetWorld() == &_world) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->Depth < b->Depth; });

  // What each camera shows, gathered first: a frame that would draw exactly what the last
  // one drew keeps the last scene and skips the passes (a resting board costs a copy).
  struct View {
    Camera* Source;
    int X, Y, Width, Height;
    bool ClearColor, ClearDepth;
    Matrix4 ViewProj;
    std::vector<uint32_t> Visible;
    std::vector<MeshBatch> Outlines;
    std::vector<ParticleVertex> Particles;
  };
  std::vector<View> views;
  bool animated = false;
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
           camera->ViewProjectionMatrix(),
           {},
           {},
           {}};
    if (v.Width <= 0 || v.Height <= 0) continue;
    const uint32_t mask = camera->CullingMask;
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

    Vector3 right = camera->GetTransform().Right();
    Vector3 up = camera->GetTransform().Up();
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
    animated |= !v.Particles.empty();
    views.push_back(std::move(v));
  }

  SceneKeyWriter key(_sceneKey);
  key.Add(width);
  key.Add(height);
  key.Add(_batch.LayoutVersion());
  key.AddFloats(lighting.Direction);
  key.AddFloats(lighting.Color);
  key.AddFloats(lighting.Ambient);
  key.Add(lighting.ShadowStrength);
  key.Add(lighting.Shadows);
  key.AddFloats(lighting.LightViewProjection);
  key.Add(lighting.ShadowSoftness);
  for (const View& v : views) {
    key.Add(v.X);
    key.Add(v.Y);
    key.Add(v.Width);
    key.Add(v.Height);
    key.Add(v.ClearColor);
    key.Add(v.ClearDepth);
    key.AddFloats(v.Source->BackgroundColor);
    key.AddFloats(v.ViewProj);
    key.AddFloats(v.Source->GetTransform().Position());
    // Frames with particles always draw; the count tells the first frame after the last
    // one died from it.
    key.Add(static_cast<uint32_t>(v.Particles.size()));
    key.Add(static_cast<uint32_t>(v.Visible.size()));
    for (uint32_t i : v.Visible) key.Add(i);
    for (const MeshBatch& b : v.Outlines) {
      key.Add(b.Source.get());
      for (const MeshInstance& inst : b.Instances) key.AddFloats(inst);
    }
  }
  const bool changed =
      animated || _stats.ShadowMapDrawn || _stats.UpdatedObjects > 0 || _sceneKey != _lastSceneKey;
  std::swap(_sceneKey, _lastSceneKey);
  _stats.SceneDrawn = _device->BeginScene(changed);

  for (View& v : views) {
    ++_stats.Cameras;
    _stats.MeshInstances += static_cast<int>(v.Visible.size());
    if (!_stats.SceneDrawn) continue;
    _device->BeginView(v.X, v.Y, v.Width, v.Height, v.ClearColor, v.ClearDepth,
                       v.Source->BackgroundColor);
    _device->DrawBatch(_batch, v.Visible, v.ViewProj, v.Source->GetTransform().Position(),
                       lighting);
    _device->DrawOutlines(v.Outlines, v.ViewProj, v.Width, v.Height);
    _device->DrawParticles(v.Particles, v.ViewProj);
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
