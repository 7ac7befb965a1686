#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Mesh.h"

namespace engine {

enum class ShapeParamKind { Number, Integer, Choice, Vector, Points };

// One parameter a shape accepts, with its default and allowed range.
struct ShapeParamSpec {
  std::string Name;
  ShapeParamKind Kind = ShapeParamKind::Number;
  double Default = 0;  // Number, Integer
  double Min = 0;      // Number, Integer; for Vector each component; for Points the count
  double Max = 0;
  std::vector<std::string> Choices;  // Choice: the first is the default
  Vector3 DefaultVector{1};          // Vector
  std::vector<Vector2> DefaultPoints;
};

// The values of a shape's parameters, every one filled in (defaults where the recipe is
// silent) once the recipe has been checked.
struct ShapeParams {
  std::map<std::string, double> Numbers;  // Number and Integer
  std::map<std::string, std::string> Choices;
  std::map<std::string, Vector3> Vectors;
  std::map<std::string, std::vector<Vector2>> Points;
  // Share of the written tessellation a generator uses, 0..1: segment, ring and side counts
  // (and the fixed outlines of heart and leaf) shrink by it, down to a floor that keeps the
  // shape recognisable, and never below a count the recipe itself wrote lower. Model
  // building sets it from the part's size on the finished model.
  float Detail = 1.0f;

  // A tessellation count parameter under Detail: the written value scaled, at least
  // `floor` (or the written value when that is lower).
  int Count(const std::string& name, int floor) const;
  float Number(const std::string& name) const;
  int Integer(const std::string& name) const;
  const std::string& Choice(const std::string& name) const;
  Vector3 Vector(const std::string& name) const;
  const std::vector<Vector2>& PointList(const std::string& name) const;
};

// A named shape generator. Generate() makes a closed mesh in the shape's own space, centred
// near the origin, outward-wound, with unit normals and white vertices.
struct ShapeType {
  std::string Name;
  std::vector<ShapeParamSpec> Params;
  bool FlatByDefault = false;
  // Checks that go across parameters (an inner radius below the outer one, a simple
  // outline); returns an empty string when the values fit together.
  std::string (*Check)(const ShapeParams&) = nullptr;
  Mesh (*Generate)(const ShapeParams&) = nullptr;
  // Parameters that change what the shape is rather than its proportions (a gem's cut),
  // part of the shape's identity when telling models apart.
  std::vector<std::string> IdentityParams;

  const ShapeParamSpec* FindParam(std::string_view name) const;
  ShapeParams Defaults() const;
};

// Every shape a recipe part can name. Fixed at compile time; safe from any thread.
class ShapeLibrary {
 public:
  static const std::vector<ShapeType>& All();
  static const ShapeType* Find(std::string_view name);
};

}  // namespace engine
