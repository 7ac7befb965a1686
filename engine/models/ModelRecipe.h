#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/models/ShapeLibrary.h"

namespace engine {

// One shape of a recipe, placed in the model's space: scaled, then rotated (Euler degrees,
// the engine's Z-X-Y order), then moved by Offset.
struct ModelPart {
  const ShapeType* Shape = nullptr;
  ShapeParams Params;
  Vector3 Offset{0};
  Vector3 Rotation{0};
  Vector3 Scale{1};
  engine::Color Color = engine::Color::White();
  // When set, the colour runs from Color at the part's bottom to Color2 at its top.
  std::optional<engine::Color> Color2;
  float Gloss = 0.25f;  // 0 matte .. 1 shiny
  bool Flat = false;    // faceted shading
  // A mirrored twin across the named axis (0 = X, 1 = Y, 2 = Z), or -1 for none.
  int MirrorAxis = -1;
};

// How to build one model: a target size and a list of parts. Read from JSON:
//   { "size": 0.8, "parts": [ { "shape": "sphere", "radius": 0.5, "color": "#e53935",
//     "offset": [0, 0.1, 0], "rotation": [0, 0, 15], "scale": [1, 0.9, 1],
//     "color2": "#ffcdd2", "gloss": 0.4, "flat": false, "mirror": "x" } ] }
// Every key of a part other than the placement and material keys is a shape parameter.
struct ModelRecipe {
  static constexpr float DefaultSize = 0.8f;
  static constexpr float MinSize = 0.2f;
  static constexpr float MaxSize = 2.0f;

  // Largest side of the finished model, in world units.
  float Size = DefaultSize;
  std::vector<ModelPart> Parts;

  // Checks and fills in a recipe. `context` names it in errors ("catalogue.json [1]003"),
  // which also name the part and the key that is wrong.
  static Result<ModelRecipe> FromJson(const nlohmann::json& json, std::string_view context);
  static Result<ModelRecipe> Parse(std::string_view text, std::string_view context);

  // What the recipe is made of, leaving out proportions: each part's shape with the
  // parameters that make it a different shape (a gem's cut, a star's points). Two recipes
  // look alike when both this and ColorSignature() agree.
  std::string ShapeSignature() const;
  // The parts' colours, in part order.
  std::string ColorSignature() const;
};

}  // namespace engine
