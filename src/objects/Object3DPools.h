#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "src/core/ObjectPool.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Game {

class ObjectCatalogue;

// The pool side of the object factory: one ObjectPool per identifier, made the first
// time an identifier is asked for or stored, with the catalogue's template of that
// identifier. Stored objects wait, inactive, under the pool node.
//
// Life cycle: the game flow makes it with its catalogue and pool node (both outlive it)
// and calls SetupFactory when gameplay is first entered; pools and stored objects then
// stay for the whole run, so an identifier never has more objects than were out at once.
class Object3DPools {
 public:
  Object3DPools(const ObjectCatalogue& catalogue, engine::Transform& poolNode);

  // Creates the identifier-to-pool map; later calls change nothing.
  void SetupFactory();
  bool IsSetUp() const { return _dictObject3DPools.has_value(); }

  // An active object with identifier `id`: the oldest stored one, else a copy of the
  // template. Null, with a log line naming the identifier, when the catalogue has no
  // such template and none is stored. Requires SetupFactory.
  engine::Transform* GetObject3D(std::string_view id);
  // Moves `obj` under the pool node and stores it, inactive, in the pool of `id`; the
  // caller has reset it first. Storing an object already stored changes nothing.
  void StoreObject3D(engine::Transform& obj, std::string_view id);

  // A display-only copy of the template `id` for screens: a new active root on the "UI"
  // layer without its rigid body; a mesh collider on its first child goes too (that child
  // moves to "UI" as well). Not pooled; the caller owns it. Null, logged, when the
  // catalogue has no such template.
  engine::SceneObject* CreateObject3D(std::string_view id) const;

  // Objects stored for `id` (0 when it has no pool yet).
  size_t StoredCount(std::string_view id) const;
  engine::Transform& PoolNode() const { return _transformPoolObject3D; }

 private:
  ObjectPool<engine::SceneObject>& PoolFor(std::string_view id);

  const ObjectCatalogue& _catalogue;
  engine::Transform& _transformPoolObject3D;
  std::optional<std::map<std::string, ObjectPool<engine::SceneObject>, std::less<>>>
      _dictObject3DPools;
};

}  // namespace Game
