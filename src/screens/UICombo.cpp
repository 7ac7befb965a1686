/*
 * Writes the combo count and the remaining time into a text and a filled image, each skipped when
 * its reference is not set.
 */
#include "src/screens/UICombo.h"

#include <cmath>
#include <string>

#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace Game {

void UICombo::Fields(engine::FieldVisitor& v) {
  v.Ref("textCombo", _textCombo);
  v.Ref("imgFillCombo", _imgFillCombo);
}

void UICombo::SetCombo(int combo) {
  if (!_textCombo) return;
  _textCombo->SetText("Combo x" + std::to_string(combo));
  _textCombo->Object().SetActive(combo > 0);
}

void UICombo::SetDuration(float duration, float maxDuration) {
  if (!_imgFillCombo) return;
  // 1.5 of 3 seconds gives 0.5.
  float fill = maxDuration > 0 ? duration / maxDuration : 0.0f;
  // Must come before the clamp, which would turn an infinite ratio into a full gauge instead of an
  // empty one.
  if (!std::isfinite(fill)) fill = 0;
  _imgFillCombo->SetFillAmount(std::fmin(1.0f, std::fmax(0.0f, fill)));
}

void UICombo::Reset() {
  SetCombo(0);
  if (_imgFillCombo) _imgFillCombo->SetFillAmount(0);
}

}  // namespace Game
