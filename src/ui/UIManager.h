#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"
#include "src/ui/UICachedUnit.h"
#include "src/ui/UIController.h"
#include "src/ui/UIVisibleData.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
class Template;
}  // namespace engine

namespace Velmoth::Common::UI {

// The single owner of every screen. Loads screen templates by name from
// "<BaseUIPath>/<name>" under assets/, caches templates and instances by name, places
// screens on numbered UI layers (each a root object with a Canvas) and keeps per layer a
// stack of screen sets: a show with overlap hides the current set and pushes a new one;
// releasing the last screen of a set brings the set below back. It drives every screen's
// life cycle (UIController), refreshes the visible sets once per frame, hands the back key
// to the top screen, and can put a frozen half-resolution picture of the current screen
// behind a new one (overlay backgrounds, pooled).
//
// Life cycle: lives on a scene object of the first scene that survives scene loads; its
// settings (layers, camera, input dispatcher, rectangles) come from the template or are set
// before the object first becomes active. Awake registers Instance and lists the screens
// already under the layer roots; Update refreshes and routes the back key; OnDestroy
// destroys layer 0's screens and clears Instance. Main thread only.
class UIManager : public engine::Component {
  VELMOTH_COMPONENT(UIManager)
 public:
  static constexpr int UI_LAYER_NORMAL = 0;

  // The scene settings (template fields of the same names).
  struct Settings {
    std::string BaseUIPath = "UI";
    engine::Camera* CameraUI = nullptr;
    engine::SceneObject* EventSystem = nullptr;
    std::vector<engine::SceneObject*> UILayers;
    engine::RectTransform* GameRect = nullptr;
    engine::RectTransform* LeftSafeRect = nullptr;
    engine::RectTransform* RightSafeRect = nullptr;
    engine::RectTransform* TopSafeRect = nullptr;
    engine::RectTransform* BottomSafeRect = nullptr;
    // Tint the overlay backgrounds are drawn with.
    engine::Color UnlitTextureColorMaterial = engine::Color::White();
  };

  ~UIManager() override;
  static UIManager* Instance();

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Replaces the settings; only before the object first becomes active.
  void Configure(Settings settings) { _settings = std::move(settings); }

  engine::Camera* CameraUI() const { return _settings.CameraUI; }
  engine::SceneObject* EventSystem() const { return _settings.EventSystem; }
  const std::vector<engine::SceneObject*>& UILayers() const { return _settings.UILayers; }
  engine::RectTransform* GameRect() const { return _settings.GameRect; }
  engine::RectTransform* LeftSafeRect() const { return _settings.LeftSafeRect; }
  engine::RectTransform* RightSafeRect() const { return _settings.RightSafeRect; }
  engine::RectTransform* TopSafeRect() const { return _settings.TopSafeRect; }
  engine::RectTransform* BottomSafeRect() const { return _settings.BottomSafeRect; }
  const std::string& BaseUIPath() const { return _settings.BaseUIPath; }
  engine::Color UnlitTextureColorMaterial() const { return _settings.UnlitTextureColorMaterial; }

  // "<BaseUIPath>/<name>".
  std::string GetUIPath(std::string_view name) const;

  // Switches the UI input dispatcher's object on or off; while off no screen gets touches.
  void SetUIInteractable(bool active);
  bool IsUIInteractable() const;
  // The screen-pixel bounding box of a UI element: its world corners projected by the UI
  // camera, or taken as pixels already when `screenOverlay` (elements of overlay canvases).
  engine::ScreenRect GetScreenRect(engine::RectTransform* element,
                                   bool screenOverlay = false) const;

  bool IsVisible(const UIController* controller) const;
  bool IsVisibleOnTop(const UIController* controller) const;
  bool IsActive(const UIController* controller) const;
  bool IsActiveOnTop(const UIController* controller) const;

  // Loading in the background; a named show that finds the load unfinished loads at once.
  void PreloadUI(const std::string& path, bool createInstance = false);
  bool IsUILoaded(const std::string& path, bool creatInstance = false) const;
  engine::SceneObject* GetLoadedUI(const std::string& path) const;
  bool CheckAndLoadUI(const std::string& path, bool loadIfNotExist);

