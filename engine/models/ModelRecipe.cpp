/*
 * Turns recipe JSON into a checked ModelRecipe, and writes text signatures of a recipe's shapes
 * and colours. FromJson checks the top-level keys and hands each part to ReadPart, which finds the
 * shape, starts from its defaults and overwrites them key by key, with ReadParam handling the
 * shape's own parameters. The first problem ends the reading and travels back as an error text
 * that names its place, so a caller gets a whole recipe or none.
 */
#include "engine/models/ModelRecipe.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

// Where a problem sits, for error lines: "catalogue.json [1]003: part 2 (cone)".
struct Where {
  // Context and Shape are views, so the texts behind them must outlive this object.
  std::string_view Context;
  size_t Part = 0;
  std::string_view Shape;

  // Part counts from 0 but is printed from 1. The shape's name appears once ReadPart has found the
  // shape; earlier errors go without it.
  std::string operator()(const std::string& what) const {
    if (Shape.empty()) return fmt::format("{}: part {}: {}", Context, Part + 1, what);
    return fmt::format("{}: part {} ({}): {}", Context, Part + 1, Shape, what);
  }
};

// A number that stays finite once stored in the float that keeps it: 1e300 is a finite
// double but an infinite float, and gave meshes of NaN vertices.
bool IsFiniteNumber(const json& j) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

std::optional<Vector3> ReadVector(const json& j) {
  // A single number fills all three components, so a scale of 2 means (2, 2, 2).
  if (IsFiniteNumber(j)) return Vector3(j.get<float>());
  if (!j.is_array() || j.size() != 3) return std::nullopt;
  Vector3 v;
  for (int i = 0; i < 3; ++i) {
    if (!IsFiniteNumber(j[i])) return std::nullopt;
    v[i] = j[i].get<float>();
  }
  return v;
}

std::optional<Color> ReadColor(const json& j) {
  if (!j.is_string()) return std::nullopt;
  return Color::FromHex(j.get<std::string>());
}

std::string Range(const ShapeParamSpec& spec) {
  return fmt::format("[{}, {}]", spec.Min, spec.Max);
}

// Reads one shape parameter into `params`; returns an error text or an empty string.
std::string ReadParam(const ShapeParamSpec& spec, const json& j, ShapeParams& params) {
  const std::string quoted = fmt::format("parameter '{}'", spec.Name);
  switch (spec.Kind) {
    case ShapeParamKind::Number:
    case ShapeParamKind::Integer: {
      if (!IsFiniteNumber(j)) return quoted + " must be a number";
      double v = j.get<double>();
      // The test is on the value, not on how it is written: 3.0 passes as an integer and 3.5 does
      // not.
      if (spec.Kind == ShapeParamKind::Integer && v != std::floor(v))
        return fmt::format("{} = {} must be a whole number", quoted, v);
      // Both ends of the range are allowed.
      if (v < spec.Min || v > spec.Max)
        return fmt::format("{} = {} is out of range {}", quoted, v, Range(spec));
      params.Numbers[spec.Name] = v;
      return {};
    }
    case ShapeParamKind::Choice: {
      if (!j.is_string()) return quoted + " must be a text";
      std::string v = j.get<std::string>();
      if (std::find(spec.Choices.begin(), spec.Choices.end(), v) == spec.Choices.end())
        return fmt::format("{} = '{}' is not one of: {}", quoted, v, fmt::join(spec.Choices, ", "));
      params.Choices[spec.Name] = v;
      return {};
    }
    case ShapeParamKind::Vector: {
      std::optional<Vector3> v = ReadVector(j);
      if (!v) return quoted + " must be a number or an array of three numbers";
      for (int i = 0; i < 3; ++i)
        if ((*v)[i] < spec.Min || (*v)[i] > spec.Max)
          return fmt::format("{} component {} = {} is out of range {}", quoted, i, (*v)[i],
                             Range(spec));
      params.Vectors[spec.Name] = *v;
      return {};
    }
    case ShapeParamKind::Points: {
      if (!j.is_array()) return quoted + " must be an array of [x, y] points";
      // For this kind Min and Max limit the number of points; the coordinates have their own limit
      // of 100 below.
      if (j.size() < spec.Min || j.size() > spec.Max)
        return fmt::format("{} has {} points, expected {} to {}", quoted, j.size(), spec.Min,
                           spec.Max);
      std::vector<Vector2> points;
      for (const json& q : j) {
        if (!q.is_array() || q.size() != 2 || !IsFiniteNumber(q[0]) || !IsFiniteNumber(q[1]))
          return quoted + " must be an array of [x, y] points";
        Vector2 v(q[0].get<float>(), q[1].get<float>());
        if (std::fabs(v.x) > 100 || std::fabs(v.y) > 100)
          return quoted + " has a point beyond 100 units";
        points.push_back(v);
      }
      // Stored once every point has passed, so an error leaves the earlier value in place.
      params.Points[spec.Name] = std::move(points);
      return {};
    }
  }
  return {};
}

