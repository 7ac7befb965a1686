#pragma once

#include <concepts>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace Game {

// A type that writes itself as JSON text and reads itself back from it.
template <class T>
concept HasJsonText = requires(const T& value, std::string_view text) {
  { value.ToJson() } -> std::convertible_to<std::string>;
  { T::FromJson(text, text) } -> std::same_as<engine::Result<T>>;
};

// Geometry, collection and object-tree helpers shared by the game. Main thread only.
class GameUtils {
 public:
  // A deep copy made by writing `data` as JSON text and reading it back. A type with a
  // text form of its own (a `ToJson()` member and a static `FromJson(text, source)`
  // returning Result<T>, as the level records have) goes through that form, so the copy
  // is exactly what saving and loading would give; any other type needs nlohmann
  // to_json / from_json. A value that does not survive the round trip is a programmer
  // error.
  template <class T>
  static T Clone(const T& data) {
    if constexpr (HasJsonText<T>) {
      engine::Result<T> read = T::FromJson(data.ToJson(), "GameUtils::Clone");
      VELMOTH_ASSERT(read.Ok(),
                     "GameUtils::Clone: the JSON written does not read back as the type");
      return std::move(read).Value();
    } else {
      nlohmann::json written = data;
      nlohmann::json read = nlohmann::json::parse(written.dump(), nullptr, false);
      VELMOTH_ASSERT(!read.is_discarded(), "GameUtils::Clone: the JSON written could not be read");
      try {
        return read.template get<T>();
      } catch (const nlohmann::json::exception&) {
        engine::AssertFailed("GameUtils::Clone", "the JSON written does not read back as the type",
                             __FILE__, __LINE__);
      }
    }
  }

  // The generator Shuffle uses: seeded from the local time's ticks (100 ns units since
  // 0001-01-01) truncated to 32 bits.
  static std::mt19937 ShuffleGenerator();

  // Shuffles in place from the end: for n from the count down to 2, swaps element n - 1
  // with a uniformly picked element k in [0, n). A list of one element draws nothing.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::mt19937 generator = ShuffleGenerator();
    Shuffle(list, generator);
  }
  template <class T>
  static void Shuffle(std::vector<T>& list, std::mt19937& generator) {
    for (size_t n = list.size(); n >= 2; --n) {
      std::uniform_int_distribution<size_t> pick(0, n - 1);
      size_t k = pick(generator);
      std::swap(list[k], list[n - 1]);
    }
  }

  // Destroys every child of `parent` (at the end of the frame), last child first; nothing
  // for none.
  static void RemoveAllChildren(engine::SceneObject* parent);
  // Puts `go` and all its descendants, active or not, on render layer `layerNumber`;
  // nothing for none.
  static void SetLayerRecursively(engine::SceneObject* go, int layerNumber);

  // Casts a ray (at most 1000 units) from the camera towards `worldPoint` against
  // `maskLayers`; on a hit, the point `height` units short of `worldPoint` along that ray,
  // otherwise (or with no camera) the zero vector. When `worldPoint` is the camera's
  // position the ray has no direction and hits nothing.
  static engine::Vector3 GetPositionByHeightWithCamera(const engine::Camera* cam, float height,
                                                       const engine::Vector3& worldPoint,
                                                       uint32_t maskLayers);
  // The hit point of the camera's ray through `screenPoint` (pixels, origin bottom-left;
  // at most 1000 units against `maskLayers`), or the zero vector.
  static engine::Vector3 GetPositionByScreenPointWithCamera(const engine::Camera* cam,
                                                            const engine::Vector3& screenPoint,
                                                            uint32_t maskLayers);

  // 1970-01-01 00:00:00 UTC plus `unixSecondsTimeStamp` seconds (to the microsecond). A
  // value that is not a number or lies beyond the clock's range (about ±292 years) is an
  // error naming it.
  static engine::Result<engine::TimePoint> UnixSecondToDateTime(double unixSecondsTimeStamp);
};

}  // namespace Game