  // Shows the named screen on top of `layer`, starting it when it is newly listed (UIActive
  // then UIStart; a screen still on the stack moves to the top and gets UIActive only).
  // Null, with one error line naming the screen, when the template is missing or broken or
  // its root has no T; the stacks are then as they were.
  template <class T>
  T* ShowUIOnTop(const std::string& path, int layer = UI_LAYER_NORMAL) {
    return ShowUIOnTop<T>(path, false, layer);
  }
  template <class T>
  T* ShowUIOnTop(const std::string& path, bool overlap, int layer = UI_LAYER_NORMAL) {
    auto shown = TryShowUIOnTop<T>(path, overlap, layer);
    return shown ? shown.Value() : nullptr;
  }
  // The same show with the error as a value (also logged).
  template <class T>
  engine::Result<T*> TryShowUIOnTop(const std::string& path, bool overlap, int layer) {
    bool needStart = false;
    auto shown = ShowNamed(path, overlap, nullptr, needStart, layer,
                           &engine::FieldVisitor::IsType<T>, T::StaticTypeName());
    if (!shown) return engine::Error{shown.ErrorMessage()};
    if (needStart) shown.Value()->UIStart();
    return static_cast<T*>(shown.Value());
  }
  // Captures the current picture into a pooled background, then shows the named screen on
  // layer 0 over it (hiding the screens below), calls `onInstanceCreated` and starts it.
  // On a bad name the background goes back to the pool and the callback is not called.
  template <class T>
  void ShowUIWithOverlayBackgroundAsync(const std::string& path,
                                        std::function<void(T*)> onInstanceCreated) {
    ShowWithBackground(path, &engine::FieldVisitor::IsType<T>, T::StaticTypeName(),
                       [cb = std::move(onInstanceCreated)](UIController* c) {
                         if (cb) cb(static_cast<T*>(c));
                       });
  }
  // Shows an existing instance; with overlap the current set is hidden. Always lists it
  // anew (an instance shown twice is listed twice) and starts it.
  void ShowUIOnTop(UIController* instanceUI, int layer = UI_LAYER_NORMAL) {
    ShowUIOnTop(instanceUI, false, layer);
  }
  void ShowUIOnTop(UIController* instanceUI, bool overlap, int layer = UI_LAYER_NORMAL);
  // Adds an existing instance to the current set, without overlap handling.
  void ShowUI(UIController* instanceUI, bool showTop = true, int layer = UI_LAYER_NORMAL);

  // Takes a screen off its layer's stack; with destroy the object dies at once and its
  // cache entry goes, without it the object is deactivated and stays cached.
  void ReleaseUI(UIController* controller, bool destroy);
  void ReleaseAllUIInstances(int layer = UI_LAYER_NORMAL);
  // Releases and destroys the named screens one per frame, then empties the cache.
  engine::Routine CleanCachedUIInstances(std::vector<std::string> uiPaths);

  void InitPoolBackgrounds(int count);
  // Renders the current picture (world and UI up to `layer`) into `overlayTexture` at the
  // end of this frame, scaled to the texture's size.
  engine::Routine CaptureUIScreen(std::shared_ptr<engine::Image> overlayTexture,
                                  int layer = UI_LAYER_NORMAL);

  // Inspection, for tools and tests: the layer's stack from the top, and the pool.
  std::vector<std::shared_ptr<UIVisibleData>> LayerStack(int layer) const;
  const std::shared_ptr<UIVisibleData>& VisibleUI(int layer) const {
    return _visibleUIs.at(static_cast<size_t>(layer));
  }
  const std::list<engine::SceneRef<engine::SceneObject>>& PoolOverlayBackgrounds() const {
    return _poolOverlayBackgrounds;
  }
  size_t CachedCount() const { return _cachedUIData.size(); }

 private:
  engine::Result<UIController*> ShowNamed(const std::string& path, bool overlap,
                                          engine::SceneObject* background, bool& needStart,
                                          int layer, engine::ComponentTypeTest isType,
                                          std::string_view typeName);
  void ShowWithBackground(const std::string& path, engine::ComponentTypeTest isType,
                          std::string_view typeName, std::function<void(UIController*)> created);
  engine::Routine ShowWithBackgroundRoutine(std::string path, engine::ComponentTypeTest isType,
                                            std::string typeName,
                                            std::function<void(UIController*)> created);
  engine::Routine CaptureOverlayBG(engine::SceneObject* overlayBG,
                                   std::shared_ptr<engine::Image> overlayTexture,
                                   std::function<void()> cb, int layer);
  engine::Routine InstancetiateUI(std::string name, int layer);

  bool ValidLayer(int layer) const;
  engine::SceneObject* LayerRoot(int layer) const;
  engine::SceneObject* InstanceOf(const UICachedUnit& unit) const;
  // Drops entries whose screen is destroyed (or about to be, at the end of this frame).
  void PruneDead();
  void EnableEntry(ActiveControllerData& entry, int layer);
  void DisableEntry(ActiveControllerData& entry);
  void PlaceOnLayer(UIController* screen, int layer);
  // Removes the cache unit whose instance is `object`.
  void ForgetInstance(const engine::SceneObject* object);
  // Unlinks the empty, non-top set `set` from the layer's stack.
  void Unlink(int layer, const UIVisibleData* set);
  int TopLayer() const;

  engine::SceneObject* CreateBackground(int layer);
  engine::SceneObject* GetBackgroundFromPool();
  void StoreBackgroundToPool(engine::SceneRef<engine::SceneObject> background, int layer);

  Settings _settings;
  std::map<std::string, UICachedUnit, std::less<>> _cachedUIData;
  std::list<engine::SceneRef<engine::SceneObject>> _poolOverlayBackgrounds;
  std::vector<std::shared_ptr<UIVisibleData>> _visibleUIs;
  bool _initialised = false;
};

}  // namespace Velmoth::Common::UI
