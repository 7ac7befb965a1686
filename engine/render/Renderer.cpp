#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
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

  for (Camera* camera : cameras) {
    ScreenRect rect = camera->PixelRect();
    int vx = static_cast<int>(std::lround(rect.X)), vy = static_cast<int>(std::lround(rect.Y));
    int vw = static_cast<int>(std::lround(rect.Width));
    int vh = static_cast<int>(std::lround(rect.Height));
    if (vw <= 0 || vh <= 0) continue;
    bool clearColor = camera->ClearFlags == CameraClearFlags::SolidColor ||
                      camera->ClearFlags == CameraClearFlags::Skybox;
    bool clearDepth = camera->ClearFlags != CameraClearFlags::Nothing;
    _device->BeginView(vx, vy, vw, vh, clearColor, clearDepth, camera->BackgroundColor);
    ++_stats.Cameras;

    const Matrix4 viewProj = camera->ViewProjectionMatrix();
    const uint32_t mask = camera->CullingMask;
    std::vector<uint32_t> visible;
    visible.reserve(drawn.size());
    BatchBuilder outlines;
    for (uint32_t i = 0; i < drawn.size(); ++i) {
      const Drawn& d = drawn[i];
      if (!(Layers::Mask(d.Layer) & mask)) continue;
      visible.push_back(i);
      ++_stats.MeshInstances;
      if (d.Renderer->Outlined && d.Renderer->OutlineWidth > 0) {
        MeshInstance& o = outlines.Add(d.Renderer->GetMesh());
        FillLit(o, *d.Renderer, d.Model);
        o.Color = ToVec(d.Renderer->OutlineColor);
        o.Params = {d.Renderer->OutlineWidth, 0, 0, 0};
      }
    }
    _device->DrawBatch(_batch, visible, viewProj, camera->GetTransform().Position(), lighting);
    _device->DrawOutlines(outlines.Batches(), viewProj, vw, vh);

    std::vector<ParticleVertex> particles;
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
          particles.push_back({p.Position + (right * c.x + up * c.y) * half, color, c});
      }
    }
    _device->DrawParticles(particles, viewProj);
  }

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
