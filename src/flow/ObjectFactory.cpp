#include "src/flow/ObjectFactory.h"

#include "engine/core/Log.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "src/gameplay/GObject.h"

namespace Game {

ObjectFactory::ObjectFactory(const ObjectCatalogue& catalogue, engine::Transform& poolNode)
    : _catalogue(catalogue), _pools(catalogue, poolNode) {}

void ObjectFactory::SetupFactory() {
  _pools.SetupFactory();
}

int ObjectFactory::GetTotalObject3D() const {
  return _catalogue.GetTotalObject3D();
}

std::vector<const ObjectTemplate*> ObjectFactory::GetTemplateObject3Ds(
    std::string_view groupId) const {
  return _catalogue.GetTemplateObject3Ds(groupId);
}

std::string ObjectFactory::GetTemplateIDByIndex(int id) const {
  if (id < 0 || id >= _catalogue.GetTotalObject3D()) {
    engine::Log::Error("ObjectFactory: catalogue index {} is outside 0..{}", id,
                       _catalogue.GetTotalObject3D() - 1);
    return {};
  }
  return _catalogue.GetTemplateIDByIndex(id);
}

engine::Transform* ObjectFactory::GetObject3D(std::string_view id) {
  if (!_pools.IsSetUp()) {
    engine::Log::Error("ObjectFactory: object \"{}\" asked for before SetupFactory", id);
    return nullptr;
  }
  // Without a template the pool could only hand back what was stored; asking it anyway
  // would leave an empty pool behind that can never make an object.
  if (!_catalogue.Contains(id) && _pools.StoredCount(id) == 0) {
    engine::Log::Error("ObjectFactory: the object catalogue has no template \"{}\"", id);
    return nullptr;
  }
  return _pools.GetObject3D(id);
}

void ObjectFactory::StoreObject3D(engine::Transform* obj) {
  if (obj == nullptr) {
    engine::Log::Error("ObjectFactory: StoreObject3D of no object");
    return;
  }
  auto* gobj = obj->Object().GetComponent<GObject>();
  if (gobj == nullptr) {
    engine::Log::Error("ObjectFactory: '{}' has no GObject and is not stored",
                       obj->Object().Name());
    return;
  }
  if (!_pools.IsSetUp()) {
    engine::Log::Error("ObjectFactory: '{}' given back before SetupFactory; not stored",
                       obj->Object().Name());
    return;
  }
  gobj->OnReset();
  _pools.StoreObject3D(*obj, gobj->ID);
  // A body keeps the last velocity set on it while it is out of the simulation (a throw out
  // of the holder, for one) and would leave the pool with it. Cleared once the object is
  // stored: the body has left the simulation then, so a body at rest in a pile is not
  // woken, and the pile around it with it, only to be taken out.
  if (engine::RigidBody* body = gobj->Body()) {
    body->SetVelocity(engine::Vector3(0));
    body->SetAngularVelocity(engine::Vector3(0));
  }
}

engine::SceneObject* ObjectFactory::CreateObject3D(std::string_view id) {
  engine::SceneObject* copy = _pools.CreateObject3D(id);
  if (copy == nullptr) return nullptr;
  // Board objects carry their convex shape as a hull collider on the model child; a display
  // copy goes without it, like without a mesh collider.
  if (engine::Transform* child = copy->GetTransform().GetChild(0)) {
    if (auto* hull = child->Object().GetComponent<engine::ConvexHullCollider>()) {
      child->Object().SetLayer(engine::Layers::UI);
      copy->GetWorld().Destroy(hull);
    }
  }
  return copy;
}

}  // namespace Game
