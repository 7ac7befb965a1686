/*
 * Connects the count-up to a bitmap number: each changed value goes straight to ShowNumber.
 * Without a display the count still runs, unseen.
 */
#include "src/ui/widgets/NumberRunBitmapText.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/BitmapNumberUI.h"

namespace Game {

void NumberRunBitmapText::Fields(engine::FieldVisitor& v) {
  NumberCountUp::Fields(v);
  v.Ref("numberText", _numberText);
}

void NumberRunBitmapText::Awake() {
  // Looked up only when Fields left it unset.
  if (!_numberText) _numberText = GetComponent<BitmapNumberUI>();
}

void NumberRunBitmapText::RefreshNumberText(int value) {
  if (_numberText) _numberText->ShowNumber(value);
}

}  // namespace Game
