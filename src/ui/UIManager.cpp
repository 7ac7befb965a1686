/*
 * Shows, stacks and releases UI screens on a row of layers, and caches the templates and instances
 * of named screens. Each layer has a top set of screens in _visibleUIs, linked through HiddenData
 * to the sets it covers. A named screen goes from cache to template to instance, is placed under
 * its layer's root, joins the top set and gets UIActive, then UIStart. ReleaseUI undoes this and
 * wakes the set below once the top set is empty. Awake must run first, because it builds the sets
 * that the other calls index. Pooled backgrounds hold a captured picture of the screen.
 */
#include "src/ui/UIManager.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"

namespace Velmoth::Common::UI {

namespace {

// The manager that ran Awake last, or null. A manager clears it only while it still points to
// itself, so a late destruction cannot wipe out a newer manager.
UIManager* gInstance = nullptr;

// Area-averages `src` into `dst` (any sizes), so a half-size picture stays smooth.
void ScaleInto(const engine::Image& src, engine::Image& dst) {
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  // Either picture being empty leaves dst untouched, and also keeps the divisions below from
  // dividing by zero.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const auto& in = src.Pixels();
  auto& out = dst.Pixels();
  for (int y = 0; y < dh; ++y) {
    // Target row y averages the source rows from y0 up to but not including y1. Scaling 5 rows to
    // 2 gives 0..2 and 2..5, so no row is skipped. When enlarging, the max keeps the span at one
    // row at least, so n is never zero.
    int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
    for (int x = 0; x < dw; ++x) {
      int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += in[(static_cast<size_t>(sy) * sw + sx) * 4 + c];
      uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 4; ++c)
        out[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  dst.Touch();
}

// Gives the image that CaptureOverlayBG writes into. Null, for a missing background, image or
// sprite, is allowed there and just skips the copy.
std::shared_ptr<engine::Image> BackgroundTexture(engine::SceneObject* background) {
  if (!background) return nullptr;
  auto* image = background->GetComponent<engine::UiImage>();
  return image && image->GetSprite() ? image->GetSprite()->Texture : nullptr;
}

// Where a capture writes its picture; shared between the routine and the renderer's
// callback, which may outlive the routine.
struct CaptureSlot {
  std::shared_ptr<engine::Image> Picture;
  // Kept apart from Picture so that a capture which delivers a null picture still ends the wait.
  bool Done = false;
};

}  // namespace

UIManager::~UIManager() {
  if (gInstance == this) gInstance = nullptr;
}

UIManager* UIManager::Instance() {
  return gInstance;
}

// The strings are the keys under which the visitor knows each setting, so they have to stay in
// step with the data that uses them.
void UIManager::Fields(engine::FieldVisitor& v) {
  v.Field("baseUIPath", _settings.BaseUIPath);
  v.Ref("cameraUI", _settings.CameraUI);
  v.Ref("eventSystem", _settings.EventSystem);
  v.Ref("uiLayers", _settings.UILayers);
  v.Ref("gameRect", _settings.GameRect);
  v.Ref("leftSafeRect", _settings.LeftSafeRect);
  v.Ref("rightSafeRect", _settings.RightSafeRect);
  v.Ref("topSafeRect", _settings.TopSafeRect);
  v.Ref("bottomSafeRect", _settings.BottomSafeRect);
  v.Field("unlitTextureColorMaterial", _settings.UnlitTextureColorMaterial);
}

void UIManager::Awake() {
  // A second call must not rebuild the sets, since that would forget the screens already shown.
  if (_initialised) return;
  _initialised = true;
  // Only a manager without a parent is made persistent; under a parent it is left as it is.
  if (!Object().GetTransform().Parent()) Object().SetPersistent(true);
  gInstance = this;
  _visibleUIs.clear();
  // Layers with a null root get a set as well, so one index serves both UILayers and _visibleUIs.
  for (size_t i = 0; i < _settings.UILayers.size(); ++i)
    _visibleUIs.push_back(std::make_shared<UIVisibleData>());
  // Takes over screens that already stand active under the layer roots. It runs after the loop
  // above because UIStart may call back into the manager, which needs the sets of all layers by
  // then.
  for (size_t layer = 0; layer < _settings.UILayers.size(); ++layer) {
    engine::SceneObject* root = _settings.UILayers[layer];
    if (!root) continue;
    // A copy of the child list, so a screen that changes the hierarchy in UIStart does not disturb
    // the walk.
    auto children = root->GetTransform().Children();
    for (engine::Transform* child : children) {
      auto* screen = child->Object().GetComponent<UIController>();
      if (!screen || !child->Object().ActiveInHierarchy()) continue;
      auto& set = *_visibleUIs[layer];
      set.ActiveControllers.push_back({screen, nullptr});
      EnableEntry(set.ActiveControllers.back(), static_cast<int>(layer));
      screen->UIStart();
    }
  }
}

// Drops dead entries, refreshes the top set of each layer from the lowest layer up and the newest
// entry first, then handles the back key. Screens in covered sets get no refresh.
void UIManager::Update() {
  PruneDead();
  for (size_t layer = 0; layer < _visibleUIs.size(); ++layer) {
    // A refresh may release screens; walk a copy and skip the ones gone meanwhile.
    auto entries = _visibleUIs[layer]->ActiveControllers;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (UIController* screen = it->Controller.Get()) screen->UIRefresh();
  }
  if (!GetWorld().System<engine::Input>().BackPressed()) return;
  // The back key goes to one screen at most: the last entry of the highest layer that has entries.
  // The condition tests before it decrements, so three layers give 2, 1, 0 without the unsigned
  // index wrapping.
  for (size_t layer = _visibleUIs.size(); layer-- > 0;) {
    auto& entries = _visibleUIs[layer]->ActiveControllers;
    if (entries.empty()) continue;
    // A refresh above may have destroyed the top screen; its entry goes next frame.
    if (UIController* top = entries.back().Controller.Get()) top->Back();
    return;
  }
}

void UIManager::OnDestroy() {
  // While the world is torn down the screens may already be gone; ReleaseAllUIInstances
  // only touches screens whose objects still exist.
  if (ValidLayer(UI_LAYER_NORMAL)) ReleaseAllUIInstances(UI_LAYER_NORMAL);
  if (gInstance == this) gInstance = nullptr;
}

// With a base path of "UI", the name "Shop" becomes "UI/Shop". The cache is keyed by the short
// name, not by this path.
std::string UIManager::GetUIPath(std::string_view name) const {
  return fmt::format("{}/{}", _settings.BaseUIPath, name);
}

void UIManager::SetUIInteractable(bool active) {
  if (_settings.EventSystem) _settings.EventSystem->SetActive(active);
}

// Reads the state in the hierarchy, so it can be false after SetUIInteractable(true) while a
// parent of the event system is inactive. It is false without an event system.
bool UIManager::IsUIInteractable() const {
  return _settings.EventSystem && _settings.EventSystem->ActiveInHierarchy();
}

// Returns the upright box around the four projected corners, as left, bottom-most y, width and
// height, so a rotated element gets a box larger than itself. Corners spanning x 100 to 300 and y
// 50 to 90 give {100, 50, 200, 40}. A null element gives an empty rectangle.
engine::ScreenRect UIManager::GetScreenRect(engine::RectTransform* element,
                                            bool screenOverlay) const {
  if (!element) return {};
  engine::Vector3 c[4];
  element->GetWorldCorners(c);
  // Overlay elements live in pixels already; the rest are projected by the UI camera.
  const engine::Camera* camera = screenOverlay ? nullptr : _settings.CameraUI;
  engine::Vector2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = engine::RectTransformUtility::WorldToScreenPoint(camera, c[i]);
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const auto& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// The highest layer whose root is active and whose top set has entries, or -1 when there is none.
// An inactive root hides its layer from this search even if screens are listed there.
int UIManager::TopLayer() const {
  for (size_t layer = _settings.UILayers.size(); layer-- > 0;) {
    engine::SceneObject* root = _settings.UILayers[layer];
    if (root && root->ActiveInHierarchy() && !_visibleUIs[layer]->ActiveControllers.empty())
      return static_cast<int>(layer);
  }
  return -1;
}

namespace {
// Looks in the one set it is given. Callers pass a layer's top set, so a screen in a covered set
// does not count as listed.
bool Lists(const UIVisibleData& set, const UIController* c) {
  return std::any_of(set.ActiveControllers.begin(), set.ActiveControllers.end(),
                     [c](const ActiveControllerData& e) { return e.Controller.Get() == c; });
}
// Last means last added to the list, which is not always the last sibling in drawing order; see
// ShowUI.
bool IsLast(const UIVisibleData& set, const UIController* c) {
  return !set.ActiveControllers.empty() && set.ActiveControllers.back().Controller.Get() == c;
}
}  // namespace

// A screen counts as visible only on the top layer. With screens on layers 0 and 1, the one on
// layer 0 fails the parent test here, while IsActive can still be true for it.
bool UIManager::IsVisible(const UIController* controller) const {
  if (!controller) return false;
  int top = TopLayer();
  if (top < 0) return false;
  if (controller->GetTransform().Parent() != &LayerRoot(top)->GetTransform()) return false;
  return ValidLayer(controller->UILayer()) &&
         Lists(*_visibleUIs[controller->UILayer()], controller);
}

bool UIManager::IsVisibleOnTop(const UIController* controller) const {
  if (!controller) return false;
  int top = TopLayer();
  if (top < 0) return false;
  if (controller->GetTransform().Parent() != &LayerRoot(top)->GetTransform()) return false;
  return ValidLayer(controller->UILayer()) &&
         IsLast(*_visibleUIs[controller->UILayer()], controller);
}

// Ignores the layers above: it is enough that the object is active and the screen is in the top
// set of its own layer.
bool UIManager::IsActive(const UIController* controller) const {
  if (!controller || !controller->Object().ActiveInHierarchy()) return false;
  return ValidLayer(controller->UILayer()) &&
         Lists(*_visibleUIs[controller->UILayer()], controller);
}

// Asks only about the list of the screen's own layer; neither higher layers nor the object's
// active state are looked at.
bool UIManager::IsActiveOnTop(const UIController* controller) const {
  if (!controller) return false;
  return ValidLayer(controller->UILayer()) &&
         IsLast(*_visibleUIs[controller->UILayer()], controller);
}

// Requests the template once per name and can also build a hidden instance ahead of its first
// showing. A call made while an instance is still being built starts a second routine, whose copy
// InstancetiateUI destroys on finding the first one stored.
void UIManager::PreloadUI(const std::string& path, bool createInstance) {
  auto it = _cachedUIData.find(path);
  if (it == _cachedUIData.end()) {
    UICachedUnit unit;
    unit.templateName = path;
    unit.resourceRequest = engine::Resources::RequestTemplate(GetUIPath(path), &GetWorld());
    it = _cachedUIData.emplace(path, std::move(unit)).first;
  }
  if (createInstance && !InstanceOf(it->second)) StartRoutine(InstancetiateUI(path, 0));
}

// Without creatInstance an entry in the cache is enough, and an entry exists from the moment the
// request starts. With it, a living instance is needed.
bool UIManager::IsUILoaded(const std::string& path, bool creatInstance) const {
  auto it = _cachedUIData.find(path);
  if (it == _cachedUIData.end()) return false;
  return !creatInstance || InstanceOf(it->second) != nullptr;
}

// Null both for an unknown name and for a cached one without a living instance; it never starts a
// load.
engine::SceneObject* UIManager::GetLoadedUI(const std::string& path) const {
  auto it = _cachedUIData.find(path);
  return it == _cachedUIData.end() ? nullptr : InstanceOf(it->second);
}

// Returns true only if the instance exists already. False with loadIfNotExist means that the work
// has been started, so the caller has to ask again later.
bool UIManager::CheckAndLoadUI(const std::string& path, bool loadIfNotExist) {
  auto it = _cachedUIData.find(path);
  if (it == _cachedUIData.end()) {
    if (!loadIfNotExist) return false;
    UICachedUnit unit;
    unit.templateName = path;
    unit.resourceRequest = engine::Resources::RequestTemplate(GetUIPath(path), &GetWorld());
    it = _cachedUIData.emplace(path, std::move(unit)).first;
  }
  if (InstanceOf(it->second)) return true;
  if (loadIfNotExist) StartRoutine(InstancetiateUI(path, 0));
  return false;
}

// Builds a hidden instance of a cached name on the given layer and stores it in the cache. The
// name is taken by value because the routine outlives the call that started it.
engine::Routine UIManager::InstancetiateUI(std::string name, int layer) {
  auto found = _cachedUIData.find(name);
  if (found == _cachedUIData.end() || !found->second.resourceRequest) co_return;
  auto* request = found->second.resourceRequest.get();
  // Shares ownership of the request, so the raw pointer used by the wait stays valid if the cache
  // entry is erased meanwhile.
  auto keepAlive = found->second.resourceRequest;
  co_await engine::Until([request] { return request->IsDone(); });
  if (!request->Get()) {
    // The failed request stays in the cache, so a later ShowNamed of this name fails with the
    // request's error until the entry is removed.
    engine::Log::Error("UIManager: screen '{}': {}", name, request->Get().ErrorMessage());
    co_return;
  }
  auto made = engine::Instantiator::Instantiate(*request->Get().Value(), nullptr, &GetWorld());
  if (!made) {
    engine::Log::Error("UIManager: screen '{}': {}", name, made.ErrorMessage());
    co_return;
  }
  engine::SceneObject* object = made.Value();
  // Goes null if the object is destroyed during the wait below, which a plain pointer would not
  // show.
  engine::SceneRef<engine::SceneObject> instance(object);
  // Switched off before it is attached to the layer, so a preloaded screen stays out of sight
  // until it is shown.
  object->SetActive(false);
  if (engine::SceneObject* root = LayerRoot(layer)) {
    object->GetTransform().SetParent(&root->GetTransform(), false);
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (!rect) rect = object->AddComponent<engine::RectTransform>();
    rect->Stretch();
  }
  co_await engine::NextFrame();
  if (!instance) co_return;
  // Looked up afresh, because the entry may have been erased during the waits and the first
  // iterator with it.
  auto it = _cachedUIData.find(name);
  if (it == _cachedUIData.end() || InstanceOf(it->second)) {
    // The name was released or shown meanwhile; this copy is not needed.
    GetWorld().Destroy(instance.Get());
    co_return;
  }
  it->second.instance = instance;
}

// True for an index in range whose root is set. Before Awake there are no sets, so no layer is
// valid.
bool UIManager::ValidLayer(int layer) const {
  return layer >= 0 && static_cast<size_t>(layer) < _visibleUIs.size() &&
         _settings.UILayers[static_cast<size_t>(layer)] != nullptr;
}

engine::SceneObject* UIManager::LayerRoot(int layer) const {
  return ValidLayer(layer) ? _settings.UILayers[static_cast<size_t>(layer)] : nullptr;
}

engine::SceneObject* UIManager::InstanceOf(const UICachedUnit& unit) const {
  return unit.instance.Get();
}

// Removes entries of screens that were destroyed without ReleaseUI, in the covered sets too. Sets
// that become empty stay linked; a later overlapping show skips the empty ones at the top.
void UIManager::PruneDead() {
  for (auto& top : _visibleUIs)
    for (auto* set = top.get(); set; set = set->HiddenData.get())
      std::erase_if(set->ActiveControllers,
                    [](const ActiveControllerData& e) { return !e.Controller.IsAlive(); });
}

// Tells the screen first and the entry second; DisableEntry goes the other way round, so the pair
// nests. An entry whose screen is gone is passed over.
void UIManager::EnableEntry(ActiveControllerData& entry, int layer) {
  UIController* screen = entry.Controller.Get();
  if (!screen) return;
  screen->UIActive(layer);
  entry.ActiveUI();
}

void UIManager::DisableEntry(ActiveControllerData& entry) {
  UIController* screen = entry.Controller.Get();
  if (!screen) return;
  entry.DisableUI();
  screen->UIDeactive();
}

// Needs a valid layer, since the root is used unchecked; the callers test this first. A screen
// already under the root returns early and keeps its rectangle and canvas settings.
void UIManager::PlaceOnLayer(UIController* screen, int layer) {
  engine::SceneObject* root = LayerRoot(layer);
  engine::Transform& t = screen->GetTransform();
  if (t.Parent() == &root->GetTransform()) return;
  t.SetParent(&root->GetTransform(), false);
  auto* rect = screen->GetComponent<engine::RectTransform>();
  if (!rect) rect = screen->Object().AddComponent<engine::RectTransform>();
  rect->Stretch();
  // Only a root canvas places its rectangles, so the layer's own canvas is the one that
  // must draw through the UI camera; the screen's canvas follows it.
  for (engine::Canvas* canvas :
       {root->GetComponent<engine::Canvas>(), screen->GetComponent<engine::Canvas>()}) {
    if (!canvas) continue;
    canvas->Mode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->WorldCamera = _settings.CameraUI ? &_settings.CameraUI->Object() : nullptr;
    canvas->PlaneDistance = 0;
  }
}

// Erases the whole cache entry, template included, so the next ShowNamed of that name asks
// Resources again. It returns right after erasing because the iterator is no longer usable.
void UIManager::ForgetInstance(const engine::SceneObject* object) {
  for (auto it = _cachedUIData.begin(); it != _cachedUIData.end(); ++it) {
    if (it->second.instance.IsSet() && it->second.instance.ObjectIdOf() == object->Id()) {
      it->second.Clear();
      _cachedUIData.erase(it);
      return;
    }
  }
}

void UIManager::Unlink(int layer, const UIVisibleData* set) {
  for (auto* above = _visibleUIs[static_cast<size_t>(layer)].get(); above;
       above = above->HiddenData.get()) {
    if (above->HiddenData.get() == set) {
      above->HiddenData = above->HiddenData->HiddenData;
      return;
    }
  }
}

// Lists the top set first, then the sets it covers in order. The shared pointers keep the sets
// alive for the caller even if the stack changes; an invalid layer gives an empty list.
std::vector<std::shared_ptr<UIVisibleData>> UIManager::LayerStack(int layer) const {
  std::vector<std::shared_ptr<UIVisibleData>> out;
  if (!ValidLayer(layer)) return out;
  for (auto set = _visibleUIs[static_cast<size_t>(layer)]; set; set = set->HiddenData)
    out.push_back(set);
  return out;
}

// Shows the screen cached under path, loading and building it if needed, and moves it to the top
// of the layer. It sends UIActive but not UIStart: needStart tells the caller to do that, which
// leaves room for setup in between. On failure the layer's sets are unchanged.
engine::Result<UIController*> UIManager::ShowNamed(const std::string& path, bool overlap,
                                                   engine::SceneObject* background, bool& needStart,
                                                   int layer, engine::ComponentTypeTest isType,
                                                   std::string_view typeName) {
  needStart = false;
  auto fail = [&](const std::string& why) {
    engine::Log::Error("UIManager: screen '{}': {}", path, why);
    return engine::Result<UIController*>::Fail(
        fmt::format("UIManager: screen '{}': {}", path, why));
  };
  if (!ValidLayer(layer)) return fail(fmt::format("there is no UI layer {}", layer));

  auto it = _cachedUIData.find(path);
  bool added = false;
  if (it == _cachedUIData.end()) {
    // Loads before anything is stored, so a failed load leaves no entry behind.
    auto loaded = engine::Resources::LoadTemplate(GetUIPath(path));
    if (!loaded) return fail(loaded.ErrorMessage());
    UICachedUnit unit;
    unit.templateName = path;
    unit.asset = loaded.Value();
    it = _cachedUIData.emplace(path, std::move(unit)).first;
    added = true;
  }
  UICachedUnit& unit = it->second;
  // Undoes only an entry made by this call; one that was preloaded stays.
  auto forget = [&] {
    if (added) _cachedUIData.erase(it);
  };
  // Searches the root object's own components, not its children, and skips destroyed ones.
  auto findScreen = [&](engine::SceneObject* o) -> UIController* {
    for (auto& c : o->Components())
      if (!c->IsDestroyed() && isType(c.get())) return dynamic_cast<UIController*>(c.get());
    return nullptr;
  };

  UIController* screen = nullptr;
  if (engine::SceneObject* o = InstanceOf(unit)) screen = findScreen(o);
  std::optional<ActiveControllerData> entry;
  engine::SceneObject* root = LayerRoot(layer);

  if (!screen) {
    std::shared_ptr<const engine::Template> chosen;
    // This function cannot wait for a request in progress, so it loads the template directly. A
    // finished request supplies its own result, and a unit without a request uses the asset stored
    // above.
    if (unit.resourceRequest && !unit.resourceRequest->IsDone()) {
      auto loaded = engine::Resources::LoadTemplate(GetUIPath(path));
      if (!loaded) return forget(), fail(loaded.ErrorMessage());
      chosen = loaded.Value();
    } else if (unit.resourceRequest) {
      if (!unit.resourceRequest->Get())
        return forget(), fail(unit.resourceRequest->Get().ErrorMessage());
      chosen = unit.resourceRequest->Get().Value();
    } else {
      chosen = unit.asset;
    }
    if (!chosen) return forget(), fail("no template");
    auto made = engine::Instantiator::Instantiate(*chosen, nullptr, &GetWorld());
    if (!made) return forget(), fail(made.ErrorMessage());
    screen = findScreen(made.Value());
    if (!screen) {
      // Destroyed at once rather than at the end of the frame, so the unsuitable object never gets
      // onto the screen.
      GetWorld().DestroyImmediate(made.Value());
      return forget(), fail(fmt::format("the template's root has no {}", typeName));
    }
    unit.instance = made.Value();
  } else {
    UIVisibleData* above = nullptr;
    // The screen exists, so it may already be in a set of this layer. Its entry is taken out and
    // kept for reuse, which is how a screen brought back to the top avoids a second UIStart.
    for (auto* set = _visibleUIs[static_cast<size_t>(layer)].get(); set && !entry;
         above = set, set = set->HiddenData.get()) {
      auto& list = set->ActiveControllers;
      auto found = std::find_if(list.begin(), list.end(), [screen](const ActiveControllerData& e) {
        return e.Controller.Get() == screen;
      });
      if (found == list.end()) continue;
      entry = *found;
      list.erase(found);
      // An emptied covered set is unlinked here. An emptied top set is left alone, because it is
      // either refilled below or skipped by the overlap step.
      if (above && list.empty()) {
        if (set->Background) {
          StoreBackgroundToPool(set->Background, layer);
          set->Background = nullptr;
        }
        above->HiddenData = set->HiddenData;
        // The relinking may have freed this set, so the loop must not step on from it.
        break;
      }
    }
  }

  if (overlap) {
    for (auto& e : _visibleUIs[static_cast<size_t>(layer)]->ActiveControllers)
      if (e.Controller.Get() != screen) DisableEntry(e);
    auto below = _visibleUIs[static_cast<size_t>(layer)];
    // Skips empty sets so that no empty level is buried in the stack. If this screen was alone in
    // the top set, that set is now empty: its background goes to the pool and the new set covers
    // the one beneath. The result is null when nothing else is shown.
    while (below && below->ActiveControllers.empty()) {
      if (below->Background) {
        StoreBackgroundToPool(below->Background, layer);
        below->Background = nullptr;
      }
      below = below->HiddenData;
    }
    auto pushed = std::make_shared<UIVisibleData>();
    pushed->HiddenData = below;
    _visibleUIs[static_cast<size_t>(layer)] = pushed;
    if (background) {
      // The picture belongs to the layer: releasing any one screen of the set leaves it.
      background->GetTransform().SetParent(&root->GetTransform(), false);
      background->GetTransform().SetLocalPosition({0, 0, 1.5f});
      if (auto* rect = background->GetComponent<engine::RectTransform>()) rect->Stretch();
      background->SetActive(true);
      pushed->Background = background;
    }
  }

  PlaceOnLayer(screen, layer);
  // Background last, then screen last: siblings A, B become A, B, background, screen, so the
  // picture covers the older screens and lies behind the new one.
  if (overlap && background) background->GetTransform().SetAsLastSibling();
  screen->GetTransform().SetAsLastSibling();
  // No entry was found, so the screen is new to this layer's stack. That includes a preloaded
  // instance that has not been shown yet.
  if (!entry) {
    entry = ActiveControllerData{screen, nullptr};
    needStart = true;
  }
  // Fetched only now, because an overlapping show has replaced the top set.
  auto& list = _visibleUIs[static_cast<size_t>(layer)]->ActiveControllers;
  list.push_back(*entry);
  if (!screen->Object().ActiveSelf()) screen->Object().SetActive(true);
  // Passes the stored entry, not the local copy, so that changes made by ActiveUI remain in the
  // set.
  EnableEntry(list.back(), layer);
  return screen;
}

// Shows a screen the caller already holds. With overlap it gets a new set and the present ones are
// deactivated; otherwise it joins the current set. Unlike ShowNamed, it calls UIStart itself.
void UIManager::ShowUIOnTop(UIController* instanceUI, bool overlap, int layer) {
  if (!instanceUI || !ValidLayer(layer)) {
    engine::Log::Error("UIManager: cannot show {} on UI layer {}",
                       instanceUI ? instanceUI->Object().Name() : "no screen", layer);
    return;
  }
  // A reference to the layer's slot, so assigning the pushed set replaces the layer's top set and
  // the lines after it work on the new one.
  auto& top = _visibleUIs[static_cast<size_t>(layer)];
  if (overlap) {
    for (auto& e : top->ActiveControllers)
      if (e.Controller.Get() != instanceUI) DisableEntry(e);
    auto below = top;
    while (below && below->ActiveControllers.empty()) below = below->HiddenData;
    auto pushed = std::make_shared<UIVisibleData>();
    pushed->HiddenData = below;
    top = pushed;
  }
  PlaceOnLayer(instanceUI, layer);
  instanceUI->GetTransform().SetLocalScale({1, 1, 1});
  if (!overlap) instanceUI->GetTransform().SetAsLastSibling();
  top->ActiveControllers.push_back({instanceUI, nullptr});
  if (!instanceUI->Object().ActiveSelf()) instanceUI->Object().SetActive(true);
  EnableEntry(top->ActiveControllers.back(), layer);
  instanceUI->UIStart();
}

// Adds the screen to the current top set and leaves the others active. showTop affects the drawing
// order only: the entry goes to the end of the list either way, so this screen is next to get the
// back key.
void UIManager::ShowUI(UIController* instanceUI, bool showTop, int layer) {
  if (!instanceUI || !ValidLayer(layer)) {
    engine::Log::Error("UIManager: cannot show {} on UI layer {}",
                       instanceUI ? instanceUI->Object().Name() : "no screen", layer);
    return;
  }
  PlaceOnLayer(instanceUI, layer);
  instanceUI->GetTransform().SetLocalScale({1, 1, 1});
  if (showTop) instanceUI->GetTransform().SetAsLastSibling();
  auto& top = _visibleUIs[static_cast<size_t>(layer)];
  top->ActiveControllers.push_back({instanceUI, nullptr});
  if (!instanceUI->Object().ActiveSelf()) instanceUI->Object().SetActive(true);
  EnableEntry(top->ActiveControllers.back(), layer);
  instanceUI->UIStart();
}

// Takes the screen out of its layer's stack and either destroys it or just hides it. Releasing a
// screen from a covered set wakes nothing; only emptying the top set does.
void UIManager::ReleaseUI(UIController* controller, bool destroy) {
  if (!controller) return;
  engine::SceneObject& object = controller->Object();
  const int layer = controller->UILayer();
  // Holds the set alive after it is unlinked, since its background and HiddenData are still read
  // further down.
  std::shared_ptr<UIVisibleData> set;
  UIVisibleData* above = nullptr;
  bool found = false;
  if (ValidLayer(layer)) {
    for (set = _visibleUIs[static_cast<size_t>(layer)]; set;
         above = set.get(), set = set->HiddenData) {
      auto& list = set->ActiveControllers;
      auto it = std::find_if(list.begin(), list.end(), [controller](const ActiveControllerData& e) {
        return e.Controller.Get() == controller;
      });
      if (it == list.end()) continue;
      list.erase(it);
      found = true;
      break;
    }
  }
  // A screen in no set gets no UIRemoved and keeps its cache entry; it is destroyed if asked, and
  // otherwise left as it is.
  if (!found) {
    if (destroy) {
      object.SetActive(false);
      GetWorld().Destroy(&object);
    }
    return;
  }
  const bool isTop = above == nullptr;
  const bool empty = set->ActiveControllers.empty();
  // An empty covered set is cut out here. An empty top set is replaced at the end, and only if
  // there is one below, so the layer's slot is never null.
  if (!isTop && empty) above->HiddenData = set->HiddenData;
  // The background serves the whole set, so it goes back to the pool only with the set's last
  // screen.
  if (set->Background && empty) {
    StoreBackgroundToPool(set->Background, layer);
    set->Background = nullptr;
  }
  if (destroy) {
    controller->UIRemoved();
    ForgetInstance(&object);
    // Out of sight now, gone at the end of the frame (before the next frame draws).
    object.SetActive(false);
    GetWorld().Destroy(&object);
  } else {
    // The cache entry is kept, so a later ShowNamed reuses this instance. As it is in no set by
    // then, it is started again.
    object.SetActive(false);
    controller->UIRemoved();
  }
  // If B was shown over A, releasing B makes A's set the top one again and A gets UIActive,
  // without UIStart. Screens whose objects were switched off meanwhile are skipped.
  if (isTop && empty && set->HiddenData) {
    _visibleUIs[static_cast<size_t>(layer)] = set->HiddenData;
    for (auto& e : set->HiddenData->ActiveControllers)
      if (UIController* screen = e.Controller.Get(); screen && screen->Object().ActiveInHierarchy())
        EnableEntry(e, layer);
  }
}

// Empties the whole stack of one layer, covered sets included. Backgrounds go to the pool instead
// of being destroyed, and cached names with no screen in the stack keep their entries.
void UIManager::ReleaseAllUIInstances(int layer) {
  if (!ValidLayer(layer)) return;
  engine::World& world = GetWorld();
  for (auto set = _visibleUIs[static_cast<size_t>(layer)]; set; set = set->HiddenData) {
    if (set->Background) {
      StoreBackgroundToPool(set->Background, layer);
      set->Background = nullptr;
    }
    for (auto& e : set->ActiveControllers) {
      UIController* screen = e.Controller.Get();
      if (!screen) continue;
      screen->UIRemoved();
      ForgetInstance(&screen->Object());
      world.Destroy(&screen->Object());
    }
    set->ActiveControllers.clear();
  }
  // A fresh empty set, since the other methods read the slot without a null test.
  _visibleUIs[static_cast<size_t>(layer)] = std::make_shared<UIVisibleData>();
  engine::Resources::ClearCache();
}

// Releases the named screens one per frame, then empties the cache. The list is taken by value so
// the names stay valid across the waits.
engine::Routine UIManager::CleanCachedUIInstances(std::vector<std::string> uiPaths) {
  for (const auto& name : uiPaths) {
    if (engine::SceneObject* object = GetLoadedUI(name)) {
      if (auto* screen = object->GetComponent<UIController>()) ReleaseUI(screen, true);
      co_await engine::NextFrame();
    }
    // ReleaseUI may have erased the entry already. One is left if the screen was in no set or the
    // root has no UIController.
    auto it = _cachedUIData.find(name);
    if (it != _cachedUIData.end()) {
      if (engine::SceneObject* object = InstanceOf(it->second)) GetWorld().Destroy(object);
      it->second.Clear();
      _cachedUIData.erase(it);
    }
  }
  // Covers names outside the list too; their entries go, but their instances are not destroyed
  // here.
  _cachedUIData.clear();
  engine::Resources::ClearCache();
}

// Makes an inactive picture object for the pool, placed first among the layer's children.
engine::SceneObject* UIManager::CreateBackground(int layer) {
  engine::World& world = GetWorld();
  engine::SceneObject* root = LayerRoot(layer);
  engine::SceneObject* bg = world.CreateObject("GameUI-Overlay");
  bg->SetActive(false);
  auto* rect = bg->AddComponent<engine::RectTransform>();
  if (root) {
    bg->GetTransform().SetParent(&root->GetTransform(), false);
    bg->SetLayer(root->Layer());
  }
  bg->GetTransform().SetLocalPosition({0, 0, 1.5f});
  rect->Stretch();
  bg->GetTransform().SetAsFirstSibling();
  // Half the screen in each direction: 1920 by 1080 gives 960 by 540. The max keeps a one-pixel
  // side from rounding down to zero. The size is fixed here, and ScaleInto fits later captures to
  // it.
  auto texture =
      engine::Image::Create(std::max(1, world.ScreenWidth() / 2),
                            std::max(1, world.ScreenHeight() / 2), engine::Color::Black());
  texture->LinearFilter = true;
  auto sprite = engine::Sprite::FromImage(texture, "GameUI-Overlay");
  if (_settings.GameRect) {
    // Only the game area of the picture is shown; anchors count from the bottom-left,
    // sprite rectangles from the top-left.
    auto w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    engine::Vector2 lo = _settings.GameRect->AnchorMin, hi = _settings.GameRect->AnchorMax;
    // On a 960 by 540 picture, anchors (0.1, 0) to (0.9, 0.8) give x 96, y 108, width 768 and
    // height 432.
    sprite->Rect = {lo.x * w, (1 - hi.y) * h, (hi.x - lo.x) * w, (hi.y - lo.y) * h};
  }
  auto* image = bg->AddComponent<engine::UiImage>();
  image->SetSprite(sprite);
  // Whatever its name suggests, this setting is used as the image's colour.
  image->SetColor(_settings.UnlitTextureColorMaterial);
  return bg;
}

// Hands out the background that has waited longest, dropping any destroyed ones on the way, and
// makes a new one when the pool runs dry. The result is inactive, so it does not appear in the
// capture that fills it.
engine::SceneObject* UIManager::GetBackgroundFromPool() {
  while (!_poolOverlayBackgrounds.empty()) {
    engine::SceneObject* bg = _poolOverlayBackgrounds.front().Get();
    _poolOverlayBackgrounds.pop_front();
    if (bg) return bg;
  }
  return CreateBackground(UI_LAYER_NORMAL);
}

// Pooled backgrounds wait, inactive, under the normal layer whichever layer used them. Duplicates
// are not checked for, so a set must clear its own reference after storing.
void UIManager::StoreBackgroundToPool(engine::SceneRef<engine::SceneObject> pooled, int) {
  engine::SceneObject* background = pooled.Get();
  if (!background) return;
  background->SetActive(false);
  if (engine::SceneObject* root = LayerRoot(UI_LAYER_NORMAL))
    background->GetTransform().SetParent(&root->GetTransform(), false);
  _poolOverlayBackgrounds.push_back(background);
}

void UIManager::InitPoolBackgrounds(int count) {
  for (int i = 0; i < count; ++i)
    StoreBackgroundToPool(CreateBackground(UI_LAYER_NORMAL), UI_LAYER_NORMAL);
}

engine::Routine UIManager::CaptureUIScreen(std::shared_ptr<engine::Image> overlayTexture,
                                           int layer) {
  co_await CaptureOverlayBG(nullptr, std::move(overlayTexture), nullptr, layer);
}

// Takes a picture of the screen up to the given layer, scales it into overlayTexture, then shows
// overlayBG and calls cb. Each of the three may be null and is then skipped.
engine::Routine UIManager::CaptureOverlayBG(engine::SceneObject* overlayBG,
                                            std::shared_ptr<engine::Image> overlayTexture,
                                            std::function<void()> cb, int layer) {
  // The background may be destroyed during the waits, so it is held by a reference that can go
  // null.
  engine::SceneRef<engine::SceneObject> background(overlayBG);
  co_await engine::EndOfFrame();
  // The higher layers (the loading screen) are left out of the picture: their canvases
  // stop drawing for the one frame the renderer draws it. Only the canvas component is
  // switched, so the screens on those layers keep running.
  std::vector<std::pair<engine::SceneRef<engine::Canvas>, bool>> canvases;
  engine::SceneObject* own = LayerRoot(layer);
  bool ownActive = own ? own->ActiveSelf() : false;
  // Starts one above the given layer: layer 1 switches off canvases from 2 upward. A negative
  // layer counts as 0.
  for (size_t l = static_cast<size_t>(std::max(layer, 0)) + 1; l < _settings.UILayers.size(); ++l) {
    engine::SceneObject* root = _settings.UILayers[l];
    auto* canvas = root ? root->GetComponent<engine::Canvas>() : nullptr;
    if (!canvas) continue;
    // The former state is recorded so that a canvas which was already off stays off afterwards.
    canvases.emplace_back(canvas, canvas->Enabled());
    canvas->SetEnabled(false);
  }
  // The layer being captured must be active to be drawn; its earlier state is put back after the
  // picture arrives.
  if (own) own->SetActive(true);
  engine::SceneRef<engine::SceneObject> ownRef(own);
  auto slot = std::make_shared<CaptureSlot>();
  GetWorld().System<engine::GfxScene>().RequestCapture(
      [slot](std::shared_ptr<engine::Image> picture) {
        slot->Picture = std::move(picture);
        slot->Done = true;
      },
      true);
  // A plain pointer is enough for the wait, because slot lives in this routine and keeps the
  // object alive.
  CaptureSlot* pending = slot.get();
  co_await engine::Until([pending] { return pending->Done; });
  for (auto& [canvas, enabled] : canvases)
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(enabled);
  if (engine::SceneObject* o = ownRef.Get()) o->SetActive(ownActive);
  if (overlayTexture && slot->Picture) ScaleInto(*slot->Picture, *overlayTexture);
  if (engine::SceneObject* bg = background.Get()) bg->SetActive(true);
  if (cb) cb();
}

void UIManager::ShowWithBackground(const std::string& path, engine::ComponentTypeTest isType,
                                   std::string_view typeName,
                                   std::function<void(UIController*)> created) {
  // typeName is only a view of the caller's text, so it is copied into a string that the routine
  // owns.
  StartRoutine(ShowWithBackgroundRoutine(path, isType, std::string(typeName), std::move(created)));
}

engine::Routine UIManager::ShowWithBackgroundRoutine(std::string path,
                                                     engine::ComponentTypeTest isType,
                                                     std::string typeName,
                                                     std::function<void(UIController*)> created) {
  engine::SceneRef<engine::SceneObject> pooled(GetBackgroundFromPool());
  // The capture must finish before the screen is shown, or the new screen would be in its own
  // background picture.
  co_await CaptureOverlayBG(pooled.Get(), BackgroundTexture(pooled.Get()), nullptr,
                            UI_LAYER_NORMAL);
  // Read again after the wait. If the background was destroyed, this is null and the screen is
  // shown without one.
  engine::SceneObject* background = pooled.Get();
  bool needStart = false;
  auto shown = ShowNamed(path, true, background, needStart, UI_LAYER_NORMAL, isType, typeName);
  if (!shown) {
    // ShowNamed fails before it attaches the background to a set, so the pool becomes its only
    // holder again.
    StoreBackgroundToPool(background, UI_LAYER_NORMAL);
    co_return;
  }
  // Runs after UIActive and before UIStart, so the caller can hand the screen its data before it
  // starts. A reused screen gets this call too, but no second UIStart.
  if (created) created(shown.Value());
  if (needStart) shown.Value()->UIStart();
}

}  // namespace Velmoth::Common::UI
