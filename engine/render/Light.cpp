/*
 * Passes a light's settings to a field visitor and keeps it in the Renderer's list while enabled;
 * the earliest light still listed lights the scene.
 */
#include "engine/render/Light.h"

#include "engine/render/Renderer.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace engine {

void Light::Fields(FieldVisitor& v) {
  v.Field("color", LightColor);
  v.Field("intensity", Intensity);
  v.Field("shadows", Shadows);
  v.Field("shadowStrength", ShadowStrength);
}

void Light::OnEnable() {
  GetWorld().System<Renderer>().Add(this);
}

void Light::OnDisable() {
  GetWorld().System<Renderer>().Remove(this);
}

}  // namespace engine
