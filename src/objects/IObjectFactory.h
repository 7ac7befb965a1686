#pragma once

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Game {

// Makes and takes back board objects by identifier. The game flow implements it (over
// an ObjectCatalogue and Object3DPools) and hands itself to the play controller, which
// asks for objects when it loads a level or undoes a pick; the board and the holder give
// them back. Main thread only.
class IObjectFactory {
 public:
  virtual ~IObjectFactory() = default;
  // The identifier of the template at catalogue index `id`.
  virtual std::string GetTemplateIDByIndex(int id) const = 0;
  // An active object with identifier `id` from that identifier's pool, where it was
  // stored or copied; the caller places and parents it. Null when the catalogue has no
  // such template and nothing is stored.
  virtual engine::Transform* GetObject3D(std::string_view id) = 0;
  // Resets the object to a touchable board object and returns it to its identifier's pool.
  virtual void StoreObject3D(engine::Transform* obj) = 0;
  // A display-only copy of the template `id` (no physics, on the "UI" layer), owned by
  // the caller; null when no template has that identifier.
  virtual engine::SceneObject* CreateObject3D(std::string_view id) = 0;
};

}  // namespace Game
