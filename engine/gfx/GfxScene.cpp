/*
 * Keeps the registered UI layers and the queue of screen captures. Layers are held as raw
 * pointers, so each must be removed before it is destroyed. Captures wait until a renderer takes
 * them or, without one, OnRender answers them.
 */
#include "engine/gfx/GfxScene.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace engine {

void GfxScene::AddUiLayer(IUiLayer* layer) {
  if (layer && std::find(_layers.begin(), _layers.end(), layer) == _layers.end())
    _layers.push_back(layer);
}

void GfxScene::RemoveUiLayer(IUiLayer* layer) {
  std::erase(_layers, layer);
}

std::vector<IUiLayer*> GfxScene::UiLayers() const {
  auto sorted = _layers;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](IUiLayer* a, IUiLayer* b) { return a->SortingOrder() < b->SortingOrder(); });
  return sorted;
}

void GfxScene::RequestCapture(CaptureCallback callback, bool includeUi) {
  if (callback) _captures.push_back({std::move(callback), includeUi});
}

std::vector<GfxScene::CaptureRequest> GfxScene::TakeCaptureRequests() {
  auto out = std::move(_captures);
  _captures.clear();
  return out;
}

void GfxScene::OnRender() {
  if (_rendererPresent || _captures.empty()) return;
  // The queue is emptied before the callbacks run, so one that requests another capture does not
  // disturb this loop.
  for (auto& request : TakeCaptureRequests())
    request.Callback(Image::Create(_world.ScreenWidth(), _world.ScreenHeight(), Color::Black()));
}

}  // namespace engine
