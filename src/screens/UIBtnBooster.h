#pragma once

#include <functional>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenHandle.h"
#include "src/core/ResourceID.h"

namespace engine {
class Button;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace Game {

// One booster button of the play screen: the booster's icon, its stock ("x3", or a "+"
// badge when the stock is empty, which still takes touches so the player can buy more),
// a lock overlay with the unlock level while the booster is not available, and a pulse that
// calls for attention. The button's "onClick" names ClickedBooster. The play screen sets it
// up and listens through OnClicked. Main thread only.
class UIBtnBooster : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(UIBtnBooster)
 public:
  // A pulse: up to PulseScale over PulseSeconds, back to 1 over PulseSeconds, for ever.
  static constexpr float PulseScale = 1.15f;
  static constexpr float PulseSeconds = 0.3f;

  ResourceID Type = ResourceID::None;
  // The booster's icon; an introduced booster's picture flies onto it.
  engine::RectTransform* Icon = nullptr;
  // Called with Type on an accepted touch.
  std::function<void(ResourceID)> OnClicked;

  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  // Lock overlay shown unless `unlocked`, reading "Level {level}"; the stock shown as by
  // UpdateCount; touches accepted again; the button takes touches only when `unlocked`.
  void Setup(bool unlocked, int level, int count);
  // The stock text "x{n}" shown while n > 0, the "+" badge while n <= 0 (the text reads
  // "+" for 0).
  void UpdateCount(int newCount);
  // While false, touches on the button do nothing.
  void EnableTouchBooster(bool enabled) { _canTouch = enabled; }
  bool CanTouch() const { return _canTouch; }
  // The touch: ignored unless touches are accepted; otherwise the tap sound, then OnClicked.
  void ClickedBooster();
  // Starts the pulse (one at a time: a running one is replaced) or stops it at scale 1.
  void EnableHint(bool enabled);
  bool IsPulsing() const { return _seqIdle.IsActive(); }

  engine::Button* GetButton() const { return _button; }
  engine::SceneObject* AddBadge() const { return _btnAdd; }
  engine::Text* CountText() const { return _textCount; }
  engine::SceneObject* LockOverlay() const { return _objLocked; }
  engine::Text* UnlockText() const { return _textUnlock; }

 private:
  engine::Button* _button = nullptr;
  engine::SceneObject* _btnAdd = nullptr;
  engine::Text* _textCount = nullptr;
  engine::SceneObject* _objLocked = nullptr;
  engine::Text* _textUnlock = nullptr;
  bool _canTouch = true;
  engine::TweenHandle _seqIdle;
};

}  // namespace Game
