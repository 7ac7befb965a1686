#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/UiDrawList.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

// Something that draws 2D geometry over the 3D scene (a canvas). Layers draw in rising
// SortingOrder; equal orders keep registration order.
class IUiLayer {
 public:
  virtual ~IUiLayer() = default;
  virtual int SortingOrder() const = 0;
  virtual void BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) = 0;
};

// The full-screen quad drawn above everything (screen transitions).
struct OverlayState {
  bool Visible = false;
  Color Tint = Color::Black();
  std::shared_ptr<Image> Texture;  // null: plain colour
};

// What there is to draw in a world, apart from the meshes: canvases, the overlay, and
// requests to capture the screen. The renderer (when there is one) reads it every frame
// and fulfils captures; without a renderer a capture delivers a blank image of the screen
// size at the next render point, so headless runs behave the same way.
class GfxScene : public WorldSystem {
 public:
  explicit GfxScene(World& world) : _world(world) {}

  void AddUiLayer(IUiLayer* layer);
  void RemoveUiLayer(IUiLayer* layer);
  // UI layers sorted for drawing.
  std::vector<IUiLayer*> UiLayers() const;

  OverlayState Overlay;

  using CaptureCallback = std::function<void(std::shared_ptr<Image>)>;
  // Asks for a picture of the next rendered frame: the 3D scene, plus the UI when
  // `includeUi`. The callback runs on the main thread after that frame is drawn.
  void RequestCapture(CaptureCallback callback, bool includeUi = true);

  struct CaptureRequest {
    CaptureCallback Callback;
    bool IncludeUi = true;
  };
  // Called by the renderer: takes the pending requests.
  std::vector<CaptureRequest> TakeCaptureRequests();
  void SetRendererPresent(bool present) { _rendererPresent = present; }
  bool RendererPresent() const { return _rendererPresent; }

  void OnRender() override;

 private:
  World& _world;
  std::vector<IUiLayer*> _layers;
  std::vector<CaptureRequest> _captures;
  bool _rendererPresent = false;
};

}  // namespace engine
