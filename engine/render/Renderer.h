#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/gfx/Image.h"
#include "engine/models/Aabb.h"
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
  // Boxes of the kept scene drawn again this frame (what changed, where it was and is);
  // 0 when the scene was drawn whole or kept. RegionShare: their share of the target's
  // pixels (1 when drawn whole, 0 when kept).
  int Regions = 0;
  float RegionShare = 0;
  // The shadow map was drawn anew, whole or in part; false when the last one still held
  // (nothing that casts moved and the light stood still) or no light casts shadows.
  bool ShadowMapDrawn = false;
  // Boxes of the kept shadow map drawn again (where casters moved); 0 when it was drawn
  // whole or kept.
  int ShadowRegions = 0;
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
// The scene and the shadow map are kept from frame to frame: a frame draws again only the
// boxes where an object moved, came, went or changed look (where it was and where it is,
// with its shadow), and the particles; a change to a camera, the light or the screen draws
// them whole. A pile settling by less than MotionThresholdPixels a frame is not redrawn
// until it stops.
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

  // Compiles the shaders every frame uses and makes the GL objects; an error (logged by
  // the caller) when the current context cannot do OpenGL 3.3 core. The other shaders are
  // compiled when first drawn with, at the latest before the second frame.
  Status InitGraphics();
  void ShutdownGraphics();
  bool HasGraphics() const { return _device != nullptr; }

  Color AmbientColor{0.42f, 0.44f, 0.50f, 1};
  // Side of the square shadow map in texels.
  int ShadowMapSize = 1024;
  // Radius of the shadow filter in texels: larger is softer.
  float ShadowSoftness = 1.5f;
  // How far, in pixels, an object that keeps moving must move on screen (any corner of
  // its bounds, on any camera) before it is drawn at its new place; until then it shows
  // where it was last drawn. An object that stops is drawn where it stopped. A settling
  // pile jostles by hundredths of a pixel a frame, and redrawing it for that would cost
  // whole frames; 0 draws every move.
  float MotionThresholdPixels = 0.35f;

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

  // What an object last looked like on screen, and where: a frame draws again the
  // boxes of the objects whose entry changed.
  struct ShownObject {
    // The placement drawn, and the one seen last frame (a still object is drawn exactly).
    Matrix4 Shown{1.0f}, Seen{1.0f};
    BatchObject Look;
    int Layer = 0;
    bool Casts = false;
    bool Outlined = false;
    Color OutlineColor;
    float OutlineWidth = 0;
    // Screen box (x0, y0, x1, y1 in target pixels) of its pixels and its shadow, and the
    // box of shadow-map texels it casts into.
    Vector4 Box{0.0f};
    Vector4 ShadowBox{0.0f};
    // The box of its own pixels alone, and the lowest point drawn when the boxes were made.
    Vector4 Own{0.0f};
    float FloorY = 0;
    uint64_t Frame = 0;
  };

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
  bool _compiledAll = false;
  std::unordered_map<const MeshRenderer*, ShownObject> _shown;
  // Screen boxes of the particles drawn last frame.
  std::vector<Vector4> _lastParticleBoxes;
  uint64_t _frame = 0;
  // The sphere the light's shadow view is fitted to.
  struct LightFit {
    Vector3 Center{0.0f};
    float Radius = 0;
    bool Holds(const Aabb& bounds) const;
  };
  std::optional<LightFit> _lightFit;
};

}  // namespace engine