Result<ModelPart> ReadPart(const json& j, const Where& where0) {
  // A copy, so that the shape's name can be filled in below for the later messages.
  Where where = where0;
  if (!j.is_object()) return Result<ModelPart>::Fail(where("must be an object"));
  auto shapeIt = j.find("shape");
  if (shapeIt == j.end() || !shapeIt->is_string())
    return Result<ModelPart>::Fail(where("key 'shape' is missing or not a text"));
  const std::string shapeName = shapeIt->get<std::string>();
  ModelPart part;
  part.Shape = ShapeLibrary::Find(shapeName);
  if (!part.Shape) {
    std::vector<std::string> names;
    for (const ShapeType& t : ShapeLibrary::All()) names.push_back(t.Name);
    return Result<ModelPart>::Fail(
        where(fmt::format("unknown shape '{}' (known: {})", shapeName, fmt::join(names, ", "))));
  }
  where.Shape = part.Shape->Name;
  // Defaults go in before the keys are read: a parameter the recipe leaves out keeps its default,
  // and a 'flat' key can override the shape's own setting.
  part.Params = part.Shape->Defaults();
  part.Flat = part.Shape->FlatByDefault;
  bool hasColor = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    auto fail = [&](const std::string& what) { return Result<ModelPart>::Fail(where(what)); };
    // Already handled above; without this it would fall through to the unknown parameter error.
    if (key == "shape") continue;
    if (key == "offset" || key == "rotation" || key == "scale") {
      std::optional<Vector3> vec = ReadVector(v);
      if (!vec) return fail(fmt::format("key '{}' must be a number or three numbers", key));
      if (key == "offset") {
        // The limit is on the distance, not on each component: (80, 80, 0) is about 113 long and
        // is refused.
        if (glm::length(*vec) > 100) return fail("key 'offset' is beyond 100 units");
        part.Offset = *vec;
      } else if (key == "rotation") {
        // Degrees; more than ten turns is a slip of the pen, and large angles lose
        // precision in float.
        for (int i = 0; i < 3; ++i)
          if (std::fabs((*vec)[i]) > 3600)
            return fail(fmt::format("key 'rotation' component {} = {} must be within "
                                    "-3600 to 3600 degrees",
                                    i, (*vec)[i]));
        part.Rotation = *vec;
      } else {
        // Only the size is limited, so negative scales pass and mirror the part. The lower bound
        // also keeps zero out, since PlacePart divides by the scale to turn the normals.
        for (int i = 0; i < 3; ++i)
          if (std::fabs((*vec)[i]) < 0.01f || std::fabs((*vec)[i]) > 100)
            return fail(
                fmt::format("key 'scale' component {} = {} must be within 0.01 to 100 "
                            "in size",
                            i, (*vec)[i]));
        part.Scale = *vec;
      }
    } else if (key == "color" || key == "color2") {
      std::optional<Color> c = ReadColor(v);
      if (!c)
        return fail(fmt::format("key '{}' must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"", key));
      if (key == "color") {
        part.Color = *c;
        hasColor = true;
      } else {
        part.Color2 = *c;
      }
    } else if (key == "gloss") {
      if (!IsFiniteNumber(v) || v.get<double>() < 0 || v.get<double>() > 1)
        return fail("key 'gloss' must be a number from 0 to 1");
      part.Gloss = v.get<float>();
    } else if (key == "flat") {
      if (!v.is_boolean()) return fail("key 'flat' must be true or false");
      part.Flat = v.get<bool>();
    } else if (key == "mirror") {
      // A value that is not a text becomes an empty one and fails the axis test with the same
      // message.
      std::string axis = v.is_string() ? v.get<std::string>() : "";
      if (axis != "x" && axis != "y" && axis != "z")
        return fail("key 'mirror' must be \"x\", \"y\" or \"z\"");
      // The letters are consecutive, so "x", "y" and "z" give 0, 1 and 2, the index of the
      // component to flip. The check above must come first.
      part.MirrorAxis = axis[0] - 'x';
    } else if (const ShapeParamSpec* spec = part.Shape->FindParam(key)) {
      // Shape parameters are tried after the fixed keys, so a parameter named like one of those,
      // "scale" for instance, would not be reached.
      std::string error = ReadParam(*spec, v, part.Params);
      if (!error.empty()) return fail(error);
    } else {
      std::vector<std::string> names;
      for (const ShapeParamSpec& s : part.Shape->Params) names.push_back(s.Name);
      return fail(
          fmt::format("unknown parameter '{}' (the shape takes: {})", key, fmt::join(names, ", ")));
    }
  }
  if (!hasColor) return Result<ModelPart>::Fail(where("key 'color' is missing"));
  // Runs after all keys are read, because it judges the parameters together, defaults included. An
  // empty text means they pass, and a shape may have no such check.
  if (part.Shape->Check) {
    std::string error = part.Shape->Check(part.Params);
    if (!error.empty()) return Result<ModelPart>::Fail(where(error));
  }
  return part;
}

std::string ColorHex(const Color& c) {
  // Clamped first so that each channel fits two hex digits, then rounded: 0.5 gives 127.5, which
  // becomes 128 and prints as 80.
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

Result<ModelRecipe> ModelRecipe::FromJson(const json& j, std::string_view context) {
  if (!j.is_object())
    return Result<ModelRecipe>::Fail(fmt::format("{}: recipe must be an object", context));
  ModelRecipe recipe;
  // Unknown keys are errors, so a misspelt 'size' cannot quietly leave the default in force.
  // 'parts' is checked after the loop, where its absence shows as well.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "size") {
      const json& v = it.value();
      if (!IsFiniteNumber(v) || v.get<double>() < MinSize || v.get<double>() > MaxSize)
        return Result<ModelRecipe>::Fail(fmt::format(
            "{}: key 'size' must be a number from {} to {}", context, MinSize, MaxSize));
      recipe.Size = v.get<float>();
    } else if (it.key() != "parts") {
      return Result<ModelRecipe>::Fail(
          fmt::format("{}: unknown key '{}' (a recipe has 'size' and 'parts')", context, it.key()));
    }
  }
  auto parts = j.find("parts");
  if (parts == j.end() || !parts->is_array() || parts->empty())
    return Result<ModelRecipe>::Fail(
        fmt::format("{}: key 'parts' must be a non-empty array", context));
  if (parts->size() > 64)
    return Result<ModelRecipe>::Fail(fmt::format("{}: more than 64 parts", context));
  for (size_t i = 0; i < parts->size(); ++i) {
    // The index goes along for error texts; the empty shape name is filled in by ReadPart.
    Result<ModelPart> part = ReadPart((*parts)[i], Where{context, i, {}});
    if (!part) return Result<ModelRecipe>::Fail(part.ErrorMessage());
    recipe.Parts.push_back(std::move(part).Value());
  }
  return recipe;
}

