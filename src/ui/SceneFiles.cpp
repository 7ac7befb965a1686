/*
 * Loads templates as extra scenes and removes them again, reporting through a shared
 * SceneOperation. A load builds its tree under an inactive holder, then moves it to the top level
 * of the world. The file's arrival and the permission to activate may come in either order, so
 * both run _tryActivate, and the later one takes effect. Activated roots are recorded in _loaded,
 * where UnloadAsync and LoadedRoot find them.
 */
#include "src/ui/SceneFiles.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"

namespace Velmoth::Common {

bool SceneOperation::IsDone() const {
  // A load sets _done itself; a running unload is asked afresh through _isDone on every call.
  return _done || (_isDone && _isDone());
}

void SceneOperation::SetAllowSceneActivation(bool allow) {
  // Stored first because _tryActivate reads it. Passing false only holds back a scene still
  // waiting; it does not undo an activation.
  _allowActivation = allow;
  if (allow && _tryActivate) _tryActivate();
}

namespace {

// What a load holds between the file's arrival and its activation.
struct Staging {
  engine::SceneRef<engine::SceneObject> Holder;
  engine::SceneRef<engine::SceneObject> Root;
};

}  // namespace

std::shared_ptr<SceneOperation> SceneFiles::LoadAdditiveAsync(const std::string& fileName) {
  auto op = std::make_shared<SceneOperation>();
  auto staging = std::make_shared<Staging>();
  engine::World* world = &_world;
  // The operation owns _tryActivate, so a strong capture would form a cycle and never be freed.
  // The caller must therefore keep the operation until the load is done.
  std::weak_ptr<SceneOperation> weakOp = op;
  op->_tryActivate = [this, world, staging, fileName, weakOp] {
    auto o = weakOp.lock();
    // IsSet tells a tree that has not arrived yet, which means wait, from one that arrived and was
    // destroyed, which is the failure handled below.
    if (!o || o->_done || !o->_allowActivation || !staging->Root.IsSet()) return;
    // Set before the root is moved, since hooks run then and a nested call must not activate the
    // scene twice.
    o->_done = true;
    engine::SceneObject* root = staging->Root.Get();
    engine::SceneObject* holder = staging->Holder.Get();
    if (!root) {
      o->_succeeded = false;
      engine::Log::Error("{}: the scene was destroyed before it was activated", fileName);
    } else {
      // The root has to leave the holder before the holder is destroyed, or it would be destroyed
      // with it.
      root->GetTransform().SetParent(nullptr, false);
      _loaded.push_back({fileName, root});
    }
    if (holder) world->Destroy(holder);
  };
  engine::Resources::LoadTemplateAsync(
      fileName,
      [world, staging, fileName,
       weakOp](engine::Result<std::shared_ptr<const engine::Template>> t) {
        auto o = weakOp.lock();
        // Nobody holds the operation any more, so nothing is built.
        if (!o) return;
        if (!t) {
          engine::Log::Error("{}; no scene loaded", t.ErrorMessage());
          o->_done = true;
          o->_succeeded = false;
          return;
        }
        // Built under an inactive holder, so no hook runs before activation.
        engine::SceneObject* holder = world->CreateObject("Loading " + fileName);
        holder->SetActive(false);
        auto made = engine::Instantiator::Instantiate(*t.Value(), &holder->GetTransform(), world);
        if (!made) {
          engine::Log::Error("{}; no scene loaded", made.ErrorMessage());
          world->Destroy(holder);
          o->_done = true;
          o->_succeeded = false;
          return;
        }
        staging->Holder = holder;
        staging->Root = made.Value();
        // Activates at once when permission is already there; otherwise the tree waits for
        // SetAllowSceneActivation(true).
        o->_tryActivate();
      },
      world);
  return op;
}

std::shared_ptr<SceneOperation> SceneFiles::UnloadAsync(const std::string& fileName) {
  auto op = std::make_shared<SceneOperation>();
  // Dead entries go first, so a name found below belongs to a live root and Get does not return
  // null.
  std::erase_if(_loaded, [](const Loaded& l) { return !l.Root.IsAlive(); });
  auto it = std::find_if(_loaded.begin(), _loaded.end(),
                         [&](const Loaded& l) { return l.FileName == fileName; });
  if (it == _loaded.end()) {
    engine::Log::Error("{}: no such scene is loaded; nothing to unload", fileName);
    op->_done = true;
    op->_succeeded = false;
    return op;
  }
  engine::SceneObject* object = it->Root.Get();
  // Forgotten at once, though the object lives until the frame ends: LoadedRoot and a second
  // UnloadAsync no longer find it. With the same name loaded twice, the next call takes the second
  // root.
  _loaded.erase(it);
  const engine::ObjectId root = object->Id();
  object->SetActive(false);
  _world.Destroy(object);
  engine::World* world = &_world;
  // Done once the world has really destroyed it (at the end of the frame), not merely
  // marked it, as a reference would answer.
  op->_isDone = [world, root] { return !world->IsAlive(root); };
  return op;
}

engine::SceneObject* SceneFiles::LoadedRoot(const std::string& fileName) const {
  // Dead entries may still be listed here, so the search goes on past them to a later live root of
  // the same name.
  for (const Loaded& l : _loaded)
    if (l.FileName == fileName)
      if (engine::SceneObject* o = l.Root.Get()) return o;
  return nullptr;
}

}  // namespace Velmoth::Common
