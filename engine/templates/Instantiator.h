#pragma once

#include "engine/core/Result.h"

namespace engine {

class SceneObject;
class Template;
class Transform;
class World;

// Builds live object trees from templates and copies live trees, on the main thread.
//
// Both build the whole tree out of sight first (a detached root in construction: no
// hooks run, frame passes skip it), then publish it: the root goes under `parent`
// (keeping its local position, rotation and scale), and Awake then OnEnable run for the
// whole tree at once, as for new objects; Start comes before each component's first
// Update. An inactive root (or one under an inactive parent) gets its hooks when it
// becomes active.
class Instantiator {
 public:
  // A new tree made from `t` under `parent` (a root when null) in `world` (the parent's
  // world, else World::Current()). Fails, naming the template file, the object path and
  // the field, on an unknown component type, an unknown field, a field of the wrong JSON
  // type or a reference that finds nothing; then every object built so far is gone
  // again, with no hook having run on any of its components.
  static Result<SceneObject*> Instantiate(const Template& t, Transform* parent,
                                          World* world = nullptr);

  // A deep copy of `original` and its descendants with every component and every field
  // its Fields() lists. References to objects or components inside the copied tree point
  // to their copies; references outside it stay as they are. The copy of an inactive
  // original is inactive. Every component type on the tree must be registered with the
  // ComponentRegistry (a programmer error otherwise). Objects and components waiting to
  // be destroyed are not copied. `parent` must be in the original's world.
  static SceneObject* Instantiate(const SceneObject& original, Transform* parent);
};

}  // namespace engine
