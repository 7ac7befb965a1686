#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/gfx/Image.h"
#include "engine/render/SceneBatch.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;
class MeshRenderer;
class Light;
class ParticleBurst;
class GlDevice;

// Counts of the last drawn frame.
struct RenderStats {
  int DrawCalls = 0;
  int MeshInstances = 0;
  int Cameras = 0;
  int UiCommands = 0;
  // Lit objects whose world-space vertices were rebuilt this frame (they moved, changed
  // look, or the set of objects changed); a resting scene has none.
  int UpdatedObjects = 0;
  // Triangles sent to the GPU, every pass counted.
  int Triangles = 0;
  // The shadow map was drawn anew; false when the last one still held (nothing that
  // casts moved and the light stood still) or no light casts shadows.
  bool ShadowMapDrawn = false;
  // The camera passes drew; false when nothing they show changed since the last frame
  // (no object moved or changed look, the same cameras, light, outlines, no particles), so
  // the last frame's scene was shown again under this frame's UI.
  bool SceneDrawn = false;
};

// The world's forward renderer. Each frame at the render point of the loop it draws, into
// an offscreen target of the screen's size: the shadow map of the directional light, then
// every enabled camera in rising Depth (clearing as its flags say, showing the layers in
// its culling mask: lit meshes, outlines, particles), then the UI layers of GfxScene, then
// the overlay; it answers GfxScene's capture requests and copies the frame to the window.
//
// Life cycle: created on first use by World::System<Renderer>() (components register
// with it in OnEnable). It draws only after InitGraphics() succeeded with an OpenGL 3.3
// context current on the main thread; until then (headless) it draws nothing and
// GfxScene hands out blank captures. ShutdownGraphics() (or the world's end) frees the GL
// objects; call it while the context still exists.
class Renderer : public WorldSystem {
 public:
  explicit Renderer(World& world);
  ~Renderer() override;

  // Compiles the shaders and makes the GL objects; an error (logged by the caller) when
  // the current context cannot do OpenGL 3.3 core.
  Status InitGraphics();
  void ShutdownGraphics();
  bool HasGraphics() const { return _device != nullptr; }

  Color AmbientColor{0.42f, 0.44f, 0.50f, 1};
  // Side of the square shadow map in texels.
  int ShadowMapSize = 1024;
  // Radius of the shadow filter in texels: larger is softer.
  float ShadowSoftness = 1.5f;

  const RenderStats& LastFrameStats() const { return _stats; }
  // The last drawn frame as shown (scene, UI and overlay), row 0 at the top, opaque; null
  // without graphics or before the first frame.
  std::shared_ptr<Image> ReadScreen() const;

  // Called by the components while active and enabled.
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);
  void Add(Light* light);
  void Remove(Light* light);
  void Add(ParticleBurst* burst);
  void Remove(ParticleBurst* burst);
  const std::vector<MeshRenderer*>& MeshRenderers() const { return _meshRenderers; }

  void OnRender() override;

 private:
  void DrawFrame();

  World& _world;
  std::unique_ptr<GlDevice> _device;
  std::vector<MeshRenderer*> _meshRenderers;
  std::vector<Light*> _lights;
  std::vector<ParticleBurst*> _bursts;
  SceneBatch _batch;
  RenderStats _stats;
  // What the last drawn scene showed (see SceneDrawn), and this frame's scratch key.
  std::vector<uint32_t> _sceneKey, _lastSceneKey;
  bool _drewFrame = false;
};

}  // namespace engine
