#pragma once

#include <functional>
#include <string_view>

#include "src/objects/ObjectCatalogue.h"

namespace engine {
class ModelCatalogue;
class SceneObject;
class Transform;
}  // namespace engine

namespace Game {

// Makes the object catalogue's templates from the model catalogue: for every model, in
// catalogue order, a root named after its identifier on the layer "IdleObject" with a
// RigidBody and a GObject carrying the identifier, and one child "Model", scaled by
// ModelScale, with the model's MeshRenderer and a ConvexHullCollider with the model's hull
// (the board object's convex mesh collider). Every copy of a template shares the template's
// mesh and hull.
//
// The game flow builds the templates once at start-up under a node of its own and keeps them
// for the run; the object factory copies them. The templates root is switched inactive, so
// templates never take part in physics, drawing or frames. Main thread only.
class BoardObjectTemplates {
 public:
  // Name of the child that carries the model.
  static constexpr const char* ModelChildName = "Model";
  // How much larger a model shows on the board than the catalogue makes it. Catalogue
  // models are at most 0.8 units across and the gameplay camera shows 7.2 units over the
  // screen's width, so at 1.4 an object is about 0.9 to 1.1 units, 70 to 85 px of a 540 px
  // wide screen: large enough to tap, and a level's pile fills the play area. The scale
  // sits on the model child because the root's own scale is the holder's and the
  // highlight's to set; in the holder every object is fitted to one unit whatever this is.
  static constexpr float ModelScale = 1.4f;

  // Builds the templates of every model (or only of those whose identifier `include`
  // accepts, for tools and tests that need a few) under `templatesRoot` (made inactive) and
  // returns the catalogue over them, in model catalogue order. The model catalogue builds
  // each model on first use; the templates keep their own copies of the meshes, so it need
  // not outlive them.
  static ObjectCatalogue Build(const engine::ModelCatalogue& models,
                               engine::Transform& templatesRoot,
                               const std::function<bool(std::string_view id)>& include = {});
  // One template for model `index` of `models`, under `parent`.
  static engine::SceneObject* BuildTemplate(const engine::ModelCatalogue& models, size_t index,
                                            engine::Transform& parent);
};

}  // namespace Game
