#pragma once

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
class UiMeshBuilder;

// Base of everything a canvas draws (images, texts, invisible touch blockers). A graphic
// fills its RectTransform's rectangle with geometry in local units when the canvas builds
// its draw list, and is a touch target when RaycastTarget is set. The drawn colour is
// GetColor() times the press tint of a control times the group alpha above it.
class Graphic : public Component {
 public:
  bool RaycastTarget = true;

  void Fields(FieldVisitor& v) override;

  const Color& GetColor() const { return _color; }
  void SetColor(const Color& c) { _color = c; }
  // A multiplier set by controls for press and disabled feedback; white by default.
  const Color& StateTint() const { return _stateTint; }
  void SetStateTint(const Color& c) { _stateTint = c; }

  RectTransform* Rect() const;

  // Appends this graphic's geometry in local units. `tint` is the final colour to use.
  virtual void Populate(UiMeshBuilder& out, const Color& tint) = 0;
  // Whether a touch at this screen point hits the graphic, once it lies inside the
  // rectangle; derived graphics cut holes or shapes into it.
  virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) { return true; }

 protected:
  Color _color = Color::White();
  Color _stateTint = Color::White();
};

}  // namespace engine