Result<ModelRecipe> ModelRecipe::Parse(std::string_view text, std::string_view context) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded())
    return Result<ModelRecipe>::Fail(fmt::format("{}: not valid JSON", context));
  return FromJson(j, context);
}

// Two recipes get the same text when their parts agree, in order, on shape, identity parameters
// and being mirrored or not. Offset, rotation, scale and colour do not count, nor does the choice
// of mirror axis. A mirrored cone without identity parameters gives "cone mirrored;".
std::string ModelRecipe::ShapeSignature() const {
  std::string out;
  for (const ModelPart& part : Parts) {
    out += part.Shape->Name;
    for (const std::string& name : part.Shape->IdentityParams) {
      if (auto c = part.Params.Choices.find(name); c != part.Params.Choices.end())
        out += fmt::format(" {}={}", name, c->second);
      if (auto n = part.Params.Numbers.find(name); n != part.Params.Numbers.end())
        out += fmt::format(" {}={}", name, n->second);
      // Points are written to two decimals, so outlines that differ by less can come out equal.
      if (auto p = part.Params.Points.find(name); p != part.Params.Points.end())
        for (const Vector2& q : p->second) out += fmt::format(" {:.2f},{:.2f}", q.x, q.y);
    }
    if (part.MirrorAxis >= 0) out += " mirrored";
    out += ";";
  }
  return out;
}

// A part blending from red to blue gives "#ff0000ff>#0000ffff;". Part order matters here too, and
// colours that round to the same bytes count as equal.
std::string ModelRecipe::ColorSignature() const {
  std::string out;
  for (const ModelPart& part : Parts) {
    out += ColorHex(part.Color);
    if (part.Color2) out += ">" + ColorHex(*part.Color2);
    out += ";";
  }
  return out;
}

}  // namespace engine
