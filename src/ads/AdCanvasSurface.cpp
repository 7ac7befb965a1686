/*
 * Draws test ads on a canvas of its own: one fullscreen panel at a time, with a countdown and a
 * close button, plus banner strips keyed by id. ShowFullscreenPanel builds the panel and keeps the
 * caller's hooks; Update runs the countdown and fires CountdownEnded; ClosePanel, reached from the
 * button or from the next panel, tears it down and fires Closed. Banners live apart from the panel
 * and are shown, hidden and removed by id.
 */
#include "src/ads/AdCanvasSurface.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace Velmoth::GameOps {

namespace {

const char* FormatName(sdk::AdFormat format) {
  switch (format) {
    case sdk::AdFormat::Interstitial:
      return "Interstitial";
    case sdk::AdFormat::Rewarded:
      return "Rewarded";
    case sdk::AdFormat::AppOpen:
      return "App open";
    case sdk::AdFormat::Banner:
      return "Banner";
  }
  return "";
}

// Stretches `rt` over its parent, less `inset` pixels on every side.
void Fill(engine::RectTransform& rt, float inset = 0) {
  rt.AnchorMin = {0, 0};
  rt.AnchorMax = {1, 1};
  rt.Pivot = {0.5f, 0.5f};
  rt.AnchoredPosition = {0, 0};
  // With stretched anchors the size is relative to the parent, and the central pivot splits it
  // between both sides: an inset of 4 gives -8, so a 320 by 50 strip leaves 312 by 42.
  rt.SizeDelta = {-2 * inset, -2 * inset};
}

// Stretches `rt` across its parent between the heights `bottom` and `top` (shares of the
// parent's height), 30 pixels in from either side.
void Band(engine::RectTransform& rt, float bottom, float top) {
  rt.AnchorMin = {0, bottom};
  rt.AnchorMax = {1, top};
  rt.Pivot = {0.5f, 0.5f};
  rt.AnchoredPosition = {0, 0};
  rt.SizeDelta = {-60, 0};
}

engine::Text* AddText(engine::SceneObject& o, std::string text, float size,
                      engine::TextAnchor alignment) {
  auto* t = o.AddComponent<engine::Text>();
  t->SetText(std::move(text));
  t->FontSize = size;
  t->Alignment = alignment;
  // The text takes no touches itself, so a press on the "X" goes to the close button under it.
  t->RaycastTarget = false;
  return t;
}

}  // namespace

AdCanvasSurface* AdCanvasSurface::Create(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("AdCanvas");
  root->SetPersistent(true);
  root->AddComponent<engine::RectTransform>();
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(kSortingOrder);
  return root->AddComponent<AdCanvasSurface>();
}

// A null parent means this surface's own object, the canvas root.
engine::SceneObject* AdCanvasSurface::MakeRect(const std::string& name,
                                               engine::SceneObject* parent) {
  engine::SceneObject* o = GetWorld().CreateObject(name, parent ? parent : &Object());
  o->AddComponent<engine::RectTransform>();
  return o;
}

void AdCanvasSurface::ShowFullscreenPanel(const sdk::FullscreenAdPanel& panel, PanelHooks hooks) {
  // Runs before the new hooks are stored, so a panel still open gets its own Closed call and not
  // the new panel's.
  ClosePanel();
  _hooks = std::move(hooks);
  _secondsLeft = panel.CountdownSeconds;
  _countdownEnded = false;
  _panelOpen = true;

  engine::SceneObject* root = MakeRect("TestAdPanel", nullptr);
  Fill(*root->GetComponent<engine::RectTransform>());
  // Opaque and a touch target: nothing of the game shows through or takes touches.
  root->AddComponent<engine::UiImage>()->SetColor({0.08f, 0.09f, 0.12f, 1});
  _panel = root;

  // The panel is in window pixels (no scaler): a title, the ad's unit and network in small
  // print, and the countdown or the end message low down, each in a band of its own so a
  // long ad unit id or message never runs into its neighbours.
  engine::SceneObject* title = MakeRect("Title", root);
  Band(*title->GetComponent<engine::RectTransform>(), 0.62f, 0.80f);
  AddText(*title, fmt::format("Test Ad\n{}", FormatName(panel.Format)), 44,
          engine::TextAnchor::MiddleCenter)
      ->SetColor(engine::Color::White());

  engine::SceneObject* details = MakeRect("Details", root);
  Band(*details->GetComponent<engine::RectTransform>(), 0.42f, 0.60f);
  AddText(*details, fmt::format("{}\n{}", panel.AdUnitId, panel.Network), 20,
          engine::TextAnchor::MiddleCenter)
      ->SetColor({0.75f, 0.78f, 0.85f, 1});

  engine::SceneObject* countdown = MakeRect("Countdown", root);
  Band(*countdown->GetComponent<engine::RectTransform>(), 0.12f, 0.34f);
  _countdown = AddText(*countdown, "", 40, engine::TextAnchor::MiddleCenter);
  // Must be set before the Update call below, which may already choose the end message by it.
  _rewarded = panel.Format == sdk::AdFormat::Rewarded;

  engine::SceneObject* close = MakeRect("Close", root);
  auto* closeRect = close->GetComponent<engine::RectTransform>();
  // Anchored and pivoted at the top right corner, the button covers the square from 40 to 180
  // pixels in from both edges.
  closeRect->AnchorMin = closeRect->AnchorMax = {1, 1};
  closeRect->Pivot = {1, 1};
  closeRect->AnchoredPosition = {-40, -40};
  closeRect->SizeDelta = {140, 140};
  close->AddComponent<engine::UiImage>()->SetColor({1, 1, 1, 0.85f});
  auto* button = close->AddComponent<engine::Button>();
  button->OnClick.Subscribe([this] { ClosePanel(); });
  _close = button;
  engine::SceneObject* cross = MakeRect("X", close);
  Fill(*cross->GetComponent<engine::RectTransform>());
  AddText(*cross, "X", 72, engine::TextAnchor::MiddleCenter)->SetColor(engine::Color::Black());
  // Fills in the countdown text at once instead of leaving it empty until the next frame. With a
  // countdown of 0 seconds, CountdownEnded therefore fires before ShowFullscreenPanel returns.
  Update();
}

