/*
 * Shows one booster button: locked or unlocked, how many are left, and an endless pulse as a hint.
 * Setup sets the whole state, UpdateCount later changes only the count, and taps go to OnClicked
 * with the booster's type.
 */
#include "src/screens/UIBtnBooster.h"

#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/ui/widgets/UITapSound.h"

namespace Game {

void UIBtnBooster::Fields(engine::FieldVisitor& v) {
  v.Enum("Type", Type);
  v.Ref("button", _button);
  v.Ref("Icon", Icon);
  v.Ref("btnAdd", _btnAdd);
  v.Ref("textCount", _textCount);
  v.Ref("objLocked", _objLocked);
  v.Ref("textUnlock", _textUnlock);
}

void UIBtnBooster::Handlers(engine::HandlerRegistry& registry) {
  registry.Add("ClickedBooster", this, &UIBtnBooster::ClickedBooster);
}

void UIBtnBooster::OnDestroy() {
  // The pulse loops without end on this object's transform, so it has to stop before the object
  // goes.
  _seqIdle.Kill(false);
}

void UIBtnBooster::Setup(bool unlocked, int level, int count) {
  if (_objLocked) _objLocked->SetActive(!unlocked);
  if (_textUnlock) _textUnlock->SetText("Level " + std::to_string(level));
  UpdateCount(count);
  _canTouch = true;
  // The lock works through the button itself; _canTouch is set for locked boosters too.
  if (_button) _button->Interactable = unlocked;
}

// A count of 3 shows "x3" and hides the add button; 0 hides the text and shows the add button.
void UIBtnBooster::UpdateCount(int newCount) {
  if (_textCount) {
    _textCount->Object().SetActive(newCount > 0);
    _textCount->SetText(newCount == 0 ? std::string("+") : "x" + std::to_string(newCount));
  }
  if (_btnAdd) _btnAdd->SetActive(newCount <= 0);
}

void UIBtnBooster::ClickedBooster() {
  if (!_canTouch) return;
  UITapSound::Play();
  // The count is not checked, so a tap at zero also arrives here and the receiver decides what to
  // do.
  if (OnClicked) OnClicked(Type);
}

void UIBtnBooster::EnableHint(bool enabled) {
  // Any earlier pulse is stopped first, so two never scale the button at once.
  _seqIdle.Kill(false);
  _seqIdle = {};
  engine::Transform& t = GetTransform();
  if (!enabled) {
    // A stopped pulse can leave the button at a size in between, so the scale is put back to 1.
    t.SetLocalScale(engine::Vector3(1));
    return;
  }
  engine::Sequence pulse = engine::Tween::Sequence();
  pulse.Append(engine::DoScale(t, PulseScale, PulseSeconds))
      .Append(engine::DoScale(t, 1.0f, PulseSeconds))
      .SetLoops(-1)
      .SetTarget(&Object());
  _seqIdle = pulse;
}

}  // namespace Game
