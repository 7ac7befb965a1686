/*
 * Lends out pooled board objects by identifier, takes them back, and makes separate copies for
 * display. GetObject3D and StoreObject3D both go through PoolFor, which builds the pool of an
 * identifier on first use, so SetupFactory has to run before either. CreateObject3D reads the
 * catalogue directly and touches no pool, so it works without the map.
 */
#include "src/objects/Object3DPools.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "src/objects/ObjectCatalogue.h"

namespace Game {

Object3DPools::Object3DPools(const ObjectCatalogue& catalogue, engine::Transform& poolNode)
    : _catalogue(catalogue), _transformPoolObject3D(poolNode) {}

void Object3DPools::SetupFactory() {
  if (!_dictObject3DPools) _dictObject3DPools.emplace();
}

ObjectPool<engine::SceneObject>& Object3DPools::PoolFor(std::string_view id) {
  VELMOTH_ASSERT(_dictObject3DPools.has_value(), "Object3DPools used before SetupFactory");
  // The map's transparent std::less<> lets find take the string_view as it is; a std::string is
  // built only when a pool is added.
  auto it = _dictObject3DPools->find(id);
  if (it != _dictObject3DPools->end()) return it->second;
  const ObjectTemplate* t = _catalogue.GetTemplateObject3D(id);
  // A missing template is logged but still gets a pool, with a null template, so PoolFor logs it
  // once per identifier and objects stored under it can still be handed out.
  if (t == nullptr || t->Object == nullptr)
    engine::Log::Error("Object catalogue has no template \"{}\"", id);
  return _dictObject3DPools
      ->emplace(std::string(id), ObjectPool<engine::SceneObject>(t ? t->Object : nullptr))
      .first->second;
}

engine::Transform* Object3DPools::GetObject3D(std::string_view id) {
  engine::SceneObject* object = PoolFor(id).Get();
  return object ? &object->GetTransform() : nullptr;
}

void Object3DPools::StoreObject3D(engine::Transform& obj, std::string_view id) {
  auto& pool = PoolFor(id);
  obj.SetParent(&_transformPoolObject3D);
  pool.Store(&obj.Object());
}

engine::SceneObject* Object3DPools::CreateObject3D(std::string_view id) const {
  const ObjectTemplate* t = _catalogue.GetTemplateObject3D(id);
  if (t == nullptr || t->Object == nullptr) {
    engine::Log::Error("Object catalogue has no template \"{}\"", id);
    return nullptr;
  }
  engine::SceneObject* copy = engine::Instantiator::Instantiate(*t->Object, nullptr);
  copy->SetLayer(engine::Layers::UI);
  engine::World& world = copy->GetWorld();
  if (auto* body = copy->GetComponent<engine::RigidBody>()) world.Destroy(body);
  // Only child 0 is looked at, and it changes layer only if it has a mesh collider to lose.
  if (engine::Transform* child = copy->GetTransform().GetChild(0)) {
    if (auto* mesh = child->Object().GetComponent<engine::MeshCollider>()) {
      child->Object().SetLayer(engine::Layers::UI);
      world.Destroy(mesh);
    }
  }
  copy->SetActive(true);
  return copy;
}

size_t Object3DPools::StoredCount(std::string_view id) const {
  // Looks up without PoolFor, so asking for a count neither creates a pool nor asserts before
  // SetupFactory.
  if (!_dictObject3DPools) return 0;
  auto it = _dictObject3DPools->find(id);
  return it == _dictObject3DPools->end() ? 0 : it->second.Count();
}

}  // namespace Game