void AdCanvasSurface::Update() {
  engine::Text* countdown = _countdown.Get();
  if (!_panel.Get() || !countdown) return;
  if (!_countdownEnded) {
    // Unscaled time keeps the countdown running while the game's time scale is 0.
    _secondsLeft -= engine::Time::UnscaledDeltaTime();
    if (_secondsLeft <= 0) {
      // Set before the hook runs, so CountdownEnded fires once per panel.
      _countdownEnded = true;
      if (_hooks.CountdownEnded) _hooks.CountdownEnded();
    }
  }
  // Rounding up shows 4.2 seconds as "5" and 0.3 as "1"; "0" never appears, because at zero the
  // end message takes over.
  if (!_countdownEnded)
    countdown->SetText(fmt::format("{}", static_cast<int>(std::ceil(_secondsLeft))));
  else
    countdown->SetText(_rewarded ? "Reward earned.\nClose the ad to go on."
                                 : "Close the ad to go on.");
}

// Does nothing when no panel is open, so Closed fires once per panel. It doesn't wait for the
// countdown, so Closed can come without CountdownEnded.
void AdCanvasSurface::ClosePanel() {
  if (!_panelOpen) return;
  _panelOpen = false;
  if (engine::SceneObject* panel = _panel.Get()) GetWorld().Destroy(panel);
  _panel = nullptr;
  _countdown = nullptr;
  _close = nullptr;
  // The hooks move to a local and the state is cleared first, so Closed may open another panel:
  // the hooks that one stores aren't wiped afterwards.
  PanelHooks hooks = std::move(_hooks);
  _hooks = {};
  if (hooks.Closed) hooks.Closed();
}

void AdCanvasSurface::ShowBanner(uint64_t bannerId, const sdk::AdRect& rect,
                                 const std::string& label) {
  engine::SceneObject* strip = nullptr;
  if (auto it = _banners.find(bannerId); it != _banners.end()) strip = it->second.Get();
  // Covers both an id not seen before and an entry whose object is gone; either way a new strip is
  // built and stored. The label is read only here, while position and size are applied on every
  // call.
  if (!strip) {
    strip = MakeRect(fmt::format("TestBanner{}", bannerId), nullptr);
    strip->AddComponent<engine::UiImage>()->SetColor({0.95f, 0.95f, 0.9f, 1});
    engine::SceneObject* text = MakeRect("Label", strip);
    Fill(*text->GetComponent<engine::RectTransform>(), 4);
    AddText(*text, label, 32, engine::TextAnchor::MiddleCenter)->SetColor({0.2f, 0.2f, 0.2f, 1});
    _banners[bannerId] = strip;
  }
  auto* rt = strip->GetComponent<engine::RectTransform>();
  // The rect is measured from the canvas's bottom left corner to the strip's own: X 0, Y 0, 320 by
  // 50 sits right in that corner.
  rt->AnchorMin = rt->AnchorMax = {0, 0};
  rt->Pivot = {0, 0};
  rt->AnchoredPosition = {rect.X, rect.Y};
  rt->SizeDelta = {rect.Width, rect.Height};
  strip->SetActive(true);
}

// Keeps the strip and its entry, so a later ShowBanner with the same id brings it back;
// RemoveBanner drops both. An unknown id is ignored in either.
void AdCanvasSurface::HideBanner(uint64_t bannerId) {
  if (auto it = _banners.find(bannerId); it != _banners.end())
    if (engine::SceneObject* strip = it->second.Get()) strip->SetActive(false);
}

void AdCanvasSurface::RemoveBanner(uint64_t bannerId) {
  auto it = _banners.find(bannerId);
  if (it == _banners.end()) return;
  if (engine::SceneObject* strip = it->second.Get()) GetWorld().Destroy(strip);
  _banners.erase(it);
}

size_t AdCanvasSurface::VisibleBanners() const {
  size_t n = 0;
  // Hidden banners stay in the map, so its size won't do: with three shown and one of them hidden,
  // this gives 2.
  for (const auto& [id, ref] : _banners)
    if (engine::SceneObject* strip = ref.Get(); strip && strip->ActiveSelf()) ++n;
  return n;
}

void AdCanvasSurface::OnDestroy() {
  // A panel still open when the window goes counts as closed, so the network ends its show.
  PanelHooks hooks = std::move(_hooks);
  // Emptied before the call, so a ClosePanel made from inside Closed finds no hook to run a second
  // time.
  _hooks = {};
  if (_panelOpen && hooks.Closed) hooks.Closed();
  _panelOpen = false;
}

}  // namespace Velmoth::GameOps
