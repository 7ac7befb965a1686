#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/objects/IObjectFactory.h"
#include "src/objects/Object3DPools.h"
#include "src/objects/ObjectCatalogue.h"

namespace Game {

// The object factory the game flow hands to the play controller: board objects by
// identifier from the object catalogue's templates, recycled through one pool per
// identifier (Object3DPools). Objects given back are reset to touchable board objects at rest
// before they wait, inactive, under the pool node.
//
// Life cycle: the game flow makes it with its catalogue and pool node (both must outlive it)
// at start-up and calls SetupFactory when gameplay is first entered; pools and their objects
// then stay for the run. Main thread only.
class ObjectFactory : public IObjectFactory {
 public:
  ObjectFactory(const ObjectCatalogue& catalogue, engine::Transform& poolNode);

  // Creates the identifier-to-pool map; later calls change nothing. Required before objects
  // are asked for or given back.
  void SetupFactory();
  // Number of templates in the catalogue.
  int GetTotalObject3D() const;
  // The templates whose identifier contains "[" + groupId + "]", in catalogue order.
  std::vector<const ObjectTemplate*> GetTemplateObject3Ds(std::string_view groupId) const;

  // The identifier at catalogue index `id`; "" (logged) when the index is out of range.
  std::string GetTemplateIDByIndex(int id) const override;
  // An active object with identifier `id`: the oldest one stored, else a new copy of the
  // template under the templates' node. Null, with a log line naming the identifier, when the
  // catalogue has no such template and nothing of it is stored.
  engine::Transform* GetObject3D(std::string_view id) override;
  // Resets `obj` (GObject::OnReset, at rest) and stores it, inactive, under the pool node in
  // the pool of its identifier. An object without a GObject is not a board object: it is
  // logged and left untouched. Storing an object twice stores it once.
  void StoreObject3D(engine::Transform* obj) override;
  // A display-only copy of template `id` on the "UI" layer, without its rigid body and
  // without the model child's collider (that child goes to "UI" too); the caller owns it.
  // Null, logged, when no template has that identifier.
  engine::SceneObject* CreateObject3D(std::string_view id) override;

  const ObjectCatalogue& Catalogue() const { return _catalogue; }
  const Object3DPools& Pools() const { return _pools; }

 private:
  const ObjectCatalogue& _catalogue;
  Object3DPools _pools;
};

}  // namespace Game
