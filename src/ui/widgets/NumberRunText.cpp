/*
 * Connects the count-up to a text component, passing each value through TextUtils::FormatNumber
 * first. A missing text component is tolerated: the value still counts, but nothing is written.
 */
#include "src/ui/widgets/NumberRunText.h"

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/util/TextUtils.h"

namespace Game {

void NumberRunText::Fields(engine::FieldVisitor& v) {
  NumberCountUp::Fields(v);
  v.Ref("numberText", _numberText);
}

void NumberRunText::Awake() {
  // A text wired through Fields is kept; otherwise the one on this object is used.
  if (!_numberText) _numberText = GetComponent<engine::Text>();
}

void NumberRunText::RefreshNumberText(int value) {
  SetText(TextUtils::FormatNumber(value));
}

void NumberRunText::SetText(const std::string& text) {
  if (_numberText) _numberText->SetText(text);
}

}  // namespace Game
