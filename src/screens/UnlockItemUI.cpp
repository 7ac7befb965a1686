/*
 * Presents an unlocked item and reports its confirmation once. Setup fills the texts and starts
 * HighlightRoutine, which shows the OK button after a delay, starts its pulse and finally confirms
 * by itself. A touch and the timer both end in Confirm, where Close lets only the first one
 * through to onOK.
 */
#include "src/screens/UnlockItemUI.h"

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"

namespace Game {

void UnlockItemUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textName", _textName);
  v.Ref("icon", Icon);
  v.Ref("textDescription", _textDescription);
  v.Ref("btnOK", _btnOK);
}

void UnlockItemUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedOK", this, &UnlockItemUI::TouchedOK);
}

void UnlockItemUI::Setup(ResourceID type, std::function<void()> onOK) {
  _type = type;
  _onOK = std::move(onOK);
  // Without records the texts and picture stay as the template has them, but the button and the
  // timer still run.
  if (const ResourceConfigs* configs = GetWorld().System<ScreenContext>().GetConfigs()) {
    const ResourceConfig& config = configs->Get(type);
    if (_textName) _textName->SetText(config.Name);
    if (_textDescription) _textDescription->SetText(config.Description);
    if (Icon && !config.Sprite.empty())
      Icon->SetSprite(engine::SpriteCatalog::Find("Sprites/" + config.Sprite));
  }
  if (_btnOK) _btnOK->SetActive(false);
  StopAllRoutines();
  StartRoutine(HighlightRoutine());
}

engine::Routine UnlockItemUI::HighlightRoutine() {
  // The pulse swings between 0.9 and 1, so the button starts at its low end and does not jump when
  // first shown.
  if (_btnOK) _btnOK->GetTransform().SetLocalScale({0.9f, 0.9f, 0.9f});
  co_await engine::Seconds(ShowOkDelay);
  if (_btnOK) {
    _btnOK->SetActive(true);
    engine::Transform& t = _btnOK->GetTransform();
    _pulse = engine::Tween::Sequence();
    // One round takes 0.3 + 1.0 + 0.3 + 0.3 = 1.9 seconds and repeats until _pulse is killed.
    _pulse.AppendInterval(0.3f)
        .Append(engine::DoScale(t, 1.0f, 1.0f))
        .Append(engine::DoScale(t, 0.9f, 0.3f))
        .AppendInterval(0.3f)
        .SetLoops(-1)
        .SetTarget(_btnOK);
  }
  co_await engine::Seconds(AutoConfirmDelay);
  // Closing stops this screen's routines, this one included; a routine may stop itself
  // and simply ends here.
  Confirm();
}

void UnlockItemUI::TouchedOK() {
  if (!Screens::TapIfOpen(*this)) return;
  Confirm();
}

void UnlockItemUI::Confirm() {
  if (!Close()) return;
  // Runs a copy, so the call does not depend on the _onOK member while the screen is being closed.
  if (auto run = _onOK) run();
}

bool UnlockItemUI::Close() {
  // Returning false on a second close is what keeps Confirm from running onOK twice.
  if (IsClosing()) return false;
  StopAllRoutines();
  return UIController::Close();
}

void UnlockItemUI::OnUIRemoved() {
  // The sequence loops for ever, so it has to be ended here, when the screen is removed.
  _pulse.Kill();
}

}  // namespace Game
