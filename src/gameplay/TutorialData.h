#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace Game {

// The script of the tutorial level, read from the text asset "Data/tutorial_data": a JSON
// object with
// - "Positions": the local positions (relative to the play controller) of the level's
//   objects by object number, each an object with the numbers "x", "y" and "z";
// - "Steps": the object numbers the player is led to pick, distinct, one per step.
// Object numbers follow the play controller's placing: copy j of board entry i is number
// j + i * C::GameConfig::CountMatch. Step k leads to the k-th smallest number of Steps, so
// the order inside Steps does not matter. A parsed record always holds at least one step
// and every step names a position; whether it covers a given level is CheckObjectCount's
// question.
class TutorialData {
 public:
  // Where the game reads it.
  static constexpr std::string_view ResourcePath = "Data/tutorial_data";
  // Positions lie within this distance of the play controller on every axis, as far as a
  // touch's ray reaches.
  static constexpr float MaxCoordinate = 1000;

  std::vector<engine::Vector3> Positions;
  std::vector<int32_t> Steps;

  // Parses the text. Text that is not a JSON object, a missing "Positions" or "Steps", a
  // point that is not an object of three finite numbers within MaxCoordinate, a step that is
  // not a 32-bit integer naming a position, a number listed twice, or no step at all is an
  // error naming `source` and the entry.
  static engine::Result<TutorialData> FromJson(std::string_view text, std::string_view source);

  // Whether a level of `objectCount` objects can be played with this script: a position for
  // every object and an object for every step. The error names `source` and the field.
  engine::Status CheckObjectCount(int objectCount, std::string_view source) const;

  bool operator==(const TutorialData&) const = default;
};

}  // namespace Game
