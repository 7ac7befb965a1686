#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Component;
class SceneObject;
class UiImage;
struct Sprite;
}  // namespace engine

namespace Game {

// Helpers shared by the bitmap-number components: digit pictures by name, the copies of a
// sample image, and placing images along their parent's x axis.
class BitmapDigits {
 public:
  // The ten digit sprites named in `names`; a missing name or picture is logged (naming
  // `owner`'s object) and leaves that digit without a picture.
  static std::vector<std::shared_ptr<engine::Sprite>> Resolve(const std::vector<std::string>& names,
                                                              const engine::Component& owner);
  // `digitCount` limited to 1..9 (10^digitCount - 1 must fit an int); a value outside is
  // logged and clamped.
  static int CheckDigitCount(int digitCount, const engine::Component& owner);
  static int MaxNumber(int digitCount);
  // Makes `count` copies of the sample under the sample's parent, keeping any listed
  // already (a copied number brings its digits along), and hides the sample.
  static void MakeImages(engine::UiImage* sample, int count, std::vector<engine::UiImage*>& images,
                         const engine::Component& owner);
  // The decimal text of `number` clamped to 0..maxNumber.
  static std::string Digits(int number, int maxNumber);
  // The drawn width of an image in its parent's units: its rectangle's width times its
  // local x scale; 0 for none.
  static float Width(engine::UiImage* image);
  // Moves an object's pivot to local (x, y) in its parent, through its anchored position
  // when it is a rectangle (so canvas layouts keep it there).
  static void SetLocalXY(engine::SceneObject& object, float x, float y);
  static void SetLocalX(engine::SceneObject& object, float x);
};

}  // namespace Game
