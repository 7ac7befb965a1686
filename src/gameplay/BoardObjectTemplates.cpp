/*
 * Builds one inactive scene object per model for the object factory to copy. Build switches the
 * common parent off, then calls BuildTemplate for each accepted model and gathers identifiers and
 * roots, in model order, into the returned catalogue. BuildTemplate puts body and identity on a
 * root, and mesh and hull on its scaled child.
 */
#include "src/gameplay/BoardObjectTemplates.h"

#include "engine/models/ModelCatalogue.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "src/core/C.h"
#include "src/gameplay/GObject.h"

namespace Game {

engine::SceneObject* BoardObjectTemplates::BuildTemplate(const engine::ModelCatalogue& models,
                                                         size_t index, engine::Transform& parent) {
  const engine::ModelCatalogue::Entry& entry = models.At(index);
  const engine::Model& model = models.ModelAt(index);
  engine::World& world = parent.Object().GetWorld();
  const int idleLayer = engine::Layers::NameToLayer(C::GameLayer::LayerIdleObject);

  engine::SceneObject* root = world.CreateObject(entry.Id, &parent.Object());
  root->SetLayer(idleLayer);
  engine::SceneObject* child = world.CreateObject(ModelChildName, root);
  child->SetLayer(idleLayer);
  child->GetTransform().SetLocalScale(engine::Vector3(ModelScale));
  auto* renderer = child->AddComponent<engine::MeshRenderer>();
  // Copies the mesh out of the model into shared ownership, so the renderer does not depend on the
  // catalogue's model staying alive.
  renderer->SetMesh(std::make_shared<const engine::Mesh>(model.Mesh));
  renderer->SetShadowMesh(models.ShadowMeshAt(index));
  // The model's own hull (a few dozen points) goes to physics as it is; a mesh collider
  // would work out the hull again each time a pooled object comes back into play.
  child->AddComponent<engine::ConvexHullCollider>()->SetHull(
      std::make_shared<const engine::ConvexHull>(model.Hull));
  root->AddComponent<engine::RigidBody>();
  root->AddComponent<GObject>()->ID = entry.Id;
  return root;
}

ObjectCatalogue BoardObjectTemplates::Build(const engine::ModelCatalogue& models,
                                            engine::Transform& templatesRoot,
                                            const std::function<bool(std::string_view)>& include) {
  // Comes before the loop, so that each template is created under a parent that is already
  // inactive; BuildTemplate does not see to this itself.
  templatesRoot.Object().SetActive(false);
  std::vector<ObjectTemplate> templates;
  templates.reserve(models.Count());
  for (size_t i = 0; i < models.Count(); ++i) {
    // An empty `include` accepts each model. A refused one is skipped before BuildTemplate asks
    // for it, so it is not built for nothing.
    if (include && !include(models.At(i).Id)) continue;
    templates.push_back({models.At(i).Id, BuildTemplate(models, i, templatesRoot)});
  }
  return ObjectCatalogue(std::move(templates));
}

}  // namespace Game
