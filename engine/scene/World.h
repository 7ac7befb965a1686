#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

// A rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// The scene: every object, the frame loop, time, routines and the per-world systems.
// A program (or a test) makes one, and a runner calls Step() once per frame:
//   main-thread queue drained → input → fixed-step physics → Start, Update → routines →
//   tweens → LateUpdate → render → end-of-frame routines → deferred destroys.
// The world made last (or made current) is World::Current(), which the static helpers
// (Time, Screen, ...) read. Main thread only, except MainThread().Post().
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  void MakeCurrent();

  // A new active object, a root unless `parent` is given.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Objects are held across frames through SceneRef<T> (engine/scene/SceneRef.h), which
  // reads as null once its target is destroyed.
  // Destroys the object and its descendants at the end of the frame (OnDisable, OnDestroy).
  void Destroy(SceneObject* object);
  // Destroys one component at the end of the frame.
  void Destroy(Component* component);
  // Destroys at once; for tools, tear-down and undoing half-built templates.
  void DestroyImmediate(SceneObject* object);
  // Unloads the scene: destroys every root that is not persistent (at the end of the frame).
  void UnloadScene();

  // Whether an object with this id still exists (true until its deferred destroy has run;
  // see SceneObject::IsDestroyed for "destroy pending"). Ids are never reused in a world.
  bool IsAlive(ObjectId id) const { return _byId.count(id) != 0; }
  // The object with this id in O(1), null once it is gone (pending destroys still found).
  SceneObject* FindById(ObjectId id) const;
  // The first active object with this name, or a '/'-path from a root ("Canvas/Panel").
  SceneObject* Find(std::string_view nameOrPath) const;
  std::vector<SceneObject*> Roots() const;
  int RootIndex(const SceneObject* object) const;
  size_t ObjectCount() const { return _byId.size(); }

  // Template construction: objects made between BeginConstruction and EndConstruction get
  // no Awake/OnEnable until EndConstruction(root) runs them for the whole tree.
  void BeginConstruction(SceneObject* root);
  void EndConstruction(SceneObject* root);

  // Runs one frame of `unscaledDeltaTime` real seconds. `render` false leaves out the systems'
  // OnRender: a host catching up several steps before one present draws only the last.
  void Step(float unscaledDeltaTime, bool render = true);

  TimeState& GetTime() { return _time; }
  const TimeState& GetTime() const { return _time; }
  RoutineScheduler& Routines() { return _routines; }
  MainThreadQueue& MainThread() { return _mainThread; }

  // The system of type T, created on first use with T(World&).
  template <class T>
  T& System() {
    auto it = _systemIndex.find(typeid(T));
    if (it != _systemIndex.end()) return static_cast<T&>(*_systems[it->second]);
    _systems.push_back(std::make_unique<T>(*this));
    _systemIndex[typeid(T)] = _systems.size() - 1;
    return static_cast<T&>(*_systems.back());
  }
  template <class T>
  T* FindSystem() const {
    auto it = _systemIndex.find(typeid(T));
    return it == _systemIndex.end() ? nullptr : static_cast<T*>(_systems[it->second].get());
  }

  // Screen size in pixels (drawable size), and the part of it that is safe for controls.
  int ScreenWidth() const { return _screenWidth; }
  int ScreenHeight() const { return _screenHeight; }
  void SetScreenSize(int width, int height);
  ScreenRect SafeArea() const;
  void SetSafeArea(std::optional<ScreenRect> area) { _safeArea = area; }
  float Dpi() const { return _dpi; }
  void SetDpi(float dpi) { _dpi = dpi; }

  // Application events from the platform: components' hooks and systems hear them.
  void SetApplicationPaused(bool paused);
  void SetApplicationFocus(bool focused);
  void Quit();
  bool QuitRequested() const { return _quitRequested; }
  Event<bool> ApplicationPaused;
  Event<> ApplicationQuitting;
  // Raised after the screen size changed.
  Event<int, int> ScreenResized;

 private:
  friend class SceneObject;
  friend class Component;

  template <class F>
  void ForEachLiveComponent(F&& f);
  void RunDestroys();
  // Drops the slots of destroyed objects and renumbers the rest.
  void CompactObjects();
  void DestroyNow(SceneObject* object);
  void MarkDestroy(SceneObject* object);
  // Ids count up from 1 and are never reused in a world; components have their own sequence.
  ObjectId NewObjectId() { return ++_nextId; }
  uint64_t NewComponentId() { return ++_nextComponentId; }

  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::unordered_map<ObjectId, SceneObject*> _byId;
  // Deferred destroys by id: an object (or the owner of a component) destroyed at once in
  // the meantime, with an ancestor perhaps, is gone from _byId and skipped, never touched.
  std::vector<ObjectId> _destroyQueue;
  std::vector<std::pair<ObjectId, Component*>> _componentDestroyQueue;
  std::vector<std::unique_ptr<WorldSystem>> _systems;
  std::unordered_map<std::type_index, size_t> _systemIndex;
  RoutineScheduler _routines;
  MainThreadQueue _mainThread;
  TimeState _time;
  ObjectId _nextId = 0;
  uint64_t _nextComponentId = 0;
  int _screenWidth = 1080;
  int _screenHeight = 1920;
  std::optional<ScreenRect> _safeArea;
  float _dpi = 96;
  bool _quitRequested = false;
  World* _previousCurrent = nullptr;
};

// Screen facts of the current world.
class Screen {
 public:
  static int Width();
  static int Height();
  static ScreenRect SafeArea();
  static float Dpi();
};

}  // namespace engine
