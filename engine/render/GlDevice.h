#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/UiDrawList.h"
#include "engine/render/DirtyRegions.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/SceneBatch.h"

namespace engine {

// The OpenGL 3.3 core backend of the Renderer: shaders, buffers, the offscreen frame
// target, the shadow map, and the GPU copies of meshes and images. Only this file pair
// talks to GL. Made by Renderer::InitGraphics with a context current; destroyed before the
// context goes. GL names are plain integers here so no GL header leaks out.
class GlDevice {
 public:
  GlDevice();
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // Checks the context and compiles the programs every frame needs; an error when the
  // context is not OpenGL 3.3 or they do not compile.
  Status Init();
  // Compiles the programs not compiled yet; a caller does it after its first frame, so
  // that frame does not wait for programs it does not draw with.
  void CompileRemainingPrograms();

  // Starts a frame of width × height pixels: (re)makes the targets and counts from zero.
  void BeginFrame(int width, int height);
  // Decides whether this frame's camera passes draw: with `changed` (the caller saw that
  // something they show differs from the last frame) or a target that is new, the scene
  // target is cleared for them and true returned; otherwise it keeps the last frame's
  // scene, the caller skips the passes, and false is returned. After RenderShadowMap.
  bool BeginScene(bool changed);
  // The scene target was (re)made this frame and holds no picture to keep.
  bool SceneFresh() const { return _sceneFresh; }
  // Instead of BeginScene: keeps the last scene but for `box`, which the camera passes
  // that follow draw again (cleared first; every draw and clear is held inside it, each
  // view's clear to its part of it). Boxes after each other, then EndRegions().
  void BeginRegion(const PixelBox& box);
  void EndRegions();
  // Copies the scene target into the frame target, which the UI, the overlay, captures and
  // the present use; once per frame, after the camera passes.
  void ComposeScene();
  // Brings the GPU copy of the scene batch up to date: the whole batch after a new layout,
  // else only the vertex spans the batch's last Update() changed. Once per frame, before
  // the passes that draw it.
  void UploadBatch(const SceneBatch& batch);
  // The shadow map holds a picture drawn under this light view at this size, so a frame
  // may keep it, or draw parts of it again.
  bool ShadowMapHolds(const Matrix4& lightViewProj, int size) const;
  // Draws the depth of the batch's objects numbered in `casters` (their shadow meshes) from
  // the light into the shadow map, in one call: the whole map (cleared first; `region`
  // null), or only the texels in `region`, kept from before elsewhere.
  void RenderShadowMap(const SceneBatch& batch, std::span<const uint32_t> casters,
                       const Matrix4& lightViewProj, int size, const PixelBox* region);
  // The side of the shadow map in texels that a requested size gets.
  static int ShadowMapSide(int size);
  // Points drawing at a viewport of the target and clears it.
  void BeginView(int x, int y, int width, int height, bool clearColor, bool clearDepth,
                 Color background);
  // Draws the batch's objects numbered in `objects`, lit, in one call.
  void DrawBatch(const SceneBatch& batch, std::span<const uint32_t> objects,
                 const Matrix4& viewProj, const Vector3& cameraPosition,
                 const LightingParams& light);
  // Rings around the silhouettes of the instances (Color is the ring's colour, Params.x
  // its width in pixels), above whatever was drawn.
  void DrawOutlines(const std::vector<MeshBatch>& batches, const Matrix4& viewProj,
                    int viewportWidth, int viewportHeight);
  void DrawParticles(const std::vector<ParticleVertex>& vertices, const Matrix4& viewProj);
  // Screen-space triangles over the whole target, in pixels with the origin bottom-left.
  void DrawUi(const UiDrawList& list);
  // The target's pixels, row 0 at the top.
  std::shared_ptr<Image> ReadPixels(bool opaque) const;
  // Copies the target to the window's framebuffer.
  void PresentToWindow();
  // Forgets GPU copies of meshes and images nobody holds any more.
  void CollectGarbage();

  // The scene target was cleared and drawn this frame (false: the last frame's was kept).
  bool SceneDrawn() const { return _sceneDrawn; }
  int DrawCalls() const { return _drawCalls; }
  // Triangles sent to the GPU this frame, every pass counted.
  int Triangles() const { return _triangles; }
  int Width() const { return _width; }
  int Height() const { return _height; }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> Source;
    uint32_t Vao = 0, Vbo = 0, Ebo = 0, InstanceVbo = 0;
    int IndexCount = 0;
    size_t InstanceCapacity = 0;
  };
  struct GpuTexture {
    std::weak_ptr<Image> Source;
    uint32_t Name = 0;
    uint32_t Version = 0;
    bool Linear = true;
  };

  GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
  void UploadInstances(GpuMesh& gpu, const std::vector<MeshInstance>& instances);
  uint32_t TextureFor(const std::shared_ptr<Image>& image);
  void FreeTarget();
  // One draw of the listed objects' triangles from the bound batch buffers; runs of
  // neighbouring objects merge into one range.
  // `casters` draws the objects' shadow meshes instead.
  void DrawBatchObjects(const SceneBatch& batch, std::span<const uint32_t> objects, bool casters);

  // The shader programs. Those every frame uses (UI, copy) are compiled by Init; the
  // others when first used or by CompileRemainingPrograms, whichever comes first, so the
  // first frame waits only for what it draws.
  enum ProgramKind { kLit, kShadow, kOutline, kParticle, kUi, kCopy, kProgramCount };
  // The program, compiled now if it was not yet; 0 when it does not compile (logged once).
  uint32_t Program(ProgramKind kind);
  uint32_t _programs[kProgramCount] = {};
  bool _programFailed[kProgramCount] = {};
  uint32_t _copyVao = 0;
  // The scene target (colour and depth) the camera passes draw into, kept from frame to
  // frame; the frame target (colour) it is copied into before the UI goes on top.
  uint32_t _sceneFbo = 0, _sceneTex = 0, _depthRb = 0;
  uint32_t _fbo = 0, _colorTex = 0;
  uint32_t _shadowFbo = 0, _shadowTex = 0;
  int _shadowSize = 0;
  uint32_t _particleVao = 0, _particleVbo = 0;
  uint32_t _uiVao = 0, _uiVbo = 0, _uiEbo = 0;
  uint32_t _whiteTex = 0;
  uint32_t _batchVao = 0, _batchVbo = 0, _batchEbo = 0;
  uint64_t _batchLayout = 0;
  size_t _batchVertexCapacity = 0, _batchIndexCapacity = 0;
  uint32_t _shadowVao = 0, _shadowVbo = 0, _shadowEbo = 0;
  size_t _shadowVertexCapacity = 0, _shadowIndexCapacity = 0;
  // What the shadow map holds.
  bool _shadowDrawn = false;
  Matrix4 _shadowLightViewProj{0.0f};
  std::vector<int32_t> _drawCounts;
  std::vector<const void*> _drawOffsets;
  int _width = 0, _height = 0;
  // The scene target was made this frame and holds nothing yet.
  bool _sceneFresh = true;
  bool _sceneDrawn = false;
  // Drawing is held inside _region (BeginRegion).
  bool _inRegion = false;
  PixelBox _region;
  int _viewX = 0, _viewY = 0, _viewW = 0, _viewH = 0;
  int _drawCalls = 0;
  int _triangles = 0;
  std::unordered_map<const Mesh*, GpuMesh> _meshes;
  std::unordered_map<uint64_t, GpuTexture> _textures;
};

}  // namespace engine
