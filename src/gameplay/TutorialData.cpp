/*
 * Turns the tutorial script's JSON text into a checked record, and tests such a record against the
 * size of a level. Parsing stops at the first fault and returns an error instead of a partly
 * filled record. Positions are read before steps because each step is checked against the number
 * of positions. The level's object count is not known while parsing, so that comparison is a
 * separate call.
 */
#include "src/gameplay/TutorialData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"

namespace Game {
namespace {

using Parsed = engine::Result<TutorialData>;

// Integers count as numbers here, so 3 and 3.0 both pass. The range is tested on the double,
// before the value is narrowed: 1000 passes, 1000.5 does not.
std::optional<float> Coordinate(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!(std::fabs(v) <= TutorialData::MaxCoordinate)) return std::nullopt;  // NaN fails too
  return static_cast<float>(v);
}

// Takes only numbers written as integers: 3 passes, 3.0 is stored as floating point and is
// refused.
std::optional<int32_t> Int32(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // The parser stores non-negative integers as unsigned. 18446744073709551615 read as int64_t
  // would turn into -1 and pass the range test below, so such values are compared as uint64_t.
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > uint64_t(INT32_MAX)) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  const auto v = value.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

engine::Result<TutorialData> TutorialData::FromJson(std::string_view text,
                                                    std::string_view source) {
  // Measured on the raw text, so text nested too deeply is turned away before the parser builds
  // anything from it.
  if (engine::JsonNestingDepth(text) > engine::MaxJsonDepth)
    return Parsed::Fail(
        fmt::format("{}: nested deeper than {} levels", source, engine::MaxJsonDepth));
  // With exceptions switched off, a syntax error comes back as a discarded value, which the next
  // line tests.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return Parsed::Fail(fmt::format("{}: not valid JSON", source));
  if (!json.is_object()) return Parsed::Fail(fmt::format("{}: not a JSON object", source));

  TutorialData data;
  const auto positions = json.find("Positions");
  if (positions == json.end())
    return Parsed::Fail(fmt::format("{}: \"Positions\" is missing", source));
  if (!positions->is_array())
    return Parsed::Fail(fmt::format("{}: \"Positions\" is not an array of points", source));
  for (size_t i = 0; i < positions->size(); ++i) {
    const nlohmann::json& point = (*positions)[i];
    if (!point.is_object())
      return Parsed::Fail(
          fmt::format("{}: \"Positions\" entry {} is not an object with x, y and z", source, i));
    engine::Vector3 p{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
      const char* key = axis == 0 ? "x" : axis == 1 ? "y" : "z";
      const auto it = point.find(key);
      if (it == point.end())
        return Parsed::Fail(
            fmt::format("{}: \"Positions\" entry {}: \"{}\" is missing", source, i, key));
      auto v = Coordinate(*it);
      if (!v)
        return Parsed::Fail(
            fmt::format("{}: \"Positions\" entry {}: \"{}\" is not a number from -{} to {}", source,
                        i, key, MaxCoordinate, MaxCoordinate));
      p[axis] = *v;
    }
    // Points are appended in array order, so entry i becomes the position of object number i.
    data.Positions.push_back(p);
  }

  const auto steps = json.find("Steps");
  if (steps == json.end()) return Parsed::Fail(fmt::format("{}: \"Steps\" is missing", source));
  if (!steps->is_array())
    return Parsed::Fail(fmt::format("{}: \"Steps\" is not an array of object numbers", source));
  if (steps->empty()) return Parsed::Fail(fmt::format("{}: \"Steps\" is empty", source));
  std::set<int32_t> seen;
  for (size_t k = 0; k < steps->size(); ++k) {
    auto number = Int32((*steps)[k]);
    // With 6 positions, 0 to 5 pass while 6 and -1 fail. An empty "Positions" array gets this far,
    // but then no step can name a position and the first one fails here.
    if (!number || *number < 0 || static_cast<size_t>(*number) >= data.Positions.size())
      return Parsed::Fail(fmt::format(
          "{}: \"Steps\" entry {} is not an object number from 0 to {} (one per position)", source,
          k, static_cast<int64_t>(data.Positions.size()) - 1));
    // insert reports false for a number already in the set, so [2, 0, 2] fails at entry 2.
    // TutorialStep registers one object per number and expects as many objects as steps, so a
    // repeated number could never be completed.
    if (!seen.insert(*number).second)
      return Parsed::Fail(
          fmt::format("{}: \"Steps\" entry {} lists object {} a second time", source, k, *number));
    data.Steps.push_back(*number);
  }
  return data;
}

engine::Status TutorialData::CheckObjectCount(int objectCount, std::string_view source) const {
  // The sign is tested before the cast, which would turn a negative count into a huge one. Spare
  // positions are accepted: 9 points serve a level of 6 objects.
  if (objectCount < 0 || Positions.size() < static_cast<size_t>(objectCount))
    return engine::Status::Fail(
        fmt::format("{}: \"Positions\" holds {} points, the level places {} objects", source,
                    Positions.size(), objectCount));
  // FromJson never returns a record without steps, but the fields are public and can be filled by
  // hand. max_element below would return end() for an empty list, which must not be dereferenced.
  if (Steps.empty()) return engine::Status::Fail(fmt::format("{}: \"Steps\" is empty", source));
  // If the largest number is below objectCount, so are the others. With 9 positions, steps 0 and 7
  // and 6 objects, the test above passes and this one fails on 7.
  const int32_t highest = *std::max_element(Steps.begin(), Steps.end());
  if (highest >= objectCount)
    return engine::Status::Fail(
        fmt::format("{}: \"Steps\" leads to object {}, the level places {} objects", source,
                    highest, objectCount));
  return {};
}

}  // namespace Game
