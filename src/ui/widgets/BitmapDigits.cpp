/*
 * Holds the stateless steps the bitmap-number components build on: at setup, names become sprites,
 * the digit count is limited and image copies are made; for each shown number, the value becomes
 * text and images are measured and placed. Errors are logged against the owner component and setup
 * goes on with what is usable.
 */
#include "src/ui/widgets/BitmapDigits.h"

#include <algorithm>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Instantiator.h"

namespace Game {

std::vector<std::shared_ptr<engine::Sprite>> BitmapDigits::Resolve(
    const std::vector<std::string>& names, const engine::Component& owner) {
  // Ten entries whatever the length of the list, so a digit can index the result directly. With 3
  // names, entries 3 to 9 stay null; names past the tenth are ignored.
  std::vector<std::shared_ptr<engine::Sprite>> sprites(10);
  if (names.size() != 10)
    engine::Log::Error("{}: {} has {} digit pictures in \"numberSprites\", needs 10",
                       owner.Object().Name(), owner.TypeName(), names.size());
  for (size_t i = 0; i < sprites.size() && i < names.size(); ++i)
    if (!names[i].empty()) sprites[i] = engine::SpriteCatalog::Find(names[i]);
  return sprites;
}

// Must run before MaxNumber: 9 digits give 999,999,999, which fits a 32-bit int, while ten nines
// would not.
int BitmapDigits::CheckDigitCount(int digitCount, const engine::Component& owner) {
  int clamped = std::clamp(digitCount, 1, 9);
  if (clamped != digitCount)
    engine::Log::Error("{}: {} \"digitCount\" {} is outside 1..9; using {}", owner.Object().Name(),
                       owner.TypeName(), digitCount, clamped);
  return clamped;
}

// For 3 digits the loop reaches 1000 and the result is 999.
int BitmapDigits::MaxNumber(int digitCount) {
  int max = 1;
  for (int i = 0; i < digitCount; ++i) max *= 10;
  return max - 1;
}

void BitmapDigits::MakeImages(engine::UiImage* sample, int count,
                              std::vector<engine::UiImage*>& images,
                              const engine::Component& owner) {
  // Empty references are dropped first, so they neither count towards `count` nor reach callers
  // that dereference the images.
  std::erase(images, nullptr);
  if (!sample) {
    if (images.empty())
      engine::Log::Error("{}: {} has no \"numberImageSample\" to copy; it shows nothing",
                         owner.Object().Name(), owner.TypeName());
    return;
  }
  engine::Transform* parent = sample->GetTransform().Parent();
  // Only the shortfall is made: with 2 images kept and a count of 4, the new copies get the
  // suffixes 2 and 3. A longer list is not cut down.
  while (static_cast<int>(images.size()) < count) {
    engine::SceneObject* copy = engine::Instantiator::Instantiate(sample->Object(), parent);
    copy->SetName(sample->Object().Name() + std::to_string(images.size()));
    images.push_back(copy->GetComponent<engine::UiImage>());
  }
  // The sample is a pattern, not a digit.
  sample->Object().SetActive(false);
}

// With a maximum of 999, 1234 gives "999" and -5 gives "0", so the text holds digits only and has
// no sign.
std::string BitmapDigits::Digits(int number, int maxNumber) {
  return std::to_string(std::clamp(number, 0, maxNumber));
}

float BitmapDigits::Width(engine::UiImage* image) {
  if (!image) return 0;
  auto* rect = image->Rect();
  float width = rect ? rect->Size().x : 0;
  // A mirrored image has a negative x scale but still takes up room, hence the absolute value.
  return width * std::abs(image->GetTransform().LocalScale().x);
}

void BitmapDigits::SetLocalXY(engine::SceneObject& object, float x, float y) {
  engine::Transform& t = object.GetTransform();
  if (auto* rect = object.GetComponent<engine::RectTransform>()) {
    rect->Rect();  // lays the chain out, so the local position is the anchored one's
    // The gap between local and anchored position depends on the anchors, so it is measured and
    // then taken off the target. With local x 50 and anchored x 20 the gap is 30; moving to local
    // x 80 sets anchored x 50.
    engine::Vector2 base = engine::Vector2(t.LocalPosition()) - rect->AnchoredPosition;
    rect->AnchoredPosition = engine::Vector2(x, y) - base;
  }
  t.SetLocalPosition({x, y, t.LocalPosition().z});
}

void BitmapDigits::SetLocalX(engine::SceneObject& object, float x) {
  SetLocalXY(object, x, object.GetTransform().LocalPosition().y);
}

}  // namespace Game
