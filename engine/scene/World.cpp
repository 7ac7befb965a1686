/*
 * Owns the scene objects, systems and routines and drives them one frame at a time. Step sets the
 * frame's times, then runs main-thread work, input, physics, Start, Update, routines, tweens,
 * LateUpdate, optional rendering and end-of-frame routines, and finishes with the queued destroys.
 * Destroy only marks and queues; DestroyNow runs the hooks and frees the object, leaving an empty
 * slot until CompactObjects. Step and the destructor make this world current, so that hooks using
 * the static Time and Screen calls reach it.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {
// One per thread: making a world current on one thread does not show on another.
thread_local World* gCurrent = nullptr;

// Runs a hook and keeps one failing component from stopping the frame.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), hook, c->Object().Name(), e.what());
  } catch (...) {
    Log::Error("{}.{} on '{}' failed with an unknown exception", c->TypeName(), hook,
               c->Object().Name());
  }
}
}  // namespace

World::World() : _previousCurrent(gCurrent) {
  gCurrent = this;
}

World::~World() {
  World* saved = gCurrent;
  gCurrent = this;
  // Objects go first (their components unregister from the systems), then the systems in
  // reverse order of creation.
  while (!_objects.empty()) {
    // Collected afresh each round, because OnDestroy hooks may create new roots.
    std::vector<SceneObject*> roots = Roots();
    if (roots.empty()) break;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(*it);
    CompactObjects();
  }
  _objects.clear();
  _routines.StopAll();
  while (!_systems.empty()) _systems.pop_back();
  // If this world was current, the one before it returns; otherwise the current world is left as
  // it was.
  gCurrent = saved == this ? _previousCurrent : saved;
}

World* World::Current() {
  return gCurrent;
}
void World::MakeCurrent() {
  gCurrent = this;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, NewObjectId(), std::move(name));
  SceneObject* o = object.get();
  _byId[o->Id()] = o;
  // Must be the index the object is about to get, since DestroyNow empties _objects by _slot.
  o->_slot = _objects.size();
  _objects.push_back(std::move(object));
  if (parent) {
    // Inherited so that components attached to the child also wait for EndConstruction.
    o->_constructing = parent->_constructing;
    o->_transform._parent = &parent->_transform;
    o->_transform.Touch();
    parent->_transform._children.push_back(&o->_transform);
  }
  o->_activeInHierarchy = !parent || parent->_activeInHierarchy;
  return o;
}

// Marks the whole subtree at once, so lookups treat it as gone before any hook has run.
void World::MarkDestroy(SceneObject* object) {
  object->_destroyPending = true;
  for (auto& c : object->_components) c->_destroyPending = true;
  for (Transform* child : object->_transform.Children()) MarkDestroy(&child->Object());
}

void World::Destroy(SceneObject* object) {
  if (!object || object->_destroyPending || &object->_world != this) return;
  MarkDestroy(object);
  // Only the top object is queued, as DestroyNow takes its descendants along. The id is stored
  // because DestroyImmediate may free the object before the queue runs.
  _destroyQueue.push_back(object->Id());
}

void World::Destroy(Component* component) {
  if (!component || component->_destroyPending) return;
  component->_destroyPending = true;
  _componentDestroyQueue.emplace_back(component->Object().Id(), component);
}

void World::DestroyImmediate(SceneObject* object) {
  // An object already pending is accepted too; its queued id then finds nothing in RunDestroys.
  if (!object || !IsAlive(object->Id())) return;
  MarkDestroy(object);
  DestroyNow(object);
  // The emptied slots are dropped at the end of the frame: dropping them here would make
  // a tear-down of many objects quadratic.
}

void World::UnloadScene() {
  // Only a root's persistent flag counts; descendants share their root's fate.
  for (SceneObject* root : Roots())
    if (!root->Persistent()) Destroy(root);
}

// Disables and destroys the object's components, then its children, then the object.
void World::DestroyNow(SceneObject* object) {
  if (!IsAlive(object->Id())) return;
  // For a parent P with child C the order is P.OnDisable, C.OnDisable, C.OnDestroy, P.OnDestroy.
  for (auto& c : object->_components) {
    Component* comp = c.get();
    if (comp->_enableCalled) {
      // Cleared before the call, so a hook that changes activity cannot trigger a second
      // OnDisable.
      comp->_enableCalled = false;
      Guarded(comp, "OnDisable", [&] { comp->OnDisable(); });
    }
    comp->StopAllRoutines();
  }
  // A copy, because each child removes itself from the parent's list as it is destroyed.
  auto children = object->_transform.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow(&(*it)->Object());
  for (auto& c : object->_components) {
    Component* comp = c.get();
    if (!comp->_destroyed) {
      comp->_destroyed = true;
      // A component that never awoke gets no OnDestroy.
      if (comp->_awoken) Guarded(comp, "OnDestroy", [&] { comp->OnDestroy(); });
      comp->StopAllRoutines();
    }
  }
  if (Transform* parent = object->_transform.Parent()) parent->DetachChild(&object->_transform);
  object->_transform._parent = nullptr;
  object->_transform.Touch();
  _byId.erase(object->Id());
  // Frees the object but keeps the slot, so the _slot of every other object stays valid.
  _objects[object->_slot].reset();
}

void World::CompactObjects() {
  // Keeps the order but shifts indexes: in A, empty, C the slot of C goes from 2 to 1.
  std::erase_if(_objects, [](const auto& o) { return o == nullptr; });
  for (size_t i = 0; i < _objects.size(); ++i) _objects[i]->_slot = i;
}

void World::RunDestroys() {
  // Hooks may queue further destroys, so this repeats until both queues are empty. Each batch is
  // moved out first, which lets hooks append without disturbing the loop.
  while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
    auto components = std::move(_componentDestroyQueue);
    _componentDestroyQueue.clear();
    for (const auto& entry : components) {
      // Plain names, not a structured binding: the lambdas below capture them.
      const ObjectId owner = entry.first;
      Component* comp = entry.second;
      // An owner destroyed meanwhile took the component with it.
      SceneObject* alive = FindById(owner);
      // A pending owner is skipped because DestroyNow will run the component's hooks with the rest
      // of that object.
      if (!alive || alive->_destroyPending) continue;
      SceneObject& o = *alive;
      if (comp->_enableCalled) {
        comp->_enableCalled = false;
        Guarded(comp, "OnDisable", [&] { comp->OnDisable(); });
      }
      comp->_destroyed = true;
      if (comp->_awoken) Guarded(comp, "OnDestroy", [&] { comp->OnDestroy(); });
      comp->StopAllRoutines();
      std::erase_if(o._components, [comp](const auto& c) { return c.get() == comp; });
    }
    auto objects = std::move(_destroyQueue);
    _destroyQueue.clear();
    for (ObjectId id : objects)
      if (SceneObject* o = FindById(id)) DestroyNow(o);
  }
  CompactObjects();
}

SceneObject* World::FindById(ObjectId id) const {
  auto it = _byId.find(id);
  return it == _byId.end() ? nullptr : it->second;
}

// "UI/Panel/Button" looks for an active root "UI" and then "Panel/Button" below it. A name without
// a slash matches an active object at any depth, the earliest created first.
SceneObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (SceneObject* r : Roots()) {
      if (r->Name() != rootName || !r->ActiveInHierarchy()) continue;
      if (Transform* t = r->GetTransform().Find(nameOrPath.substr(slash + 1))) {
        if (t->Object().ActiveInHierarchy()) return &t->Object();
      }
    }
    return nullptr;
  }
  for (auto& o : _objects)
    if (o && !o->_destroyPending && o->ActiveInHierarchy() && o->Name() == nameOrPath)
      return o.get();
  return nullptr;
}

// Follows creation order, not the order of becoming a root, and includes inactive and pending
// objects.
std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> roots;
  for (auto& o : _objects)
    if (o && !o->_transform.Parent()) roots.push_back(o.get());
  return roots;
}

int World::RootIndex(const SceneObject* object) const {
  int i = 0;
  for (auto& o : _objects) {
    if (!o || o->_transform.Parent()) continue;
    if (o.get() == object) return i;
    ++i;
  }
  return -1;
}

void World::BeginConstruction(SceneObject* root) {
  // Marks the root alone; children created under it pick the flag up in CreateObject.
  if (root) root->_constructing = true;
}

void World::EndConstruction(SceneObject* root) {
  if (!root) return;
  std::vector<SceneObject*> stack{root};
  std::vector<SceneObject*> order;
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->_constructing = false;
    order.push_back(o);
    auto& ch = o->_transform.Children();
    // Pushed in reverse so they pop in sibling order, each parent ahead of its children.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->Object());
  }
  // Awake everything first so OnEnable can rely on its neighbours being awake.
  for (SceneObject* o : order) {
    Transform* p = o->_transform.Parent();
    // Parents come earlier in the order, so the parent's value is already settled here.
    o->_activeInHierarchy = o->_activeSelf && (!p || p->Object()._activeInHierarchy);
    if (o->_activeInHierarchy) o->RunAwake();
  }
  for (SceneObject* o : order) {
    if (!o->_activeInHierarchy) continue;
    for (size_t i = 0; i < o->_components.size(); ++i) {
      Component* c = o->_components[i].get();
      if (c->_enabled && !c->_destroyPending && !c->_enableCalled && o->_activeInHierarchy) {
        c->_enableCalled = true;
        c->OnEnable();
      }
    }
  }
}

template <class F>
void World::ForEachLiveComponent(F&& f) {
  // Fixed at the start, so objects created by a hook wait for the next pass. Components attached
  // to the visited object are still reached, as that size is read again.
  size_t count = _objects.size();
  for (size_t i = 0; i < count; ++i) {
    SceneObject* o = _objects[i].get();
    if (!o || o->_destroyPending || o->_constructing || !o->_activeInHierarchy) continue;
    for (size_t k = 0; k < o->_components.size(); ++k) {
      Component* c = o->_components[k].get();
      if (!c->_enabled || c->_destroyPending || !c->_awoken) continue;
      f(c);
      // A hook may have deactivated or destroyed the object.
      if (!o->_activeInHierarchy || o->_destroyPending) break;
    }
  }
}

void World::Step(float unscaledDeltaTime, bool render) {
  World* saved = gCurrent;
  gCurrent = this;
  if (unscaledDeltaTime < 0) unscaledDeltaTime = 0;
  _time.FrameCount++;
  _time.UnscaledDeltaTime = unscaledDeltaTime;
  // The limit applies before scaling: a 0.5 s stall at scale 2 advances game time by 2/3 s, while
  // UnscaledTime gains the full 0.5 s.
  _time.DeltaTime = std::min(unscaledDeltaTime, _time.MaximumDeltaTime) * _time.TimeScale;
  _time.UnscaledTime += unscaledDeltaTime;
  _time.Time += _time.DeltaTime;
  _routines.SetClock(_time.FrameCount, _time.Time, _time.UnscaledTime);

  _mainThread.Drain();
  for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnInput();
  for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnPhysics(_time.DeltaTime);

  ForEachLiveComponent([](Component* c) {
    if (c->_started) return;
    // Set before the call, so a Start that throws is not tried again.
    c->_started = true;
    Guarded(c, "Start", [&] { c->Start(); });
  });
  ForEachLiveComponent([](Component* c) {
    // A component attached or enabled during this pass has not started yet and gets its first
    // Update next frame.
    if (c->_started) Guarded(c, "Update", [&] { c->Update(); });
  });
  _routines.Tick();
  for (size_t i = 0; i < _systems.size(); ++i)
    _systems[i]->OnTweens(_time.DeltaTime, _time.UnscaledDeltaTime);
  ForEachLiveComponent([](Component* c) {
    if (c->_started) Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
  });
  if (render)
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnRender();
  _routines.TickEndOfFrame();
  // Comes last, so objects passed to Destroy during the frame stay in memory until its other steps
  // are done.
  RunDestroys();
  // With no world current before the step, this one stays current afterwards.
  gCurrent = saved ? saved : this;
}

void World::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // An unchanged size raises no event.
  if (width == _screenWidth && height == _screenHeight) return;
  _screenWidth = width;
  _screenHeight = height;
  ScreenResized.Invoke(width, height);
}

ScreenRect World::SafeArea() const {
  // An explicitly set area wins; otherwise the whole screen counts.
  if (_safeArea) return *_safeArea;
  return {0, 0, static_cast<float>(_screenWidth), static_cast<float>(_screenHeight)};
}

void World::SetApplicationPaused(bool paused) {
  ForEachLiveComponent([&](Component* c) {
    Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  });
  for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnApplicationPause(paused);
  ApplicationPaused.Invoke(paused);
}

void World::SetApplicationFocus(bool focused) {
  ForEachLiveComponent([&](Component* c) {
    Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  });
}

void World::Quit() {
  if (_quitRequested) return;
  // Set before the hooks, so a hook that calls Quit returns at once and each is notified a single
  // time.
  _quitRequested = true;
  ForEachLiveComponent(
      [](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
  for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnApplicationQuit();
  ApplicationQuitting.Invoke();
}

}  // namespace engine
