#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "sdk/ads/IAdSurface.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Velmoth::GameOps {

// Draws the ad network stand-in's test ads in the game's window with the canvas toolkit: a
// full-screen panel over everything (the ad's format, unit and network, a countdown and a
// close button) and the banner views as labelled strips at their rectangles.
//
// The panel's countdown runs on unscaled time from its first frame; when it reaches 0 the
// network hears CountdownEnded (a rewarded ad's reward) once; the close button (usable at any
// time, as a player may skip) removes the panel and the network hears Closed. A new panel
// replaces one still open, which then counts as closed.
//
// Life cycle: Create makes a persistent root object "AdCanvas" with an overlay canvas drawn
// above the game's (sorting order kSortingOrder) and this component; the owner of the ad
// network hands it to MobileAds::SetSurface and takes it back (SetSurface(nullptr)) before
// the object dies. Main thread.
class AdCanvasSurface : public engine::Component, public sdk::IAdSurface {
  VELMOTH_COMPONENT(AdCanvasSurface)

 public:
  static constexpr int kSortingOrder = 30000;

  static AdCanvasSurface* Create(engine::World& world);

  void ShowFullscreenPanel(const sdk::FullscreenAdPanel& panel, PanelHooks hooks) override;
  void ShowBanner(uint64_t bannerId, const sdk::AdRect& rect, const std::string& label) override;
  void HideBanner(uint64_t bannerId) override;
  void RemoveBanner(uint64_t bannerId) override;

  // The open panel's countdown and close button, or null; for tests and the close path.
  bool IsPanelOpen() const { return _panelOpen; }
  engine::Text* CountdownText() const { return _countdown.Get(); }
  engine::Button* CloseButton() const { return _close.Get(); }
  // The banner strips drawn now (shown ones).
  size_t VisibleBanners() const;

  void Update() override;
  void OnDestroy() override;

 private:
  void ClosePanel();
  engine::SceneObject* MakeRect(const std::string& name, engine::SceneObject* parent);

  engine::SceneRef<engine::SceneObject> _panel;
  engine::SceneRef<engine::Text> _countdown;
  engine::SceneRef<engine::Button> _close;
  PanelHooks _hooks;
  bool _panelOpen = false;
  float _secondsLeft = 0;
  bool _countdownEnded = false;
  // The panel shows a rewarded ad: its end message says the reward was earned.
  bool _rewarded = false;
  std::map<uint64_t, engine::SceneRef<engine::SceneObject>> _banners;
};

}  // namespace Velmoth::GameOps
